#include "uidriver_win32.h"

#include "dibcanvas_win32.h"
#include "wicpng.h"

#include <string.h>

#include <memory>

namespace {

const DWORD kPollMs = 10;
// A click whose handler runs a modal loop keeps its sender waiting for as long as the loop
// lasts; past this the sender lets go (the click itself has long been delivered).
const DWORD kClickHandlerLimitMs = 10 * 60 * 1000;
// The static control that holds the text of a message box.
const int kMessageBoxTextId = 0xFFFF;

// Calls DONE until it answers true or TIMEOUT has passed; asks at least once.
template<typename Done>
bool PollUntil(DWORD timeoutMs, Done done)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
}

// Messages go to another thread; one of our own thread would wait on ourselves.
bool Drivable(HWND window)
{
    return window && IsWindow(window) &&
        GetWindowThreadProcessId(window, NULL) != GetCurrentThreadId();
}

bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                     DWORD_PTR* result)
{
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               timeoutMs, result ? result : &ignored) != 0;
}

bool MatchesQuery(HWND window, const UiWindowQuery& query)
{
    if (window == query.exclude || !IsWindowVisible(window))
        return false;
    if (query.owner && GetWindow(window, GW_OWNER) != query.owner)
        return false;
    DWORD processId = 0;
    DWORD threadId = GetWindowThreadProcessId(window, &processId);
    if (query.processId && query.processId != processId)
        return false;
    if (query.threadId && query.threadId != threadId)
        return false;
    if (query.controlId && !GetDlgItem(window, query.controlId))
        return false;
    char text[512];
    if (query.className) {
        if (!GetClassNameA(window, text, sizeof text) || lstrcmpiA(text, query.className) != 0)
            return false;
    }
    // GetWindowTextA reads a top-level caption without a message, so a hung window cannot
    // stall the search.
    if (query.title) {
        GetWindowTextA(window, text, sizeof text);
        if (strcmp(text, query.title) != 0)
            return false;
    }
    return true;
}

struct TopWindowSearch {
    const UiWindowQuery* query;
    bool (*extra)(HWND);
    HWND found;
};

