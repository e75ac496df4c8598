// The progress dialog runs on a thread of its own, so that it keeps repainting and
// answering while the worker is busy.  The worker changes it only through messages
// sent to that thread; the dialog answers only through the cancel flag.
#include <windows.h>
#include <commctrl.h>

#include <process.h>

#include "uninstall_win32.h"

namespace {

const DWORD kStartTimeoutMs = 10000;
const int kTextSize = 1000;  // a progress line, 999 characters
const char kStartEventName[] = "UninstEvent";

// Written by the progress thread, read by every operation on any thread.  It is not
// cleared when the window goes away; readers ask IsWindow.
HWND volatile hwndProgDlg;
// The bar counts in 16 bits; a longer operation is counted in steps of 2 to the power
// of this, so that the bar still runs from empty to full.
volatile int progressShift;
// The start handshake, set only while LaunchProgressThread waits.  Whoever takes it
// out of here first decides: the thread signals it, or the launcher closes it unused.
HANDLE volatile hUninstEvent;

// The bar draws a new position before it answers, and a drawn step holds its sender
// about 10 ms where the display is remote, dozens of them over one removal.  The bar
// answers first and draws after, so that the worker goes on while the step is drawn;
// the next message waits until it is, so positions still arrive in order.
WNDPROC barProc;

LRESULT CALLBACK AnswerFirstBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PBM_SETPOS && InSendMessage())
        ReplyMessage(CallWindowProcA(barProc, bar, PBM_GETPOS, 0, 0));
    return CallWindowProcA(barProc, bar, message, wParam, lParam);
}

void AnswerPositionsFirst(HWND dialog)
{
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    if (bar)
        barProc = (WNDPROC)SetWindowLongPtrA(bar, GWLP_WNDPROC, (LONG_PTR)AnswerFirstBarProc);
}

HWND ProgressWindow()
{
    HWND dialog = hwndProgDlg;
    return IsWindow(dialog) ? dialog : NULL;
}

// The bar's window class belongs to the common controls, which register it only
// when asked; without it the dialog cannot be created.
void RegisterProgressBarClass()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

void SignalStarted()
{
    HANDLE started = InterlockedExchangePointer((PVOID volatile*)&hUninstEvent, NULL);
    if (started) {
        SetEvent(started);
    }
}

void WaitUntilStarted(HANDLE started)
{
    WaitForSingleObject(started, kStartTimeoutMs);
    if (!InterlockedExchangePointer((PVOID volatile*)&hUninstEvent, NULL)) {
        // The thread took the event after the wait gave up and is about to signal
        // it; it must not be closed under that call.
        WaitForSingleObject(started, INFINITE);
    }
    CloseHandle(started);
}

void SetLine(HWND dialog, int controlId, int textId)
{
    if (textId == -1) {
        return;
    }
    char text[kTextSize];
    Uninstall_LoadStringOrFallback(textId, text, sizeof text);
    SetDlgItemTextA(dialog, controlId, text);
}

void ProgressDlg_OnCommand(HWND dialog, int commandId)
{
    if (commandId != IDCANCEL) {
        return;
    }
    char caption[kTextSize];
    caption[0] = '\0';
    GetWindowTextA(dialog, caption, sizeof caption);
    if (Uninstall_VerifyUserCancel(dialog, caption)) {
        Uninstall_SetCancelFlag(TRUE);
        PostQuitMessage(0);
    }
}

}  // namespace

BOOL LaunchProgressThread(void)
{
    HANDLE started = CreateEventA(NULL, TRUE, FALSE, kStartEventName);
    hUninstEvent = started;
    uintptr_t thread = _beginthreadex(NULL, 0, ProgressThreadFunc, NULL, 0, NULL);
    if (started) {
        if (thread) {
            WaitUntilStarted(started);
        } else {
            hUninstEvent = NULL;
            CloseHandle(started);
        }
    }
    if (!thread) {
        return FALSE;
    }
    // Nobody waits for the thread's end: it ends by itself after WM_QUIT.
    CloseHandle((HANDLE)thread);
    return TRUE;
}

unsigned __stdcall ProgressThreadFunc(void*)
{
    RegisterProgressBarClass();
    hwndProgDlg = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_PROGRESS), NULL,
                                     ProgressDlgProc, 0);
    SignalStarted();
    if (!hwndProgDlg) {
        return 0;
    }

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        // The dialog manager gives Tab, Enter and Esc their meaning.
        if (!IsDialogMessageA(hwndProgDlg, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (IsWindow(hwndProgDlg)) {
        DestroyWindow(hwndProgDlg);
    }
    return 0;
}

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        hwndProgDlg = dialog;
        AnswerPositionsFirst(dialog);
        return TRUE;
    case WM_CLOSE:
        // From the worker at the end of its flow, or from the user's close box: the
        // dialog goes, and the removal carries on without it.
        PostQuitMessage(0);
        return TRUE;
    case WM_COMMAND:
        ProgressDlg_OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

HWND ProgDlg_GetHandle(void)
{
    return hwndProgDlg;
}

void ProgDlg_Show(BOOL show)
{
    HWND dialog = ProgressWindow();
    if (!dialog) {
        return;
    }
    if (show) {
        ShowWindow(dialog, SW_SHOWDEFAULT);
        SetForegroundWindow(dialog);
    } else {
        ShowWindow(dialog, SW_HIDE);
    }
}

void ProgDlg_StartOperation(int firstTextId, int secondTextId, int range)
{
    ProgDlg_SetResText(firstTextId, secondTextId);
    ProgDlg_SetProgressRange(range);
    ProgDlg_SetProgressPos(0);
}

void ProgDlg_SetProgressRange(int range)
{
    HWND dialog = ProgressWindow();
    if (dialog) {
        // The bar's range is 16 bits wide; the high word carries it.
        int shift = 0;
        while (shift < 16 && ((unsigned)range >> shift) > 0xFFFF)
            ++shift;
        progressShift = shift;
        SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_SETRANGE, 0,
                            MAKELPARAM(0, (WORD)((unsigned)range >> shift)));
    }
}

void ProgDlg_SetProgressPos(int position)
{
    HWND dialog = ProgressWindow();
    if (dialog) {
        SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_SETPOS,
                            (WPARAM)((unsigned)position >> progressShift), 0);
    }
}

BOOL ProgDlg_SetText(const char* first, const char* second)
{
    HWND dialog = ProgressWindow();
    if (!dialog) {
        return FALSE;
    }
    if (first) {
        SetDlgItemTextA(dialog, IDC_PROGRESS_LINE1, first);
    }
    return second ? SetDlgItemTextA(dialog, IDC_PROGRESS_LINE2, second) : TRUE;
}

void ProgDlg_SetResText(int firstTextId, int secondTextId)
{
    HWND dialog = ProgressWindow();
    if (dialog) {
        SetLine(dialog, IDC_PROGRESS_LINE1, firstTextId);
        SetLine(dialog, IDC_PROGRESS_LINE2, secondTextId);
    }
}

BOOL ProgDlg_ShowProgressBar(BOOL show)
{
    HWND dialog = ProgressWindow();
    if (!dialog) {
        return FALSE;
    }
    return ShowWindow(GetDlgItem(dialog, IDC_PROGRESS_BAR), show ? SW_SHOW : SW_HIDE);
}
