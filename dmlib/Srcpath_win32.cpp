// The folder that holds a running module.
#include <windows.h>

#include <string.h>

#include "dmlib.h"

int GetSourcePath(HMODULE module, char* out, int outSize)
{
    if (outSize <= 0)
        return 0;
    char file[DM_MAX_PATH];
    const DWORD len = GetModuleFileNameA(module, file, sizeof file);
    // A name cut by the buffer would give a folder that is not the module's.
    if (len == 0 || len >= sizeof file) {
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
