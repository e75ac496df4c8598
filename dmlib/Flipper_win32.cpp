// Detection of the suite's page in the display properties sheet, and the service that
// brings the sheet up on that page.  Both rest on the hidden "Duskmere Flipper" window
// that the page's process keeps on the sheet's thread.
#include <windows.h>
#include <mmsystem.h>

#include "dmlib_win32.h"

namespace {

const DWORD kFlipperWaitMs = 10000;
const int kWindowsFolderSize = 520;
const char kDisplayApplet[] = "\\rundll32.exe\" shell32.dll,Control_RunDLL desk.cpl";

HPROPSHEETPAGE hpageDuskmere;
HWND hwndDuskmerePage;

HWND FindFlipperWindow()
{
    return FindWindowA(DUSKMERE_FLIPPER_CLASS, NULL);
}

// The program's path is quoted, so that a Windows folder with blanks cannot make the
// system start some other program named by its first word.
BOOL StartDisplayProperties()
{
    char commandLine[kWindowsFolderSize + sizeof kDisplayApplet + 1] = "\"";
    UINT length = GetWindowsDirectoryA(commandLine + 1, kWindowsFolderSize);
    if (length == 0 || length >= (UINT)kWindowsFolderSize) {
        return FALSE;
    }
    lstrcatn(commandLine, kDisplayApplet, sizeof commandLine);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, NORMAL_PRIORITY_CLASS, NULL, NULL,
                        &startup, &process)) {
        return FALSE;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return TRUE;
}

// The applet needs a moment to load the page; yield rather than sleep, so that the
// flip follows as soon as the window is there.
HWND WaitForFlipperWindow()
{
    DWORD start = timeGetTime();
    HWND flipper = FindFlipperWindow();
    while (!flipper && timeGetTime() - start < kFlipperWaitMs) {
        Sleep(0);
        flipper = FindFlipperWindow();
    }
    return flipper;
}

// Every visible dialog window of the sheet's thread is a candidate for the sheet.
BOOL CALLBACK FlipperEnumProc(HWND window, LPARAM)
{
    char className[40];
    className[0] = '\0';
    GetClassNameA(window, className, sizeof className);
    if (IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0 && hpageDuskmere) {
        SetForegroundWindow(window);
        HWND current = (HWND)SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0);
        if (current != hwndDuskmerePage) {
            PostMessageA(window, PSM_SETCURSEL, 0, (LPARAM)hpageDuskmere);
        }
    }
    return TRUE;
}

}  // namespace

BOOL IsDuskmerePageLoaded(void)
{
    return FindFlipperWindow() != NULL;
}

HWND CreateFlipperWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FlipperWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = DUSKMERE_FLIPPER_CLASS;
    // A second window in the same process finds the class already there.
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, DUSKMERE_FLIPPER_CLASS, "", WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                           instance, NULL);
}

void SetDuskmerePage(HPROPSHEETPAGE page)
{
    hpageDuskmere = page;
}

void SetDuskmereHwnd(HWND pageWindow)
{
    hwndDuskmerePage = pageWindow;
}

LRESULT CALLBACK FlipperWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FLIPPER_FLIP) {
        EnumThreadWindows(GetCurrentThreadId(), FlipperEnumProc, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL FlipToDuskmerePage(void)
{
    HWND flipper = FindFlipperWindow();
    if (!flipper) {
        if (!StartDisplayProperties()) {
            return FALSE;
        }
        flipper = WaitForFlipperWindow();
    }
    return flipper && PostMessageA(flipper, WM_FLIPPER_FLIP, 0, 0);
}
