// Restart completion (the R option) and the start of the self-deletion (the S option).
#include <windows.h>

#include "Addrem.h"
#include "Delexebf.h"
#include "Restart.h"
#include "dmlib_win32.h"
#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

const char kRestartList[] = "restart.ini";
const char kRenameSection[] = "rename";

// folder resolved to its full path, kept only when it is a whole, absolute path.
bool GetFullFolderPath(const char* folder, char* out)
{
    char absolute[DM_MAX_PATH];
    if (!Uninstall_GetAbsoluteFolder(folder, absolute, sizeof absolute))
        return false;
    DWORD length = GetFullPathNameA(absolute, DM_MAX_PATH, out, nullptr);
    if (length == 0 || length >= DM_MAX_PATH)
        return false;
    // A root keeps its backslash: without it "C:" would name the current folder of C:.
    if (length > 3)
        RemoveTrailingBackslash(out);
    return true;
}

// The source of a restart.ini line: absolute as written, or taken against the folder
// the list lies in.  False when the joined path would be cut.
bool ResolveSource(const char* folder, const char* source, char* out)
{
    if (Uninstall_IsAbsolutePath(source))
        return lstrlenA(source) < DM_MAX_PATH && lstrcpynA(out, source, DM_MAX_PATH);
    if (lstrlenA(folder) + 1 + lstrlenA(source) >= DM_MAX_PATH)
        return false;
    BuildPathFromDirAndFname(folder, source, out, DM_MAX_PATH);
    return true;
}

// The folder that holds path is folder, or lies below it.
bool IsInFolder(const char* path, const char* folder)
{
    char parent[DM_MAX_PATH];
    lstrcpynA(parent, path, sizeof parent);
    char* last = nullptr;
    for (char* p = parent; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\')
            last = p;
    }
    if (!last)
        return false;
    *last = '\0';
    return IsSameOrInsideFolder(parent, folder) != 0;
}

// Copies every file the list names, in file order, so that a later line for the same
// destination wins, and gathers the identities of the sources that lie in the folder.
// False when a file that exists could not be copied: the folder then holds its only
// copy and must stay.
bool CopyListedFiles(const char* folder, const char* list, UninstIdentitySet* sources)
{
    IniSectionList* section = IniFile_ReadSection(list, kRenameSection);
    if (!section)
        return true;
    bool allCopied = true;
    for (ListNode* node = section->first; node; node = node->next) {
        const IniFileEntry* entry = reinterpret_cast<const IniFileEntry*>(node);
        if (entry->isVerbatim || !entry->value || entry->value[0] == '\0')
            continue;
        char source[DM_MAX_PATH];
        if (!ResolveSource(folder, entry->value, source)) {
            allCopied = false;
            continue;
        }
        if (!CopyFileA(source, entry->key, FALSE) && IsFile(source))
            allCopied = false;
        FolderIdentity identity;
        if (IsInFolder(source, folder) && GetFileIdentity(source, &identity))
            UninstIdentitySet_Add(sources, &identity);
    }
    IniFile_FreeSectionList(&section);
    return allCopied;
}

// True when everything below folder is one of the files in allowed; a linked folder or
// a name too long to be looked at is something else.
bool HoldsOnly(const char* folder, const UninstIdentitySet* allowed)
{
    char pattern[DM_MAX_PATH];
    if (lstrlenA(folder) + 4 >= DM_MAX_PATH)
        return false;
    BuildPathFromDirAndFname(folder, "*.*", pattern, sizeof pattern);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool only = true;
    do {
        if (lstrcmpA(found.cFileName, ".") == 0 || lstrcmpA(found.cFileName, "..") == 0)
            continue;
        char path[DM_MAX_PATH];
        FolderIdentity identity;
        if (lstrlenA(folder) + 1 + lstrlenA(found.cFileName) >= DM_MAX_PATH ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            only = false;
            break;
        }
        BuildPathFromDirAndFname(folder, found.cFileName, path, sizeof path);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            only = HoldsOnly(path, allowed);
        else
            only = GetFileIdentity(path, &identity) && UninstIdentitySet_Holds(allowed, &identity);
    } while (only && FindNextFileA(search, &found));
    FindClose(search);
    return only;
}

// A folder below the user's or the system's temporary folder is a staging folder that
// nobody keeps; the temporary folder itself the guard refuses.
bool IsBelowTempFolder(const char* folder)
{
    char temp[DM_MAX_PATH];
    char systemTemp[DM_MAX_PATH];
    DWORD length = GetTempPathA(DM_MAX_PATH, temp);
    if (length == 0 || length >= DM_MAX_PATH)
        temp[0] = '\0';
    if (!GetPlatformFolder(GetWindowsDirectoryA, systemTemp) ||
        lstrlenA(systemTemp) + 5 >= DM_MAX_PATH)
        systemTemp[0] = '\0';
    else
        BuildPathFromDirAndFname(systemTemp, "Temp", systemTemp, sizeof systemTemp);
    const char* outers[] = {temp, systemTemp};
    for (const char* outer : outers) {
        if (outer[0] != '\0' && IsSameOrInsideFolder(folder, outer) &&
            !IsSameOrInsideFolder(outer, folder))
            return true;
    }
    return false;
}

