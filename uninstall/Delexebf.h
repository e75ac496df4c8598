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

// "delus.bat" at the root of the drive or share of path ("C:\delus.bat",
// "\\server\share\delus.bat").  0 when path names no drive or share.
int DelusBat_PathAtRootOf(const char* path, char* out, int outSize);

#ifdef _WINDOWS_
void DeleteExecutableBF(void);
#endif
