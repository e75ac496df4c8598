// The option dialog: add components, remove selected ones, or remove everything.  Its
// radio buttons are its only state; a complete uninstall is asked again before the
// dialog ends with it.
#include <windows.h>

#include "dmlib_win32.h"
#include "uninstall_win32.h"

namespace {

const int kOptionCount = 3;

BOOL IntroDlg_OnInitDialog(HWND dialog)
{
    CheckDlgButton(dialog, IDC_INTRO_ADD, BST_CHECKED);
    return TRUE;  // the dialog manager puts the focus on the first tab stop
}

// The options are in result order, so the checked one's position picks the result.
void IntroDlg_OnOk(HWND dialog)
{
    int result = UNINST_INTRO_ADD + GetCheckedRadioButton(dialog, IDC_INTRO_ADD, kOptionCount);
    // On No the dialog stays open with the choice as the user left it.
    if (result == UNINST_INTRO_COMPLETE && !Uninstall_ConfirmCompleteUninstall(dialog))
        return;
    EndDialog(dialog, result);
}

BOOL IntroDlg_OnCommand(HWND dialog, int commandId)
{
    switch (commandId) {
    case IDOK:
        IntroDlg_OnOk(dialog);
        return TRUE;
    case IDCANCEL:  // also Esc and the close box
        EndDialog(dialog, UNINST_INTRO_CANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK IntroDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return IntroDlg_OnInitDialog(dialog);
    case WM_COMMAND:
        return IntroDlg_OnCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}
