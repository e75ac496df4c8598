/*
 * Answers 1 only when the attributes can be read and lack the directory bit.
 */
#include <windows.h>

#include "dmlib_win32.h"

int IsFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
}
