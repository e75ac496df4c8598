// Stands in for the display properties applet when a test puts it where the flip
// request starts the applet.  It writes the command line it got to the file that
// DM_APPLET_RECORD names, opens a sheet that shows some other page while the suite's
// page is loaded, and writes down the page switch that a flip request brings.  It ends
// after that switch, or after 10 s when none comes.
#include <windows.h>
#include <prsht.h>

#include <stdio.h>

#include "dmlib_win32.h"

namespace {

HPROPSHEETPAGE const kDuskmerePage = (HPROPSHEETPAGE)0x5150;
const UINT kGiveUpMs = 10000;

char g_recordPath[MAX_PATH];

void Record(const char* line)
{
    FILE* record = fopen(g_recordPath, "a");
    if (record) {
        fprintf(record, "%s\n", line);
        fclose(record);
    }
}

// The sheet answers that no page is current, so the flip must switch to the page.
INT_PTR CALLBACK SheetProc(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message == PSM_SETCURSEL) {
        Record(lParam == (LPARAM)kDuskmerePage ? "switched to the page" : "switched elsewhere");
        PostQuitMessage(0);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    DWORD length = GetEnvironmentVariableA("DM_APPLET_RECORD", g_recordPath, sizeof g_recordPath);
    if (length == 0 || length >= sizeof g_recordPath) {
        return 1;
    }
    Record(GetCommandLineA());

    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } empty = {{WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 0, 100, 60}, 0, 0, 0};
    HWND sheet = CreateDialogIndirectParamA(instance, &empty.header, NULL, SheetProc, 0);
    HWND page =
        CreateWindowExA(0, "STATIC", "page", WS_CHILD, 0, 0, 10, 10, sheet, NULL, instance, NULL);
    SetDuskmerePage(kDuskmerePage);
    SetDuskmereHwnd(page);
    HWND flipper = CreateFlipperWindow(instance);

    UINT_PTR giveUp = SetTimer(NULL, 0, kGiveUpMs, NULL);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == NULL) {
            break;
        }
        DispatchMessageA(&message);
    }
    KillTimer(NULL, giveUp);
    DestroyWindow(flipper);
    DestroyWindow(sheet);
    return 0;
}
