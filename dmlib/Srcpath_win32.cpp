// The folder that holds a running module.
#include <windows.h>

#include <string.h>

#include "dmlib_win32.h"

int GetModulePath(HMODULE module, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    out[0] = '\0';
    // The platform may cut a name that does not fit at a character boundary without
    // saying so, so the name is read into a buffer larger than any path and measured.
    char file[4 * DM_MAX_PATH];
    SetLastError(ERROR_SUCCESS);
    const DWORD len = GetModuleFileNameA(module, file, sizeof file);
    if (len == 0 || len >= sizeof file - 1 || GetLastError() == ERROR_INSUFFICIENT_BUFFER ||
        len >= (DWORD)outSize || len >= DM_MAX_PATH)
        return 0;
    return DmText_Copy(out, file, outSize);
}

int GetSourcePath(HMODULE module, char* out, int outSize)
{
    if (outSize <= 0)
        return 0;
    char file[DM_MAX_PATH];
    // A name cut by the buffer would give a folder that is not the module's.
    if (!GetModulePath(module, file, sizeof file)) {
        out[0] = '\0';
        return 0;
    }
    char* afterLastBackslash = file;
    for (char* p = file; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\')
            afterLastBackslash = p + 1;
    }
    *afterLastBackslash = '\0';
    return DmText_Copy(out, file, outSize);
}
