// The default run mode: the option dialog and the one flow it chooses.  Adding
// components starts setup again from its disks; removing selected components or
// everything loads the package tree, undoes the system edits, removes the files and
// folders, and after a complete uninstall clears up the installation and has the
// program deleted, at once or at the next start of the system.
#include <windows.h>

#include <objbase.h>

#include "Addrem.h"
#include "Pkgdlg_win32.h"
#include "Restart.h"
#include "dmlib_win32.h"
#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

const char kInstalledData[] = "uninstall.inf";
const char kPreviousData[] = "previous.inf";
const char kOverall[] = "Overall";

// Ranges of the two loading steps; the loaders count file entries against them.
const int kInstalledLoadRange = 100;
const int kPreviousLoadRange = 500;

const UINT kScreenSaverUpdate = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

// The screen saver's activation as the removal found it.
BOOL g_screenSaverWasActive;

// folder\name into out, or "" when the joined path would be cut: a cut name is
// another file.
void JoinWhole(const char* folder, const char* name, char* out)
{
    out[0] = '\0';
    if (lstrlenA(folder) + 1 + lstrlenA(name) < DM_MAX_PATH)
        BuildPathFromDirAndFname(folder, name, out, DM_MAX_PATH);
}

// A value of "Overall" in a data file that names a file or folder: read whole and
// absolute, or not at all.
bool ReadOverallPath(const char* dataFile, const char* key, char* out)
{
    int length = UninstData_ReadString(dataFile, kOverall, key, out, DM_MAX_PATH);
    if (length <= 0 || length >= DM_MAX_PATH || !Uninstall_IsAbsolutePath(out)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// ExitWindowsEx refuses a restart to a process whose token has the shutdown right only
// as a disabled privilege, which is how every process gets it.
void EnableShutdownPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// Writes the value and reads it back: a key that cannot be written says nothing else.
bool WriteRunOnce(HKEY root, const char* command)
{
    SetRegistryStringValue(root, UNINSTALL_RUNONCE_KEY, UNINSTALL_RUNONCE_VALUE, command);
    char stored[DM_MAX_PATH + 8];
    return GetRegistryStringValue(root, UNINSTALL_RUNONCE_KEY, UNINSTALL_RUNONCE_VALUE, stored,
                                  sizeof stored) &&
        lstrcmpA(stored, command) == 0;
}

// State of one removal, from the loading of the data files to the final message.
struct Removal {
    char programFolder[DM_MAX_PATH];
    char installedData[DM_MAX_PATH];
    char previousData[DM_MAX_PATH];
    char startMenu[DM_MAX_PATH];  // "" when unknown
    UninstPkg root;
    uint32_t counter;
    uint32_t restartNeeded;
    int everything;
};

int LoadPackages(Removal* removal)
{
    if (!IsFile(removal->installedData) && !IsFile(removal->previousData))
        return UNINST_ERR_NO_DATA_FILE;
    Uninstall_GetStartMenuFolder(removal->installedData, removal->startMenu, DM_MAX_PATH);

    ProgDlg_Show(TRUE);
    ProgDlg_StartOperation(IDS_LOADING_INSTALLED, -1, kInstalledLoadRange);
    removal->counter = 0;
    int code = UninstPkg_Load(&removal->root, kOverall, removal->installedData, &removal->counter);
    ProgDlg_SetProgressPos(kInstalledLoadRange);
    if (code != UNINST_OK)
        return code;

    removal->counter = 0;
    ProgDlg_StartOperation(IDS_LOADING_PREVIOUS, -1, kPreviousLoadRange);
    code = UninstPkg_Load(&removal->root, kOverall, removal->previousData, &removal->counter);
    ProgDlg_SetProgressPos(kPreviousLoadRange);
    return code;
}

int RemoveSelected(Removal* removal)
{
    // The edits go first: undoing one may need the short name of a file still there.
    UninstPkg_RemoveSystemEdits(&removal->root);

    const uint32_t total = UninstPkg_GetTotalSelectedFiles(&removal->root);
    ProgDlg_StartOperation(IDS_REMOVING_FILES, -1, (int)total);
    removal->counter = 0;
    int code =
        UninstPkg_RemoveFiles(&removal->root, removal->startMenu[0] ? removal->startMenu : nullptr,
                              &removal->restartNeeded, &removal->counter);
    if (code != UNINST_OK)
        return code;
    ProgDlg_SetProgressPos((int)total);
    UninstPkg_RemoveFolders(&removal->root);
    // A cancel confirmed while the folders went stops the rest as one during the files.
    return Uninstall_HasUserCancelled();
}

// What goes with the last package: the program folder's empty sub-folders (after a
// partial removal only those no remaining package lists), and after a complete one the
// registration file, both data files and the Start-menu folder.
void ClearUpInstallation(Removal* removal, const ProtectedFolderSet* guard)
{
    RemoveEmptyFolders(removal->programFolder, removal->everything ? nullptr : &removal->root,
                       guard);
    if (!removal->everything)
        return;
    Uninstall_DeleteRegFile(removal->installedData);
    DeleteFileA(removal->installedData);
    DeleteFileA(removal->previousData);
    // The Start-menu folder goes whole only when it holds nothing but the suite's own; a
    // value that names the Programs folder or a folder above it is refused by the guard,
    // and the suite's shortcuts have gone file by file with the files.
    if (removal->startMenu[0])
        UninstPkg_RemoveStartMenuFolder(&removal->root, removal->startMenu);
}

}  // namespace

int Uninstall_DoAddOrRemove(HINSTANCE instance, const char* programFolder)
{
    // The shortcut removal goes through the shell's link objects.
    HRESULT com = CoInitialize(nullptr);
    // The removal's clean-up asks the guard; what it needs of the shell is gathered
    // while the user reads the options.
    ProtectedFolderSet_GatherAhead();
    INT_PTR choice =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_INTRO), nullptr, IntroDlgProc, 0);
    int code = UNINST_OK;
    switch (choice) {
    case UNINST_INTRO_ADD:
        code = Uninstall_AddComponents(instance, programFolder);
        break;
    case UNINST_INTRO_REMOVE:
    case UNINST_INTRO_COMPLETE:
        code = Uninstall_RemoveComponents((int)choice, instance, programFolder);
        break;
    default:  // cancelled, or the dialog could not be shown
        break;
    }
    ErrMsg(nullptr, code);
    if (SUCCEEDED(com))
        CoUninitialize();
    return code;
}

