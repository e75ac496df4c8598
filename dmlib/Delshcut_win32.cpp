// Deleting the shortcuts that point to a file that is being removed.
#include <windows.h>

#include <shlobj.h>

#include "dmlib.h"

void DeleteShortcutsInFolder(const char* folder, const char* target)
{
    if (!folder || !target)
        return;
    char pattern[DM_MAX_PATH];
    BuildPathFromDirAndFname(folder, "*.lnk", pattern, DM_MAX_PATH);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        char linkPath[DM_MAX_PATH];
        char linkTarget[DM_MAX_PATH];
        BuildPathFromDirAndFname(folder, found.cFileName, linkPath, DM_MAX_PATH);
        // A shortcut that cannot be read is not known to point here, so it stays.
        if (!ResolveShortcut(nullptr, linkPath, linkTarget, DM_MAX_PATH))
            continue;
        TrimString(linkTarget);
        if (lstrcmpiA(linkTarget, target) == 0)
            DeleteFileA(linkPath);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void DeleteShortcutsToFile(const char* folder, const char* target)
{
    char path[DM_MAX_PATH];
    UINT length = GetWindowsDirectoryA(path, DM_MAX_PATH);
    if (length > 0 && length < DM_MAX_PATH)
        DeleteShortcutsInFolder(path, target);
    // A folder whose path was not had is not searched: an empty path would mean the
    // root of the current drive.
    const int shellFolders[] = {CSIDL_STARTUP, CSIDL_DESKTOPDIRECTORY};
    for (int folderId : shellFolders) {
        path[0] = '\0';
        if (GetSpecialFolderPath(folderId, path, DM_MAX_PATH) && path[0] != '\0')
            DeleteShortcutsInFolder(path, target);
    }
    if (folder && folder[0] != '\0')
        DeleteShortcutsInFolder(folder, target);
}
