#include <windows.h>

#include "dmlib_win32.h"

// path may hold wildcards; the first entry that matches gives the size, and a folder
// gives 0.  Only the low 32 bits are kept, as the callers store sizes in 32 bits.
uint32_t GetSizeOfFile(const char* path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return found.nFileSizeLow;
}
