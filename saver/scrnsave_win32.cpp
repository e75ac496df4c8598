// The running part of the screen-saver framework declared in <scrnsave.h>: the program
// entry that reads the command line, the saver window with its end-on-input rules, and
// the settings dialog.  The toolchain ships the header but its library holds no code, so
// this file supplies that part, to the header's contract; the saver itself provides
// ScreenSaverProc, ScreenSaverConfigureDialog and RegisterDialogClasses.
#include "saver_resource.h"
#include "saverargs.h"

#include <windows.h>
#include <scrnsave.h>

#include <cstdlib>

HINSTANCE hMainInstance;
HWND hMainWindow;
WINBOOL fChildPreview;
TCHAR szName[TITLEBARNAMELEN];
TCHAR szAppName[APPNAMEBUFFERLEN];

namespace {

const char kSaverClass[] = "WindowsScreenSaverClass";
// A hand resting on the mouse moves it by a pixel or two; only a move beyond this many
// pixels on either axis ends the saver.
constexpr int kMouseSlack = 3;
// How often a preview checks that its window is still there, for the case where the
// window's end does not reach this process.
constexpr DWORD kParentCheckMs = 250;

POINT g_startCursor;
bool g_cursorKnown;
bool g_wasActive;

bool MovedBeyondSlack(HWND window, LPARAM lParam)
{
    POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(window, &at);
    if (!g_cursorKnown) {
        g_startCursor = at;
        g_cursorKnown = true;
        return false;
    }
    return abs(at.x - g_startCursor.x) > kMouseSlack || abs(at.y - g_startCursor.y) > kMouseSlack;
}

// Full screen, every key, click and real move of the mouse ends the saver; a preview
// ends only with its window.
bool EndsTheSaver(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (fChildPreview)
        return false;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        return true;
    case WM_MOUSEMOVE:
        return MovedBeyondSlack(window, lParam);
    case WM_ACTIVATEAPP:
        // Another program taking the screen ends the saver, once it had the screen itself.
        if (wParam)
            g_wasActive = true;
        return !wParam && g_wasActive;
    default:
        return false;
    }
}

int RunSettings(HWND owner)
{
    if (!IsWindow(owner))
        owner = nullptr;
    if (!RegisterDialogClasses(hMainInstance))
        return 1;
    INT_PTR result = DialogBoxParamA(hMainInstance, MAKEINTRESOURCEA(IDD_SETTINGS), owner,
                                     reinterpret_cast<DLGPROC>(ScreenSaverConfigureDialog), 0);
    return result == -1 ? 1 : 0;
}

HWND CreateSaverWindow(HWND parent)
{
    WNDCLASSA wc = {};
    // The module draws into the window's own context, step after step.
    wc.style = CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = ScreenSaverProc;
    wc.hInstance = hMainInstance;
    wc.hIcon = LoadIconA(hMainInstance, MAKEINTRESOURCEA(IDI_SAVER));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClass;
    if (!RegisterClassA(&wc))
        return nullptr;
    if (parent) {
        RECT area;
        GetClientRect(parent, &area);
        return CreateWindowExA(WS_EX_NOPARENTNOTIFY, kSaverClass, szName,
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                               area.bottom, parent, nullptr, hMainInstance, nullptr);
    }
    // The whole virtual screen: every monitor is covered.
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) {
        left = top = 0;
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    GetCursorPos(&g_startCursor);
    g_cursorKnown = true;
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kSaverClass, szName, WS_POPUP | WS_VISIBLE, left,
                                  top, width, height, nullptr, nullptr, hMainInstance, nullptr);
    if (window)
        SetForegroundWindow(window);
    return window;
}

int RunSaverWindow(HWND parent)
{
    fChildPreview = parent != nullptr;
    if (parent && !IsWindow(parent))
        return 1;
    hMainWindow = CreateSaverWindow(parent);
    if (!hMainWindow)
        return 1;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (parent && !IsWindow(parent) && IsWindow(hMainWindow))
            DestroyWindow(hMainWindow);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, parent ? kParentCheckMs : INFINITE,
                                  QS_ALLINPUT);
    }
}

}  // namespace

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (EndsTheSaver(window, message, wParam, lParam)) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return message == WM_ACTIVATEAPP ? 0 : DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_SETCURSOR:
        if (!fChildPreview) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // The system must not start another saver over this one, nor close it by menu.
        if (!fChildPreview && (wParam == SC_SCREENSAVE || wParam == SC_CLOSE))
            return FALSE;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// This saver keeps no password of its own: the system's logon protects the machine.
void WINAPI ScreenSaverChangePassword(HWND parent)
{
    char text[256];
    if (!LoadStringA(hMainInstance, IDS_NO_PASSWORD, text, sizeof text))
        text[0] = '\0';
    MessageBoxA(IsWindow(parent) ? parent : nullptr, text, szName, MB_OK | MB_ICONINFORMATION);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    hMainInstance = instance;
    if (!LoadStringA(instance, IDS_DESCRIPTION, szName, sizeof szName))
        lstrcpynA(szName, "Screen Saver", sizeof szName);
    lstrcpynA(szAppName, szName, sizeof szAppName);

    SaverArgs args = SaverArgs_Parse(commandLine);
    HWND window = reinterpret_cast<HWND>(args.window);
    switch (args.run) {
    case SaverRun_Settings:
        return RunSettings(window);
    case SaverRun_Screen:
        return RunSaverWindow(nullptr);
    case SaverRun_Preview:
        return RunSaverWindow(window);
    case SaverRun_Password:
        ScreenSaverChangePassword(window);
        return 0;
    case SaverRun_Invalid:
    default: {
        char text[256];
        if (!LoadStringA(instance, IDS_BAD_COMMAND, text, sizeof text))
            text[0] = '\0';
        MessageBoxA(nullptr, text, szName, MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    }
}