int Uninstall_AddComponents(HINSTANCE instance, const char* programFolder)
{
    char folder[DM_MAX_PATH];
    if (!Uninstall_GetAbsoluteFolder(programFolder, folder, sizeof folder))
        return UNINST_ERR_PROGRAM_FOLDER;
    char dataFile[DM_MAX_PATH];
    JoinWhole(folder, kInstalledData, dataFile);
    // The dialog proposes the recorded source and hands back the path of setup.exe; a
    // cut proposal would name another folder and is not offered.
    char setup[DM_MAX_PATH] = "";
    if (dataFile[0] &&
        UninstData_ReadString(dataFile, kOverall, "SourcePath", setup, sizeof setup) >=
            (int)sizeof setup)
        setup[0] = '\0';
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_GETSETUP), nullptr,
                                     GetSetupDlgProc, (LPARAM)setup);
    if (result == -1)
        return UNINST_ERR_SETUP_DIALOG;
    if (result != 0)
        return (int)result;

    char command[1000];
    if (!Uninstall_FormatSetupCommand(setup, programFolder, command, sizeof command))
        return UNINST_ERR_SETUP_START;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process))
        return UNINST_ERR_SETUP_START;
    // Setup runs on its own; the uninstaller ends without waiting for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return UNINST_OK;
}

