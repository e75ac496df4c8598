// UI driver for the dialog tests: finds windows and controls, reads them, clicks, types
// the dialog keys, answers message boxes and takes screenshots, all through window
// messages, so that it drives a window of another thread or another process without
// keyboard focus, foreground or synthetic input (tests share one display and run in
// parallel).
//
// Usage
//   The window under test must run on another thread than the driver (a dialog thread of
//   the test, or another process such as uninstall.exe). Every call that waits takes a
//   timeout in milliseconds, polls, and gives up when it runs out; none of them hangs.
//
//     UiWindowQuery query = {"#32770", "Remove Programs", processId, 0, 0};
//     HWND dialog = Ui_FindTopWindow(&query, 5000);           // NULL: not there in time
//     HWND ok = Ui_FindControl(dialog, IDOK, 1000);
//     char text[256];
//     Ui_GetText(Ui_FindControl(dialog, 1001, 1000), text, sizeof text, 1000);
//     Ui_Click(ok, 2000);                                     // Ui_Ok or Ui_Pending
//     UiMessageBox box;
//     if (Ui_FindMessageBox(processId, 0, 5000, &box) == Ui_Ok) {
//       // box.caption, box.text
//       Ui_AnswerMessageBox(&box, IDYES, 2000);
//     }
//     Ui_WaitWindowGone(dialog, 5000);
//
//   Clicks are synchronous: Ui_Click returns Ui_Ok once the button has handled the click
//   (a check box has its new state, the parent has seen BN_CLICKED), or Ui_Pending when
//   the click opened a modal window (a message box, a nested dialog) whose loop now runs
//   inside the handler; answer that window next.
//   Keys are posted to the window's queue, as the keyboard would, so that IsDialogMessage
//   and the loops of DialogBox and MessageBox see them (Tab moves the focus, Enter presses
//   the default button, Esc cancels, Space presses the focused button). They take effect
//   when that thread next reads its queue: wait for the effect (Ui_WaitFor,
//   Ui_WaitWindowGone, Ui_WaitForCheck) rather than reading at once. Wine acts on posted
//   keys only while the window's thread owns the foreground, and any window that another
//   program opens on the same display can take it: a test executable that sends keys is
//   registered with dm_wine_test(... SERIAL ...). Clicks, texts, states and message boxes
//   work whoever has the foreground.
//   Screenshots are for people to look at; they show the window as it is on the screen,
//   taken once everything in it has painted.
#ifndef DUSKMERE_UIDRIVER_H
#define DUSKMERE_UIDRIVER_H

#include <windows.h>

#include "testpng_win32.h"

enum UiResult {
    Ui_Ok = 0,
    Ui_Pending = 1,     // the click was delivered and its handler is in a modal loop
    Ui_Timeout = -1,    // nothing happened within the timeout
    Ui_BadWindow = -2,  // not a window, or a window of the calling thread
    Ui_Disabled = -3,   // a user could not press it: disabled or hidden
    Ui_NoControl = -4,  // no control with that id
    Ui_Failed = -5,     // the platform refused (out of resources, file not written)
};

// Any field may be left empty (NULL or 0) to match every window. The class is compared
// without regard to case, the title exactly; a control id asks for a window that has a
// child with that id (how a program's own dialogs are told apart). An owner asks for a
// window that it owns (the nested dialog or the box a dialog opened); the excluded window
// never matches (the dialog already known, when another of its kind is looked for). Only
// visible windows match: a dialog turns visible once its initialisation has run.
struct UiWindowQuery {
    const char* className;
    const char* title;
    DWORD processId;
    DWORD threadId;
    int controlId;
    HWND owner = NULL;
    HWND exclude = NULL;
};

HWND Ui_FindTopWindow(const UiWindowQuery* query, DWORD timeoutMs);
// A control with the id among the descendants of PARENT (the pages of a property sheet
// included); waits for controls that are created late.
HWND Ui_FindControl(HWND parent, int id, DWORD timeoutMs);
int Ui_WaitWindowGone(HWND window, DWORD timeoutMs);
// Polls CONDITION until it answers non-zero: Ui_Ok, or Ui_Timeout.
int Ui_WaitFor(int (*condition)(void* context), void* context, DWORD timeoutMs);

// The text of a control or the caption of a window, cut to textSize - 1 characters and
// always terminated: its length, or a negative UiResult.
int Ui_GetText(HWND window, char* text, int textSize, DWORD timeoutMs);
int Ui_SetText(HWND window, const char* text, DWORD timeoutMs);
int Ui_GetClassName(HWND window, char* name, int nameSize);
// BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE, or a negative UiResult.
int Ui_GetCheck(HWND button, DWORD timeoutMs);
int Ui_WaitForCheck(HWND button, int state, DWORD timeoutMs);
int Ui_IsEnabled(HWND window);
int Ui_IsVisible(HWND window);
LONG Ui_GetStyle(HWND window);
LONG Ui_GetExStyle(HWND window);
// The window that has the keyboard focus in the thread that owns WINDOW (NULL if none).
HWND Ui_GetFocus(HWND window);

int Ui_Click(HWND button, DWORD timeoutMs);
// Presses and releases a key (VK_SPACE, VK_ESCAPE, VK_RETURN, VK_TAB) in TARGET: for a
// top-level window, in its focused control (or the window itself when none has focus).
int Ui_SendKey(HWND target, UINT virtualKey);

struct UiMessageBox {
    HWND window;
    char caption[256];
    char text[1024];
};
// A message box shown by the process or thread (0: any), with its caption and text.
int Ui_FindMessageBox(DWORD processId, DWORD threadId, DWORD timeoutMs, UiMessageBox* box);
// Presses the box's button (IDOK, IDCANCEL, IDYES, IDNO, ...) and waits until it is gone.
int Ui_AnswerMessageBox(const UiMessageBox* box, int buttonId, DWORD timeoutMs);

// The left mouse button pressed and released at X, Y (client coordinates of WINDOW), or
// two such clicks in a row as a double click, posted to the window's queue in the order
// the mouse delivers them (down, up; down, up, double click, up). Like keys, they take
// effect when that thread next reads its queue.
int Ui_ClickAt(HWND window, int x, int y);
int Ui_DoubleClickAt(HWND window, int x, int y);
// Closes a top-level window as its close box does (WM_SYSCOMMAND with SC_CLOSE).
int Ui_PressCloseBox(HWND window);

// Saves the window, frame included, as a PNG of the window's size, once the window and
// its controls have painted (Ui_Timeout when they do not within the timeout).
int Ui_SaveScreenshot(HWND window, const char* pngPath, DWORD timeoutMs);

// What the screen shows where the window lies, opaque.  A preview is a child window of
// another process whose drawing only the screen itself shows, so it is read from there;
// whatever covers the window is read too.  Ui_Ok, Ui_BadWindow or Ui_Failed.
int Ui_CaptureScreenArea(HWND window, TestPicture* picture);
// The same kept as a PNG, for people to look at and for tests that read it back.
int Ui_SaveScreenArea(HWND window, const char* pngPath);

#endif
