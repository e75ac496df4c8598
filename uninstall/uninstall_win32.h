// The uninstall engine's Win32 declarations: the program state and message services,
// the cancel flag, the flows the entry hands over to, the option dialog and the setup-
// disk prompt, and the progress dialog.  Includes <windows.h> and the portable half,
// uninstall.h, itself.
#pragma once

#include <windows.h>

#include "uninstall.h"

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
struct ProtectedFolderSet;
// guard, when given, is the guard gathered for the program's folder as the program folder
// (DM_GUARD_ALLOW_PROGRAM_FOLDER), which the flow has at hand; without it one is gathered.
int Uninstall_KillUninstall(const ProtectedFolderSet* guard = nullptr);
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