int Uninstall_RemoveComponents(int choice, HINSTANCE instance, const char* programFolder)
{
    Removal removal = {};
    if (!Uninstall_GetAbsoluteFolder(programFolder, removal.programFolder, DM_MAX_PATH))
        return UNINST_ERR_PROGRAM_FOLDER;
    JoinWhole(removal.programFolder, kInstalledData, removal.installedData);
    JoinWhole(removal.programFolder, kPreviousData, removal.previousData);

    Uninstall_DisableScreenSaver();
    LaunchProgressThread();

    int code = LoadPackages(&removal);
    if (code == UNINST_OK) {
        UninstPkg_SetRemoveFlags(&removal.root, 1);
        if (choice == UNINST_INTRO_REMOVE)
            code = Uninstall_SelectPackages(instance, &removal.root);
    }
    if (code == UNINST_OK) {
        removal.everything = removal.root.remove != 0;
        code = RemoveSelected(&removal);
    }
    Uninstall_CloseProgress();
    if (code != UNINST_OK) {
        UninstPkg_SetEmpty(&removal.root);
        Uninstall_RestoreScreenSaver(code, removal.everything);
        return code;
    }
    // The clean-up and the program's end ask the guard about the program folder; one
    // set serves them all.
    ProtectedFolderSet* guard =
        ProtectedFolderSet_Create(removal.programFolder, DM_GUARD_ALLOW_PROGRAM_FOLDER);
    // The tree still tells which folders stay listed after a partial removal.
    ClearUpInstallation(&removal, guard);
    UninstPkg_SetEmpty(&removal.root);
    Uninstall_RestoreScreenSaver(code, removal.everything);

    if (removal.restartNeeded && removal.everything)
        Uninstall_SetRunOnce();
    Uninstall_AskRestart((int)removal.restartNeeded);
    if (!removal.restartNeeded && removal.everything)
        Uninstall_KillUninstall(guard);
    ProtectedFolderSet_Free(&guard);
    return UNINST_OK;
}

int Uninstall_SelectPackages(HINSTANCE instance, UninstPkg* root)
{
    const uint32_t staying = UninstPkg_GetTotalPkgsSize(root) - UninstPkg_GetRemovePkgsSize(root);
    ProgDlg_Show(FALSE);
    int result = PkgDlg_Run(instance, nullptr, root, staying, 0, nullptr);
    if (result == UNINST_OK)
        ProgDlg_Show(TRUE);
    return result;
}

int Uninstall_GetStartMenuFolder(const char* dataFile, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    char path[DM_MAX_PATH];
    if (!ReadOverallPath(dataFile, "StartMenu", path) || lstrlenA(path) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    lstrcpynA(buffer, path, size);
    return 1;
}

void Uninstall_DeleteRegFile(const char* dataFile)
{
    char regFile[DM_MAX_PATH];
    if (ReadOverallPath(dataFile, "RegFile", regFile) && IsFile(regFile))
        DeleteFileA(regFile);
}

int Uninstall_SetRunOnce(void)
{
    char program[DM_MAX_PATH];
    if (!GetModulePath(nullptr, program, sizeof program))
        return 0;
    // Room for the quotes and " /S" around the longest program path.
    char command[DM_MAX_PATH + 8];
    if (!Uninstall_FormatRunOnceCommand(program, command, sizeof command))
        return 0;
    // Where the machine's key is closed to this user, the user's own key runs the
    // value at the next logon just as well.
    return WriteRunOnce(HKEY_LOCAL_MACHINE, command) || WriteRunOnce(HKEY_CURRENT_USER, command);
}

int Uninstall_AskRestart(int restartNeeded)
{
    char caption[200];
    Uninstall_LoadStringOrFallback(IDS_UNINSTALL_CAPTION, caption, sizeof caption);
    if (!restartNeeded) {
        MsgBox(nullptr, IDS_FINISHED, caption, MB_OK);
        return 0;
    }
    if (MsgBox(nullptr, IDS_FINISHED_RESTART, caption, MB_YESNO) != IDYES)
        return 0;
    EnableShutdownPrivilege();
    ExitWindowsEx(EWX_REBOOT, 0);
    return 1;
}

void Uninstall_DisableScreenSaver(void)
{
    BOOL active = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    g_screenSaverWasActive = active;
    if (active)
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, kScreenSaverUpdate);
}

void Uninstall_RestoreScreenSaver(int code, int everything)
{
    // After a complete uninstall the suite's saver is gone, so it stays off.
    if (code == UNINST_OK && everything)
        g_screenSaverWasActive = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, g_screenSaverWasActive, nullptr,
                          kScreenSaverUpdate);
}

void Uninstall_CloseProgress(void)
{
    HWND dialog = ProgDlg_GetHandle();
    if (IsWindow(dialog)) {
        ProgDlg_Show(FALSE);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
}