BOOL CALLBACK CheckTopWindow(HWND window, LPARAM param)
{
    TopWindowSearch* search = reinterpret_cast<TopWindowSearch*>(param);
    if (!MatchesQuery(window, *search->query))
        return TRUE;
    if (search->extra && !search->extra(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindTopWindowWhere(const UiWindowQuery& query, bool (*extra)(HWND), DWORD timeoutMs)
{
    TopWindowSearch search = {&query, extra, NULL};
    PollUntil(timeoutMs, [&] {
        EnumWindows(CheckTopWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != NULL;
    });
    return search.found;
}

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK CheckControl(HWND window, LPARAM param)
{
    ControlSearch* search = reinterpret_cast<ControlSearch*>(param);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindControlNow(HWND parent, int id)
{
    HWND direct = GetDlgItem(parent, id);
    if (direct)
        return direct;
    ControlSearch search = {id, NULL};
    EnumChildWindows(parent, CheckControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The visible top-level windows of one thread, to tell a window that a click opened from
// the ones that were there before.
struct ThreadWindows {
    HWND windows[64];
    int count;
};

BOOL CALLBACK CollectThreadWindow(HWND window, LPARAM param)
{
    ThreadWindows* list = reinterpret_cast<ThreadWindows*>(param);
    if (IsWindowVisible(window) &&
        list->count < int(sizeof list->windows / sizeof list->windows[0]))
        list->windows[list->count++] = window;
    return TRUE;
}

ThreadWindows VisibleWindowsOf(DWORD threadId)
{
    ThreadWindows list = {};
    EnumThreadWindows(threadId, CollectThreadWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

bool Contains(const ThreadWindows& list, HWND window)
{
    for (int i = 0; i < list.count; ++i)
        if (list.windows[i] == window)
            return true;
    return false;
}

// A modal window disables its owner; a box without owner at least shows up as a new
// window of the thread.  A root that is gone was closed by the click, not disabled: a
// destroyed window reads as disabled too.
bool ModalLoopStarted(HWND root, DWORD threadId, const ThreadWindows& before)
{
    if (IsWindow(root) && !IsWindowEnabled(root))
        return true;
    ThreadWindows now = VisibleWindowsOf(threadId);
    for (int i = 0; i < now.count; ++i)
        if (!Contains(before, now.windows[i]))
            return true;
    return false;
}

DWORD WINAPI SendClick(void* button)
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(static_cast<HWND>(button), BM_CLICK, 0, 0, SMTO_NORMAL,
                        kClickHandlerLimitMs, &ignored);
    return 0;
}

// A message box holds its text, its icon and push buttons only; a dialog whose unnamed
// static text has the id -1 carries the text id too, but also controls of other kinds.
BOOL CALLBACK CheckMessageBoxChild(HWND child, LPARAM param)
{
    char className[32];
    if (!GetClassNameA(child, className, sizeof className))
        return TRUE;
    const LONG buttonType = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiA(className, "Static") == 0 ||
        (lstrcmpiA(className, "Button") == 0 &&
         (buttonType == BS_PUSHBUTTON || buttonType == BS_DEFPUSHBUTTON)))
        return TRUE;
    *reinterpret_cast<bool*>(param) = false;
    return FALSE;
}

bool IsMessageBox(HWND window)
{
    HWND text = GetDlgItem(window, kMessageBoxTextId);
    char className[32];
    if (!text || !GetClassNameA(text, className, sizeof className) ||
        lstrcmpiA(className, "Static") != 0)
        return false;
    bool onlyBoxControls = true;
    EnumChildWindows(window, CheckMessageBoxChild, reinterpret_cast<LPARAM>(&onlyBoxControls));
    return onlyBoxControls;
}

LPARAM KeyLParam(UINT virtualKey, bool up)
{
    LPARAM lParam =
        1 | (LPARAM(MapVirtualKeyA(virtualKey, 0 /* virtual key to scan code */)) << 16);
    if (up)
        lParam |= LPARAM(0xC0000000u);  // the key was down and is being released
    return lParam;
}

BOOL CALLBACK CheckChildPainted(HWND child, LPARAM param)
{
    if (IsWindowVisible(child) && GetUpdateRect(child, NULL, FALSE)) {
        *reinterpret_cast<bool*>(param) = false;
        return FALSE;
    }
    return TRUE;
}

// A window paints when its thread finds its queue empty, so one that has just opened may
// not have drawn all its controls yet; the update regions tell, from any thread.
bool HasNoUpdateRegion(HWND window)
{
    if (GetUpdateRect(window, NULL, FALSE))
        return false;
    bool painted = true;
    EnumChildWindows(window, CheckChildPainted, reinterpret_cast<LPARAM>(&painted));
    return painted;
}

// BeginPaint empties the update region before the control draws, so an empty region alone
// may show a control halfway through its WM_PAINT; a message sent to the window's thread
// is answered only once that paint has returned.
bool IsPainted(HWND window, DWORD timeoutMs)
{
    if (!HasNoUpdateRegion(window))
        return false;
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &ignored))
        return false;
    return HasNoUpdateRegion(window);
}

}  // namespace

HWND Ui_FindTopWindow(const UiWindowQuery* query, DWORD timeoutMs)
{
    if (!query)
        return NULL;
    return FindTopWindowWhere(*query, NULL, timeoutMs);
}

HWND Ui_FindControl(HWND parent, int id, DWORD timeoutMs)
{
    HWND found = NULL;
    PollUntil(timeoutMs, [&] {
        if (!IsWindow(parent))
            return true;
        found = FindControlNow(parent, id);
        return found != NULL;
    });
    return found;
}

int Ui_WaitWindowGone(HWND window, DWORD timeoutMs)
{
    return PollUntil(timeoutMs, [&] { return !IsWindow(window); }) ? Ui_Ok : Ui_Timeout;
}

int Ui_WaitFor(int (*condition)(void* context), void* context, DWORD timeoutMs)
{
    if (!condition)
        return Ui_Failed;
    return PollUntil(timeoutMs, [&] { return condition(context) != 0; }) ? Ui_Ok : Ui_Timeout;
}

int Ui_GetText(HWND window, char* text, int textSize, DWORD timeoutMs)
{
    if (!text || textSize <= 0)
        return Ui_Failed;
    text[0] = '\0';
    if (!Drivable(window))
        return Ui_BadWindow;
    DWORD_PTR length = 0;
    // WM_GETTEXT, unlike GetWindowTextA, reaches the text of controls in other processes.
    if (!SendWithTimeout(window, WM_GETTEXT, textSize, reinterpret_cast<LPARAM>(text), timeoutMs,
                         &length)) {
        text[0] = '\0';
        return Ui_Timeout;
    }
    text[textSize - 1] = '\0';
    return int(strlen(text));
}

int Ui_SetText(HWND window, const char* text, DWORD timeoutMs)
{
    if (!text)
        return Ui_Failed;
    if (!Drivable(window))
        return Ui_BadWindow;
    DWORD_PTR done = 0;
    if (!SendWithTimeout(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), timeoutMs, &done))
        return Ui_Timeout;
    return done ? Ui_Ok : Ui_Failed;
}

int Ui_GetClassName(HWND window, char* name, int nameSize)
{
    if (!name || nameSize <= 0)
        return Ui_Failed;
    name[0] = '\0';
    if (!IsWindow(window))
        return Ui_BadWindow;
    return GetClassNameA(window, name, nameSize);
}

int Ui_GetCheck(HWND button, DWORD timeoutMs)
{
    if (!Drivable(button))
        return Ui_BadWindow;
    DWORD_PTR state = 0;
    if (!SendWithTimeout(button, BM_GETCHECK, 0, 0, timeoutMs, &state))
        return Ui_Timeout;
    return int(state);
}

int Ui_WaitForCheck(HWND button, int state, DWORD timeoutMs)
{
    if (!Drivable(button))
        return Ui_BadWindow;
    return PollUntil(timeoutMs, [&] { return Ui_GetCheck(button, timeoutMs) == state; })
        ? Ui_Ok
        : Ui_Timeout;
}

int Ui_IsEnabled(HWND window)
{
    return IsWindow(window) && IsWindowEnabled(window) ? 1 : 0;
}

int Ui_IsVisible(HWND window)
{
    return IsWindow(window) && IsWindowVisible(window) ? 1 : 0;
}

LONG Ui_GetStyle(HWND window)
{
    return IsWindow(window) ? GetWindowLongA(window, GWL_STYLE) : 0;
}

LONG Ui_GetExStyle(HWND window)
{
    return IsWindow(window) ? GetWindowLongA(window, GWL_EXSTYLE) : 0;
}

HWND Ui_GetFocus(HWND window)
{
    if (!IsWindow(window))
        return NULL;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &info))
        return NULL;
    return info.hwndFocus;
}

int Ui_Click(HWND button, DWORD timeoutMs)
{
    if (!Drivable(button))
        return Ui_BadWindow;
    // A message would press a disabled or hidden button too; a user could not.
    if (!IsWindowEnabled(button) || !IsWindowVisible(button))
        return Ui_Disabled;
    HWND root = GetAncestor(button, GA_ROOT);
    DWORD threadId = GetWindowThreadProcessId(button, NULL);
    ThreadWindows before = VisibleWindowsOf(threadId);
    // The click is sent from a thread of its own: when its handler opens a modal window the
    // send does not return until that window closes, and the caller must be free to answer it.
    HANDLE sender = CreateThread(NULL, 0, SendClick, button, 0, NULL);
    if (!sender)
        return Ui_Failed;
    int result = Ui_Timeout;
    PollUntil(timeoutMs, [&] {
        if (WaitForSingleObject(sender, 0) == WAIT_OBJECT_0) {
            result = Ui_Ok;
        } else if (ModalLoopStarted(root, threadId, before)) {
            result = Ui_Pending;
        }
        return result != Ui_Timeout;
    });
    CloseHandle(sender);
    return result;
}

int Ui_SendKey(HWND target, UINT virtualKey)
{
    if (!Drivable(target))
        return Ui_BadWindow;
    HWND receiver = target;
    if (GetAncestor(target, GA_ROOT) == target) {
        HWND focus = Ui_GetFocus(target);
        if (focus && (focus == target || IsChild(target, focus)))
            receiver = focus;
    }
    if (!PostMessageA(receiver, WM_KEYDOWN, virtualKey, KeyLParam(virtualKey, false)))
        return Ui_Failed;
    // A key that closes its window (Enter, Esc) may have done so before its key-up is posted;
    // the key was delivered all the same.
    if (!PostMessageA(receiver, WM_KEYUP, virtualKey, KeyLParam(virtualKey, true)) &&
        IsWindow(receiver))
        return Ui_Failed;
    return Ui_Ok;
}

namespace {

bool PostMouse(HWND window, UINT message, WPARAM buttons, int x, int y)
{
    return PostMessageA(window, message, buttons, MAKELPARAM(x, y)) != 0;
}

}  // namespace

int Ui_ClickAt(HWND window, int x, int y)
{
    if (!Drivable(window))
        return Ui_BadWindow;
    if (!IsWindowEnabled(window) || !IsWindowVisible(window))
        return Ui_Disabled;
    if (!PostMouse(window, WM_LBUTTONDOWN, MK_LBUTTON, x, y) ||
        !PostMouse(window, WM_LBUTTONUP, 0, x, y))
        return Ui_Failed;
    return Ui_Ok;
}

int Ui_DoubleClickAt(HWND window, int x, int y)
{
    int result = Ui_ClickAt(window, x, y);
    if (result != Ui_Ok)
        return result;
    if (!PostMouse(window, WM_LBUTTONDBLCLK, MK_LBUTTON, x, y) ||
        !PostMouse(window, WM_LBUTTONUP, 0, x, y))
        return Ui_Failed;
    return Ui_Ok;
}

int Ui_PressCloseBox(HWND window)
{
    if (!Drivable(window))
        return Ui_BadWindow;
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU))
        return Ui_Disabled;
    return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? Ui_Ok : Ui_Failed;
}

