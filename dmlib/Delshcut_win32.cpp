// Deleting the shortcuts that point to a file that is being removed, and the listing of
// the folders where such shortcuts are looked for.
#include <windows.h>

#include <shlobj.h>

#include "dmlib_win32.h"

namespace {

void DeleteIfTarget(const char* link, const char* linkTarget, void* target)
{
    if (lstrcmpiA(linkTarget, static_cast<const char*>(target)) == 0)
        DeleteFileA(link);
}

}  // namespace

void ForEachShortcutInFolder(const char* folder, ShortcutVisitor visit, void* context)
{
    // A cut pattern would list another folder.
    const int folderLength = folder ? lstrlenA(folder) : 0;
    if (folderLength == 0 || folderLength + lstrlenA("\\*.lnk") >= DM_MAX_PATH)
        return;
    char pattern[DM_MAX_PATH];
    BuildPathFromDirAndFname(folder, "*.lnk", pattern, DM_MAX_PATH);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // A cut name would be another shortcut's.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            folderLength + 1 + lstrlenA(found.cFileName) >= DM_MAX_PATH)
            continue;
        char link[DM_MAX_PATH];
        char linkTarget[DM_MAX_PATH];
        BuildPathFromDirAndFname(folder, found.cFileName, link, DM_MAX_PATH);
        // A shortcut that cannot be read is not known to point anywhere, so it stays.
        if (!ResolveShortcut(nullptr, link, linkTarget, DM_MAX_PATH))
            continue;
        TrimString(linkTarget);
        visit(link, linkTarget, context);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void ForEachShortcutToCheck(const char* folder, ShortcutVisitor visit, void* context)
{
    char path[DM_MAX_PATH];
    if (GetPlatformFolder(GetWindowsDirectoryA, path))
        ForEachShortcutInFolder(path, visit, context);
    // A folder whose path was not had is not searched: an empty path would mean the
    // root of the current drive.
    const int shellFolders[] = {CSIDL_STARTUP, CSIDL_DESKTOPDIRECTORY};
    for (int folderId : shellFolders) {
        path[0] = '\0';
        if (GetSpecialFolderPath(folderId, path, DM_MAX_PATH) && path[0] != '\0')
            ForEachShortcutInFolder(path, visit, context);
    }
    ForEachShortcutInFolder(folder, visit, context);
}

void DeleteShortcutsInFolder(const char* folder, const char* target)
{
    if (target)
        ForEachShortcutInFolder(folder, DeleteIfTarget, const_cast<char*>(target));
}

void DeleteShortcutsToFile(const char* folder, const char* target)
{
    if (target)
        ForEachShortcutToCheck(folder, DeleteIfTarget, const_cast<char*>(target));
}
