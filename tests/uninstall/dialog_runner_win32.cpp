// Runs one of the uninstaller's dialogs modally in a process of its own, the way the
// program does, and appends what came of it to the record file the test names:
//
//   dialog_runner intro RECORD              the option dialog; "result N"
//   dialog_runner getsetup RECORD           the setup-disk prompt, proposing the text of
//                                           DM_SETUP_TEXT; "result N" and "buffer TEXT"
//   dialog_runner checklist RECORD N [disabled]
//                                           the package dialog's list box made a check
//                                           list with N items, item i in state i % 3;
//                                           "toggle POSITION STATE" per
//                                           notification, "dblclk POSITION" per double
//                                           click, "refused POSITION RESULT" per item
//                                           that was not added
//
// The check list's host also answers the messages of dialog_runner_win32.h.
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DIALOG_RUNNER_PROGRAM
#include "dialog_runner_win32.h"
#include "dmlib_win32.h"
#include "uninstall_win32.h"

namespace {

const char* g_recordPath;
int g_itemCount;
bool g_disabled;
LONG g_marks;

void Record(const char* format, ...)
{
    FILE* record = fopen(g_recordPath, "a");
    if (!record)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(record, format, args);
    va_end(args);
    fputc('\n', record);
    fclose(record);
}

void FillCheckList(HWND list)
{
    for (int i = 0; i < g_itemCount; ++i) {
        char text[64];
        wsprintfA(text, "Item %d", i);
        int position = CheckList_AddItem(list, text, (CL_SelState)(i % 3));
        if (position < 0)
            Record("refused %d %d", i, position);
    }
}

BOOL CheckListHost_OnInitDialog(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_PKGDLG_LIST);
    if (!CheckList_Init(list)) {
        Record("init failed");
        EndDialog(dialog, -1);
        return TRUE;
    }
    FillCheckList(list);
    if (g_disabled) {
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        EnableWindow(list, FALSE);
    }
    return TRUE;
}

INT_PTR CALLBACK CheckListHostProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, IDC_PKGDLG_LIST);
    switch (message) {
    case WM_INITDIALOG:
        return CheckListHost_OnInitDialog(dialog);
    case WM_MEASUREITEM:
        return CheckList_OnMeasureItem(dialog, (MEASUREITEMSTRUCT*)lParam);
    case WM_DRAWITEM:
        return CheckList_OnDrawItem(dialog, (DRAWITEMSTRUCT*)lParam);
    case CLN_SELCHANGE:
        Record("toggle %d %d", (int)wParam, (int)lParam);
        return TRUE;
    case CHECKLIST_GET_STATE:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, CheckList_GetItemSelState(list, (int)wParam));
        return TRUE;
    case CHECKLIST_GET_COUNT:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, CheckList_GetSelCount(list));
        return TRUE;
    case CHECKLIST_MARK:
        ++g_marks;
        return TRUE;
    case CHECKLIST_GET_MARKS:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, g_marks);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PKGDLG_LIST && HIWORD(wParam) == LBN_DBLCLK) {
            Record("dblclk %d", (int)SendMessageA(list, LB_GETCURSEL, 0, 0));
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    }
    return FALSE;
}

INT_PTR RunDialog(HINSTANCE instance, const char* mode)
{
    if (strcmp(mode, "intro") == 0)
        return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_INTRO), NULL, IntroDlgProc, 0);
    if (strcmp(mode, "getsetup") == 0) {
        char buffer[DM_MAX_PATH] = "";
        GetEnvironmentVariableA("DM_SETUP_TEXT", buffer, sizeof buffer);
        INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_GETSETUP), NULL,
                                         GetSetupDlgProc, (LPARAM)buffer);
        Record("buffer %s", buffer);
        return result;
    }
    if (strcmp(mode, "checklist") == 0)
        return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PKGDLG), NULL, CheckListHostProc, 0);
    return -2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (__argc < 3)
        return 2;
    g_recordPath = __argv[2];
    g_itemCount = __argc > 3 ? atoi(__argv[3]) : 0;
    g_disabled = __argc > 4 && strcmp(__argv[4], "disabled") == 0;
    Uninstall_InitProgramState(instance);
    Record("result %d", (int)RunDialog(instance, __argv[1]));
    return 0;
}