int Ui_FindMessageBox(DWORD processId, DWORD threadId, DWORD timeoutMs, UiMessageBox* box)
{
    if (!box)
        return Ui_Failed;
    memset(box, 0, sizeof *box);
    const UiWindowQuery query = {"#32770", NULL, processId, threadId, 0};
    HWND window = FindTopWindowWhere(query, IsMessageBox, timeoutMs);
    if (!window)
        return Ui_Timeout;
    box->window = window;
    int result = Ui_GetText(window, box->caption, sizeof box->caption, timeoutMs);
    if (result >= 0)
        result = Ui_GetText(GetDlgItem(window, kMessageBoxTextId), box->text, sizeof box->text,
                            timeoutMs);
    return result < 0 ? result : Ui_Ok;
}

int Ui_AnswerMessageBox(const UiMessageBox* box, int buttonId, DWORD timeoutMs)
{
    if (!box || !Drivable(box->window))
        return Ui_BadWindow;
    HWND button = GetDlgItem(box->window, buttonId);
    if (!button)
        return Ui_NoControl;
    int result = Ui_Click(button, timeoutMs);
    if (result < 0)
        return result;
    return Ui_WaitWindowGone(box->window, timeoutMs);
}

namespace {

// The window's size, Ui_Failed for a window of no area.
int WindowSize(HWND window, RECT* rect, int* width, int* height)
{
    if (!IsWindow(window) || !GetWindowRect(window, rect))
        return Ui_BadWindow;
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
    return *width > 0 && *height > 0 ? Ui_Ok : Ui_Failed;
}

// Copies the window's rectangle of the source, which starts at (x, y), into a canvas.
int CopyToCanvas(HDC source, int x, int y, DibCanvas* canvas)
{
    return source && canvas->Ok() &&
            BitBlt(canvas->Dc(), 0, 0, canvas->Width(), canvas->Height(), source, x, y, SRCCOPY)
        ? Ui_Ok
        : Ui_Failed;
}

int WritePng(const DibCanvas& canvas, const char* pngPath)
{
    return WicPng_WriteBgra(pngPath, canvas.Bits(), canvas.Width(), canvas.Height(),
                            canvas.Width() * 4, WicPng_Opaque)
        ? Ui_Ok
        : Ui_Failed;
}

int CaptureScreenArea(HWND window, std::unique_ptr<DibCanvas>* canvas)
{
    RECT rect;
    int width = 0, height = 0;
    int result = WindowSize(window, &rect, &width, &height);
    if (result != Ui_Ok)
        return result;
    canvas->reset(new DibCanvas(width, height));
    HDC screen = GetDC(nullptr);
    result = CopyToCanvas(screen, rect.left, rect.top, canvas->get());
    if (screen)
        ReleaseDC(nullptr, screen);
    return result;
}

}  // namespace

