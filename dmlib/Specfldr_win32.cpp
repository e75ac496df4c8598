#include <windows.h>

#include <shlobj.h>

#include "dmlib_win32.h"

// 1 when the shell knows the folder, even when it has no path in the file system (then
// out is not written).
int GetSpecialFolderPath(int folderId, char* out, int outSize)
{
    LPITEMIDLIST itemList = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &itemList)) || !itemList)
        return 0;
    char path[DM_MAX_PATH];
    if (SHGetPathFromIDListA(itemList, path) && out && outSize > 0)
        lstrcpynA(out, path, outSize);
    FreeItemIDList(itemList);
    return 1;
}

int GetPlatformFolder(UINT(WINAPI* getFolder)(LPSTR, UINT), char* out)
{
    const UINT length = getFolder(out, DM_MAX_PATH);
    if (length > 0 && length < DM_MAX_PATH)
        return 1;
    out[0] = '\0';
    return 0;
}
