// The setup-disk prompt: asks for the folder of the setup media and accepts it only
// when it really holds the setup program, so that the suite's setup is never started
// from a wrong place.
#include <windows.h>

#include "dmlib_win32.h"
#include "uninstall_win32.h"

namespace {

// The edit holds a folder that still leaves room for the terminator of a path buffer.
const int kFolderTextLimit = DM_MAX_PATH - 1;

// folder, a backslash and name into out (DM_MAX_PATH bytes); false when the joined path
// does not fit, since a cut path would name some other file.
bool JoinIfWhole(const char* folder, const char* name, char* out)
{
    char joined[2 * DM_MAX_PATH];
    if (lstrlenA(folder) >= DM_MAX_PATH)
        return false;
    BuildPathFromDirAndFname(folder, name, joined, sizeof joined);
    if (lstrlenA(joined) >= DM_MAX_PATH)
        return false;
    lstrcpynA(out, joined, DM_MAX_PATH);
    return true;
}

char* CallerBuffer(HWND dialog)
{
    return (char*)GetWindowLongPtrA(dialog, GWLP_USERDATA);
}

BOOL GetSetupDlg_OnInitDialog(HWND dialog, char* buffer)
{
    SetWindowLongPtrA(dialog, GWLP_USERDATA, (LONG_PTR)buffer);
    SendDlgItemMessageA(dialog, IDC_GETSETUP_PATH, EM_LIMITTEXT, kFolderTextLimit, 0);
    SetDlgItemTextA(dialog, IDC_GETSETUP_PATH, buffer ? buffer : "");
    return TRUE;
}

void GetSetupDlg_OnBrowse(HWND dialog)
{
    char folder[DM_MAX_PATH];
    if (BrowseForFolder(dialog, NULL, folder, sizeof folder))
        SetDlgItemTextA(dialog, IDC_GETSETUP_PATH, folder);
}

// An unsuitable folder is refused silently: the dialog stays open with the user's text,
// to be corrected, browsed for or given up.
void GetSetupDlg_OnOk(HWND dialog)
{
    char folder[DM_MAX_PATH];
    GetDlgItemTextA(dialog, IDC_GETSETUP_PATH, folder, sizeof folder);
    if (IsSetupFolder(folder, CallerBuffer(dialog), DM_MAX_PATH))
        EndDialog(dialog, UNINST_OK);
}

BOOL GetSetupDlg_OnCommand(HWND dialog, int commandId)
{
    switch (commandId) {
    case IDC_GETSETUP_BROWSE:
        GetSetupDlg_OnBrowse(dialog);
        return TRUE;
    case IDOK:
        GetSetupDlg_OnOk(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, UNINST_USER_CANCELLED);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int IsSetupFolder(const char* folder, char* out, int outSize)
{
    if (!folder || !out || outSize <= 0)
        return 0;
    char disk[DM_MAX_PATH];
    char setup[DM_MAX_PATH];
    if (!JoinIfWhole(folder, "disk1", disk) || !IsFile(disk))
        return 0;
    if (!JoinIfWhole(folder, "setup.exe", setup) || !IsFile(setup) || lstrlenA(setup) >= outSize)
        return 0;
    lstrcpynA(out, setup, outSize);
    return 1;
}

INT_PTR CALLBACK GetSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return GetSetupDlg_OnInitDialog(dialog, (char*)lParam);
    case WM_COMMAND:
        return GetSetupDlg_OnCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}