int Ui_SaveScreenshot(HWND window, const char* pngPath, DWORD timeoutMs)
{
    if (!pngPath || !IsWindow(window))
        return Ui_BadWindow;
    if (!PollUntil(timeoutMs, [&] { return IsPainted(window, timeoutMs); }))
        return Ui_Timeout;
    RECT rect;
    int width = 0, height = 0;
    int result = WindowSize(window, &rect, &width, &height);
    if (result != Ui_Ok)
        return result;

    DibCanvas canvas(width, height);
    // The window DC reads what the window shows, which works for windows of any process;
    // asking the window to print itself would hand it a DC that only our process can use.
    HDC windowDc = GetWindowDC(window);
    result = CopyToCanvas(windowDc, 0, 0, &canvas);
    if (result == Ui_Ok)
        result = WritePng(canvas, pngPath);
    if (windowDc)
        ReleaseDC(window, windowDc);
    return result;
}

int Ui_CaptureScreenArea(HWND window, TestPicture* picture)
{
    std::unique_ptr<DibCanvas> canvas;
    int result = CaptureScreenArea(window, &canvas);
    if (result == Ui_Ok) {
        picture->width = canvas->Width();
        picture->height = canvas->Height();
        const uint32_t* bits = canvas->Bits();
        picture->pixels.assign(bits, bits + canvas->Width() * canvas->Height());
        for (uint32_t& pixel : picture->pixels)
            pixel |= 0xFF000000u;
    }
    return result;
}

int Ui_SaveScreenArea(HWND window, const char* pngPath)
{
    if (!pngPath)
        return Ui_BadWindow;
    std::unique_ptr<DibCanvas> canvas;
    int result = CaptureScreenArea(window, &canvas);
    if (result == Ui_Ok)
        result = WritePng(*canvas, pngPath);
    return result;
}
