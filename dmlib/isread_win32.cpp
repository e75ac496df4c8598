/*
 * Tests a path's read-only attribute; a failed attribute query also gives 0.
 */
#include <windows.h>

#include "dmlib_win32.h"

int IsFileReadOnly(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
}
