// Self-deletion: the running program cannot delete itself, so it leaves a batch file
// that deletes it, its folder and finally the batch itself once the program has ended.
//
// The batch text is portable; writing and starting it exist in the Win32 build only.
#pragma once

// The name of the batch at the root of a drive.
#define DELUS_BAT_NAME "delus.bat"

// The batch that waits for programPath to go, removes programFolder (when it is not
// null) and deletes batchPath, each path in double quotes with every "%" doubled, so
// that the command interpreter does not expand a name such as "50%off%".  Lines end
// with "\r\n".  Returns the text's length, or 0 (out empty) when it does not fit.
int DelusBat_FormatText(const char* programPath, const char* programFolder, const char* batchPath,
                        char* out, int outSize);

// The folder of programPath: the path cut before its last backslash.  0 when the path
// has no backslash or the folder does not fit.
int DelusBat_FolderOf(const char* programPath, char* out, int outSize);

// The batch's name number (0 to DELUS_BAT_NAMES - 1) at the root of the drive or share
// of path: "delus.bat" for 0, "delus1.bat" for 1, ... ("C:\delus.bat",
// "\\server\share\delus2.bat").  A file of the first name may be another program's, so
// the batch takes the first name that is free.  0 when path names no drive or share, or
// number is out of range.
enum { DELUS_BAT_NAMES = 100 };
int DelusBat_PathAtRootOf(const char* path, unsigned number, char* out, int outSize);

#ifdef _WINDOWS_
struct ProtectedFolderSet;
// guard, when given, is the guard gathered for the program's folder as the program folder
// (DM_GUARD_ALLOW_PROGRAM_FOLDER); without it one is gathered here.
void DeleteExecutableBF(const ProtectedFolderSet* guard = nullptr);
#endif
