// The uninstall engine's shared declarations: result codes, run modes, the message
// services, the cancel flag, the entry's flows and the progress dialog.
//
// Portable code includes this header alone; Win32 code includes <windows.h> first, and
// the declarations that need Windows types appear only then.
#pragma once

#include "resource.h"

// Result codes.  A positive code is also the id of the string that reports it, so a
// caller can hand it straight to ErrMsg; 3 and 4 have no string of their own and show
// the fallback text.  Codes of 0 and below are never shown.
enum {
    UNINST_OK = 0,
    UNINST_ERR_NO_MEMORY = IDS_NO_MEMORY_FOR_LIST,
    UNINST_ERR_SETUP_DIALOG = 3,
    UNINST_ERR_SETUP_START = 4,
    UNINST_ERR_PACKAGE = IDS_CANT_LOAD_PACKAGE,
    UNINST_ERR_FILE_ENTRY = IDS_CANT_LOAD_FILE,
    UNINST_ERR_SYSTEM_EDIT = IDS_CANT_LOAD_SYSTEM_EDIT,
    UNINST_ERR_FOLDER_ENTRY = IDS_CANT_LOAD_FOLDER,
    UNINST_ERR_SHEET_OPEN = IDS_DISPLAY_SHEET_OPEN,
    UNINST_ERR_NOTHING_SELECTED = IDS_NOTHING_SELECTED,
    UNINST_ERR_NO_DATA_FILE = IDS_NO_DATA_FILE,
    UNINST_USER_CANCELLED = -20,
    UNINST_ALREADY_REPORTED = -30,
};

// Results of the option dialog.
enum {
    UNINST_INTRO_ADD = 1000,       // add components: the setup-disk prompt, then setup
    UNINST_INTRO_REMOVE = 1001,    // remove the components picked in the package dialog
    UNINST_INTRO_COMPLETE = 1002,  // remove everything, confirmed by the user
    UNINST_INTRO_CANCEL = 2000,    // Cancel, Esc or the close box
};

// How the program was asked to run.
enum UninstallRunMode {
    UninstallMode_Default,        // the option dialog, then one flow
    UninstallMode_CopyOnRestart,  // R option: finish the work left for the restart
    UninstallMode_Kill,           // S option: delete the program and its folder
};

// Chooses the run mode from the arguments as the start-up code split them (argv[0]
// is the program).  For the R option the folder, trimmed, goes into folder; a folder
// that does not fit (folderSize - 1, at most 259 characters) is not taken, and the mode
// stays default.  Otherwise folder is left empty.
UninstallRunMode Uninstall_ParseCommandLine(int argc, char* const* argv, char* folder,
                                            int folderSize);

#ifdef _WINDOWS_

// ---------------------------------------------------------------------------------
// Program state and message services

// Keeps the module that every string is loaded from, loads the fallback text and
// finds the program folder.  WinMain calls it first; tests call it for their own
// module.
void Uninstall_InitProgramState(HINSTANCE instance);
HINSTANCE Uninstall_GetInstance(void);
// The folder of the running program, without a trailing backslash.
const char* Uninstall_GetProgramFolder(void);

int AppLoadString(int id, char* buffer, int size);
// String id, or the fallback text filled with id when the string cannot be loaded.
void Uninstall_LoadStringOrFallback(int id, char* buffer, int size);
void ErrMsg(HWND owner, int id, ...);
int MsgBox(HWND owner, int id, const char* caption, UINT type, ...);
int Uninstall_ConfirmCompleteUninstall(HWND owner);

// The one place where a message box appears.  The real MessageBoxA unless replaced;
// passing null restores it.  Returns the function that was in place.
typedef int(WINAPI* UninstallMessageBoxFn)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
UninstallMessageBoxFn Uninstall_SetMessageBoxFunction(UninstallMessageBoxFn show);

// ---------------------------------------------------------------------------------
// Cancel flag, shared by the worker and the progress thread

// Creates the lock; on the main thread, before any other thread may ask.  A second
// call does nothing.
void Uninstall_CreateCancelLock(void);
void Uninstall_SetCancelFlag(int value);
int Uninstall_VerifyUserCancel(HWND owner, const char* caption);
int Uninstall_HasUserCancelled(void);

// ---------------------------------------------------------------------------------
// The flows the entry hands over to

int Uninstall_DoAddOrRemove(HINSTANCE instance, const char* programFolder);
int Uninstall_KillUninstall(void);
int Uninstall_DoCopyOnRestart(const char* folder);

// ---------------------------------------------------------------------------------
// The option dialog (template 100) and the setup-disk prompt (template 200), both run
// modally without an owner.  The option dialog ends with one of the UNINST_INTRO_
// codes.  The prompt takes the address of the caller's DM_MAX_PATH buffer as its
// parameter: on entry the folder to propose, and once it ends with UNINST_OK the full
// path of "setup.exe" in the accepted folder; UNINST_USER_CANCELLED when the user gave
// up.

INT_PTR CALLBACK IntroDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GetSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when folder holds a file "disk1" and a file "setup.exe"; out (outSize bytes) then
// holds the path of "setup.exe".  A folder whose joined paths would not fit in
// DM_MAX_PATH is refused, and out is left as it was on every refusal.
int IsSetupFolder(const char* folder, char* out, int outSize);

// ---------------------------------------------------------------------------------
// Progress dialog (on a thread of its own).  Every ProgDlg_ operation does nothing
// while there is no dialog, before the launch as after the close.

BOOL LaunchProgressThread(void);
unsigned __stdcall ProgressThreadFunc(void* unused);
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND ProgDlg_GetHandle(void);
void ProgDlg_Show(BOOL show);
void ProgDlg_StartOperation(int firstTextId, int secondTextId, int range);
void ProgDlg_SetProgressRange(int range);
void ProgDlg_SetProgressPos(int position);
BOOL ProgDlg_SetText(const char* first, const char* second);
void ProgDlg_SetResText(int firstTextId, int secondTextId);
BOOL ProgDlg_ShowProgressBar(BOOL show);

#endif
