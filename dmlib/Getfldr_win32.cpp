// Picking a folder with the shell's folder picker.
#include <windows.h>

#include <shlobj.h>

#include "dmlib_win32.h"

BOOL BrowseForFolder(HWND owner, const char* title, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return FALSE;
    // The picker's tree is built from shell folder objects, which need COM on this
    // thread; a thread that has it already keeps it as it was.
    HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);

    char displayName[DM_MAX_PATH] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pidlRoot = NULL;  // the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST picked = SHBrowseForFolderA(&browse);

    BOOL chosen = FALSE;
    if (picked) {
        char path[DM_MAX_PATH] = "";
        if (SHGetPathFromIDListA(picked, path) && path[0] != '\0' && lstrlenA(path) < outSize) {
            lstrcpynA(out, path, outSize);
            chosen = TRUE;
        }
        FreeItemIDList(picked);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return chosen;
}
