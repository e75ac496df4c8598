/*
 * Tests for a folder; the nonzero answer is the attribute bit, 16, not 1.
 */
#include <windows.h>

#include "dmlib_win32.h"

int IsDir(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return static_cast<int>(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