// The list and the sources it named go after the copies; the rest of the folder stays,
// and the folder with it unless it is then empty.
void RemoveListAndSources(const char* folder, const char* list, const UninstIdentitySet* sources)
{
    IniSectionList* section = IniFile_ReadSection(list, kRenameSection);
    for (ListNode* node = section ? section->first : nullptr; node; node = node->next) {
        const IniFileEntry* entry = reinterpret_cast<const IniFileEntry*>(node);
        char source[DM_MAX_PATH];
        FolderIdentity identity;
        if (!entry->isVerbatim && entry->value && ResolveSource(folder, entry->value, source) &&
            GetFileIdentity(source, &identity) && UninstIdentitySet_Holds(sources, &identity))
            DeleteFileA(source);
    }
    IniFile_FreeSectionList(&section);
    DeleteFileA(list);
    RemoveDirectoryA(folder);
}

bool SameFolder(const char* a, const char* b)
{
    char longA[DM_MAX_PATH];
    char longB[DM_MAX_PATH];
    DWORD lengthA = GetLongPathNameA(a, longA, sizeof longA);
    DWORD lengthB = GetLongPathNameA(b, longB, sizeof longB);
    if (lengthA == 0 || lengthA >= sizeof longA)
        lstrcpynA(longA, a, sizeof longA);
    if (lengthB == 0 || lengthB >= sizeof longB)
        lstrcpynA(longB, b, sizeof longB);
    RemoveTrailingBackslash(longA);
    RemoveTrailingBackslash(longB);
    return DmText_CompareNoCase(longA, longB) == 0;
}

bool IsListedByKeptPackage(const UninstPkg* package, const char* folder)
{
    if (!package->remove) {
        for (uint32_t i = 0; i < package->folderCount; ++i) {
            if (SameFolder(package->folders[i].path, folder))
                return true;
        }
    }
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (IsListedByKeptPackage(&package->children[i], folder))
            return true;
    }
    return false;
}

}  // namespace

void RemoveEmptyFolders(const char* folder, const UninstPkg* keep, const ProtectedFolderSet* guard)
{
    char root[DM_MAX_PATH];
    char pattern[DM_MAX_PATH];
    if (!GetFullFolderPath(folder, root) || lstrlenA(root) + 4 >= DM_MAX_PATH)
        return;
    // In a drive root or the Windows folder every empty folder is someone else's.
    if (guard ? ProtectedFolderSet_Holds(guard, root)
              : IsProtectedFolder(root, root, DM_GUARD_ALLOW_PROGRAM_FOLDER))
        return;
    BuildPathFromDirAndFname(root, "*.*", pattern, sizeof pattern);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // "." and ".." and names the platform hides begin with a dot; a lead byte is
        // never one.
        if (found.cFileName[0] == '.' || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (lstrlenA(root) + 1 + lstrlenA(found.cFileName) >= DM_MAX_PATH)
            continue;
        char child[DM_MAX_PATH];
        BuildPathFromDirAndFname(root, found.cFileName, child, sizeof child);
        if (!IsDir(child) || (keep && IsListedByKeptPackage(keep, child)))
            continue;
        // Removes the folder only when it is empty.
        RemoveDirectoryA(child);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int Uninstall_DoCopyOnRestart(const char* folder)
{
    char full[DM_MAX_PATH];
    if (!GetFullFolderPath(folder, full) || !IsDir(full))
        return UNINST_OK;
    // The folder goes whole at the end, so it must be one that nothing else needs.  A
    // program in a drive root has "C:" for its folder, which is that root.
    char programFolder[DM_MAX_PATH];
    if (!Uninstall_GetAbsoluteFolder(Uninstall_GetProgramFolder(), programFolder,
                                     sizeof programFolder) ||
        IsProtectedFolder(full, programFolder, 0))
        return UNINST_OK;
    char list[DM_MAX_PATH];
    if (lstrlenA(full) + 1 + lstrlenA(kRestartList) >= DM_MAX_PATH)
        return UNINST_OK;
    BuildPathFromDirAndFname(full, kRestartList, list, sizeof list);
    UninstIdentitySet allowed = {};
    FolderIdentity listIdentity;
    const bool hasList = GetFileIdentity(list, &listIdentity) != 0;
    bool copied = true;
    if (hasList) {
        UninstIdentitySet_Add(&allowed, &listIdentity);
        copied = CopyListedFiles(full, list, &allowed);
    }
    // The folder goes whole only when nothing in it is anyone else's: a staging folder
    // in the temporary folder, or one that holds nothing but the list and its sources.
    if (copied && (IsBelowTempFolder(full) || HoldsOnly(full, &allowed)))
        RemoveTree(full);
    else if (copied && hasList)
        RemoveListAndSources(full, list, &allowed);
    UninstIdentitySet_Free(&allowed);
    return UNINST_OK;
}

int Uninstall_KillUninstall(const ProtectedFolderSet* guard)
{
    char folder[DM_MAX_PATH];
    if (!GetSourcePath(nullptr, folder, sizeof folder) || !Uninstall_IsAbsolutePath(folder))
        return UNINST_OK;
    // Both steps ask the guard about the program's folder; gathering it takes a tenth of
    // a second, so it is gathered once for both.
    ProtectedFolderSet* gathered = nullptr;
    char absolute[DM_MAX_PATH];
    if (!guard && Uninstall_GetAbsoluteFolder(folder, absolute, sizeof absolute))
        guard = gathered = ProtectedFolderSet_Create(absolute, DM_GUARD_ALLOW_PROGRAM_FOLDER);
    RemoveEmptyFolders(folder, nullptr, guard);
    DeleteExecutableBF(guard);
    ProtectedFolderSet_Free(&gathered);
    return UNINST_OK;
}
