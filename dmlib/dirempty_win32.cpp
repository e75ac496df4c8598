#include <windows.h>

#include "dmlib.h"

// Names that begin with a dot ("." and "..", and any other such name) are never content.
int IsDirEmpty(const char* path)
{
    if (!IsDir(path))
        return 1;
    char pattern[DM_MAX_PATH];
    BuildPathFromDirAndFname(path, "*.*", pattern, DM_MAX_PATH);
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
