// The add, remove and complete-uninstall flows of the default run mode, and the texts
// they form: the command that starts setup and the value that finishes a complete
// uninstall at the next start of the system.
//
// The text forming is portable; the flows exist in the Win32 build only.
#pragma once

struct UninstPkg;

// 1 when path names a folder on its own, whatever the current drive and folder: "X:\..."
// or "\\server\share...".  Empty, relative and drive-relative ("C:", "C:name") paths
// give 0, and nothing built from them may be acted on.
int Uninstall_IsAbsolutePath(const char* path);

// folder as a path of its own into out (DM_MAX_PATH bytes): a drive named without its
// root ("C:", the program folder of a program in a drive root) gets its backslash back.
// 0 (out empty) when the result is not absolute or does not fit.
int Uninstall_GetAbsoluteFolder(const char* folder, char* out, int outSize);

// "programPath" /S into out.  0 (out empty) when the whole command does not fit in
// outSize - 1 characters: a cut command would start something else at the next start.
int Uninstall_FormatRunOnceCommand(const char* programPath, char* out, int outSize);

// "setupPath" /A "programFolder" into out; 0 (out empty) when it does not fit.
int Uninstall_FormatSetupCommand(const char* setupPath, const char* programFolder, char* out,
                                 int outSize);

// The program folder is empty or relative (the program's path did not fit): no flow can
// name a file from it.  It has no string of its own and shows the fallback text.
enum { UNINST_ERR_PROGRAM_FOLDER = 13 };

#ifdef _WINDOWS_

// The name and key of the value that runs the self-deletion at the next start.
#define UNINSTALL_RUNONCE_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
#define UNINSTALL_RUNONCE_VALUE "Duskmere Uninstall"

// The steps of the flows, each usable on its own (Uninstall_DoAddOrRemove is declared
// with the entry's flows in uninstall.h).
int Uninstall_AddComponents(HINSTANCE instance, const char* programFolder);
int Uninstall_RemoveComponents(int choice, HINSTANCE instance, const char* programFolder);
int Uninstall_SelectPackages(HINSTANCE instance, UninstPkg* root);
int Uninstall_GetStartMenuFolder(const char* dataFile, char* buffer, int size);
void Uninstall_DeleteRegFile(const char* dataFile);
// 1 when the value was written, to HKEY_LOCAL_MACHINE or, where that is not writable,
// to HKEY_CURRENT_USER.
int Uninstall_SetRunOnce(void);
int Uninstall_AskRestart(int restartNeeded);
void Uninstall_DisableScreenSaver(void);
void Uninstall_RestoreScreenSaver(int code, int everything);
void Uninstall_CloseProgress(void);

#endif
