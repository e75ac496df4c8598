#include <windows.h>

#include "dmlib_win32.h"

// Names that begin with a dot ("." and "..", and any other such name) are never content.
int IsDirEmpty(const char* path)
{
    if (!IsDir(path))
        return 1;
    static const char kAllEntries[] = "\\*.*";
    char pattern[DM_MAX_PATH];
    BuildPathFromDirAndFname(path, kAllEntries + 1, pattern, DM_MAX_PATH);
    // A folder this deep leaves no room for the whole pattern, and a cut one would
    // search for something else; its content cannot be seen, so it is not called empty.
    int length = lstrlenA(pattern);
    const int patternLength = sizeof kAllEntries - 1;
    if (length < patternLength || lstrcmpA(pattern + length - patternLength, kAllEntries) != 0)
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    int empty = 1;
    do {
        if (found.cFileName[0] != '.') {
            empty = 0;
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return empty;
}
