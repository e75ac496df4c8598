// The folders a package created: loaded from the data file when they still exist, and
// removed after the package's files are gone.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "entries_win32.h"
#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

// ---------------------------------------------------------------------------------
// Loading

enum { FOLDER_LINE_SIZE = 272 };

// Entry index + 1 of section into folder.  exists stays 0 for a folder that is not
// there, and for one whose path was cut, by the line's buffer or its own width: a cut
// path names another folder.  Text after the path's own comma may be cut.
int UninstDir_Load(UninstDir* folder, uint32_t index, const char* section, const char* dataFile,
                   const char* basePath)
{
    memset(folder, 0, sizeof *folder);
    char line[FOLDER_LINE_SIZE];
    const int length = UninstData_ReadEntry(dataFile, section, "Folder", index, line, sizeof line);
    // A cut line still names its folder when the path's own comma came before the cut.
    const bool pathWasCut = length >= FOLDER_LINE_SIZE && CountCharInString(line, ',') < 3;
    const int parsed = length == 0 ? FOLDER_ENTRY_MALFORMED : UninstDir_ParseEntry(line, folder);
    if (parsed == FOLDER_ENTRY_MALFORMED) {
        ErrMsg(ProgDlg_GetHandle(), UNINST_ERR_FOLDER_ENTRY, index, section);
        return UNINST_ALREADY_REPORTED;
    }
    if (pathWasCut || parsed == FOLDER_ENTRY_TOO_LONG ||
        !Uninstall_InsertTrueBasePath(basePath, folder->path, sizeof folder->path))
        return UNINST_OK;
    folder->exists = IsDir(folder->path) ? 1 : 0;
    return UNINST_OK;
}

struct FolderEntries {
    const char* section;
    const char* dataFile;
    char basePath[DM_MAX_PATH];

    uint32_t Hash(const UninstDir& folder) const { return UninstText_HashNoCase(folder.path, 0); }
    bool IsSame(const UninstDir& a, const UninstDir& b) const
    {
        return UninstDir_Find(&a, &b, 1) != nullptr;
    }
    int Load(UninstDir* folder, uint32_t index, bool* keep)
    {
        const int code = UninstDir_Load(folder, index, section, dataFile, basePath);
        *keep = folder->exists != 0;
        return code;
    }
    void Merge(UninstDir* earlier, const UninstDir& later) const
    {
        UninstDir_MergeDuplicate(earlier, &later);
    }
    bool StopsOnCancel() const { return true; }
};

// ---------------------------------------------------------------------------------
// What a removal must leave: the guard's folders, and the folders that hold an entry of
// a package that stays

// The last backslash of path that has something after it, or null.
char* FindLastSeparator(char* path)
{
    char* last = nullptr;
    for (char* p = path; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\' && p[1] != '\0')
            last = p;
    }
    return last;
}

// The folders that hold an entry which must stay.  Compared by identity, since the
// entry and the folder may be spelled differently (short names, another drive letter).
struct KeptFolders {
    UninstIdentitySet holders;
    // The folder whose holders were added last: the files of one folder follow each
    // other, and its holders need to be looked up once.
    char lastFolder[DM_MAX_PATH];
    bool whole;
};

// Adds the identity of path (when it is a folder entry) or of its folder, and of every
// folder above, up to the drive's root.  Folders that no longer exist are passed over.
bool AddHoldersOf(KeptFolders* kept, const char* path, bool isFolder)
{
    char folder[DM_MAX_PATH];
    DmText_Copy(folder, path, sizeof folder);
    if (!isFolder) {
        char* separator = FindLastSeparator(folder);
        if (!separator)
            return true;
        *separator = '\0';
        if (DmText_CompareNoCase(folder, kept->lastFolder) == 0)
            return true;
        DmText_Copy(kept->lastFolder, folder, sizeof kept->lastFolder);
    }
    for (;;) {
        FolderIdentity identity;
        if (GetFolderIdentity(folder, &identity) &&
            !UninstIdentitySet_Add(&kept->holders, &identity))
            return false;
        char* separator = FindLastSeparator(folder);
        if (!separator)
            return true;
        // "C:\x" goes on to "C:\", whose backslash is part of the root.
        if (separator > folder && separator[-1] == ':')
            separator[1] = '\0';
        else
            *separator = '\0';
    }
}

bool AddKeptFoldersOf(KeptFolders* kept, const UninstPkg* package)
{
    for (uint32_t i = 0; i < package->folderCount; ++i) {
        const UninstDir& folder = package->folders[i];
        if ((folder.shared || !package->remove) && !AddHoldersOf(kept, folder.path, true))
            return false;
    }
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (!AddKeptFoldersOf(kept, &package->children[i]))
            return false;
    }
    return true;
}

bool AddKeptFiles(KeptFolders* kept, const UninstKeepSet* files)
{
    for (uint32_t i = 0; files && i < files->count; ++i) {
        if (!AddHoldersOf(kept, files->paths[i], false))
            return false;
    }
    return true;
}

// Nothing is known to stay without a removal under way, so nothing is emptied then.
void GatherKeptFolders(KeptFolders* kept, const UninstRemoval* removal)
{
    memset(kept, 0, sizeof *kept);
    kept->whole = removal && AddKeptFiles(kept, removal->kept) &&
        (!removal->root || AddKeptFoldersOf(kept, removal->root));
}

}  // namespace

// What one removal walk gathers for the folders of all its packages.
struct UninstFolderWalk {
    // Gathered at the first folder that would be emptied, since most removals have none.
    bool keptGathered;
    KeptFolders kept;
    // The guard's folders, gathered once for every folder of the walk and every tree it
    // removes.
    ProtectedFolderSet* guard;
    // The Windows folder and the program folder (when it is none of the system's), known
    // at the first folder that is to go whole: what such a folder may lie in.
    bool placesKnown;
    FolderIdentity places[2];
    int placeCount;
    // Which places hold the folder that held the last folder asked about: the folders
    // of one package mostly share their parent, and each folder of the climb to the
    // root costs an identity query.
    char lastParent[DM_MAX_PATH];
    unsigned lastParentPlaces;
    // The files of the packages being removed, gathered at the first folder outside the
    // program folder that is to go whole: what such a folder may hold.
    bool removedGathered;
    bool removedWhole;
    UninstKeepSet removed;
};

namespace {

void FreeFolderWalk(UninstFolderWalk* walk)
{
    UninstIdentitySet_Free(&walk->kept.holders);
    ProtectedFolderSet_Free(&walk->guard);
    UninstKeepSet_Free(&walk->removed);
    memset(walk, 0, sizeof *walk);
}

struct FolderRemoval {
    const UninstRemoval* removal;
    const char* programFolder;
    unsigned guardFlags;
    UninstFolderWalk* walk;  // the walk's, or one of this call alone
};

// Outside a walk (walk null), or when the walk's record cannot be had, local serves this
// call alone.
FolderRemoval StartFolderRemoval(UninstRemoval* walk, UninstFolderWalk* local)
{
    memset(local, 0, sizeof *local);
    FolderRemoval removal = {};
    removal.removal = walk;
    // An empty program folder makes the guard refuse every folder.
    removal.programFolder = walk ? walk->programFolder : Uninstall_GetProgramFolder();
    if (!removal.programFolder)
        removal.programFolder = "";
    removal.guardFlags = walk && walk->completeUninstall ? DM_GUARD_ALLOW_PROGRAM_FOLDER : 0;
    if (walk && !walk->folderWalk)
        walk->folderWalk = static_cast<UninstFolderWalk*>(calloc(1, sizeof(UninstFolderWalk)));
    removal.walk = walk && walk->folderWalk ? walk->folderWalk : local;
    return removal;
}

void EndFolderRemoval(FolderRemoval* removal, UninstFolderWalk* local)
{
    if (removal->walk == local)
        FreeFolderWalk(local);
}

const ProtectedFolderSet* Guard(const FolderRemoval& removal)
{
    UninstFolderWalk* walk = removal.walk;
    if (!walk->guard)
        walk->guard = ProtectedFolderSet_Create(removal.programFolder, removal.guardFlags);
    return walk->guard;
}

bool HoldsKeptEntry(const FolderRemoval& removal, const FolderIdentity& folder)
{
    UninstFolderWalk* walk = removal.walk;
    if (!walk->keptGathered) {
        GatherKeptFolders(&walk->kept, removal.removal);
        walk->keptGathered = true;
    }
    // Without the whole picture nothing may be emptied.
    return !walk->kept.whole || UninstIdentitySet_Holds(&walk->kept.holders, &folder);
}

// ---------------------------------------------------------------------------------
// Ownership: whether what a folder holds is the installation's

enum { PLACE_WINDOWS = 1, PLACE_PROGRAM_FOLDER = 2 };

// The folder that holds path as its absolute spelling names it; false when that is a
// drive or share root (or the path has a device prefix), whose own climb is short.
bool GetParentBelowRoot(const char* path, char* parent)
{
    const DWORD length = GetFullPathNameA(path, DM_MAX_PATH, parent, nullptr);
    if (length == 0 || length >= DM_MAX_PATH || parent[0] == '\\')
        return false;
    RemoveTrailingBackslash(parent);
    const char* rest = GetDriveFromPath(parent, nullptr);
    char* cut = nullptr;
    for (char* p = parent; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\')
            cut = p;
    }
    if (rest == parent || !cut || cut <= rest)
        return false;
    *cut = '\0';
    return true;
}

// Which of the Windows folder's tree and the program folder's path lies in.  The suite
// keeps caches and generated files in its program folder, so what lies there is its
// own, unless the program folder is itself one of the system's folders.  Without the
// Windows folder known, every folder counts as lying in it.
unsigned PlacesOf(const FolderRemoval& removal, const char* path, const FolderIdentity& identity)
{
    UninstFolderWalk* walk = removal.walk;
    const ProtectedFolderSet* guard = Guard(removal);
    if (!walk->placesKnown) {
        walk->placesKnown = true;
        walk->placeCount = 0;
        if (!guard || !GetFolderIdentity(guard->windowsDir, &walk->places[0]))
            return PLACE_WINDOWS;
        walk->placeCount = 1;
        if (removal.programFolder[0] != '\0' &&
            !ProtectedFolderSet_HoldsSystemFolder(guard, removal.programFolder) &&
            GetFolderIdentity(removal.programFolder, &walk->places[1]))
            walk->placeCount = 2;
    }
    if (walk->placeCount == 0)
        return PLACE_WINDOWS;
    char parent[DM_MAX_PATH];
    if (!GetParentBelowRoot(path, parent))
        return FindFoldersEnclosing(path, &identity, walk->places, walk->placeCount);
    if (walk->lastParent[0] == '\0' || lstrcmpiA(parent, walk->lastParent) != 0) {
        walk->lastParentPlaces = FindEnclosingFolders(parent, walk->places, walk->placeCount);
        lstrcpynA(walk->lastParent, parent, DM_MAX_PATH);
    }
    unsigned places = walk->lastParentPlaces;
    for (int i = 0; i < walk->placeCount; ++i) {
        if (FolderIdentity_IsSame(&identity, &walk->places[i]))
            places |= 1u << i;
    }
    return places;
}

const UninstKeepSet* RemovedFiles(const FolderRemoval& removal)
{
    UninstFolderWalk* walk = removal.walk;
    if (!walk->removedGathered) {
        walk->removedGathered = true;
        walk->removedWhole = removal.removal && removal.removal->root &&
            UninstKeepSet_BuildRemoved(&walk->removed, removal.removal->root);
    }
    return walk->removedWhole ? &walk->removed : nullptr;
}

struct Ownership {
    const UninstKeepSet* removed;
    bool shortcutsCount;  // a shortcut to a removed file counts as the installation's
    uint32_t strangers;   // entries found that are not the installation's
};

bool IsShortcutToRemovedFile(const Ownership& ownership, const char* path)
{
    char target[DM_MAX_PATH];
    const char* extension = strrchr(path, '.');
    return ownership.shortcutsCount && extension && lstrcmpiA(extension, ".lnk") == 0 &&
        ResolveShortcut(nullptr, path, target, sizeof target) &&
        UninstKeepSet_Contains(ownership.removed, target);
}

// Counts what folder holds that is not the installation's: a file no package being
// removed lists (by the folder's spelling or its short name), a linked folder, an entry
// whose path would be cut.  Sub-folders are looked into the same way.
void CountStrangers(Ownership* ownership, const char* folder)
{
    char pattern[DM_MAX_PATH];
    if (lstrlenA(folder) + 4 >= DM_MAX_PATH) {
        ++ownership->strangers;
        return;
    }
    BuildPathFromDirAndFname(folder, "*.*", pattern, sizeof pattern);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (lstrcmpA(found.cFileName, ".") == 0 || lstrcmpA(found.cFileName, "..") == 0)
            continue;
        char path[DM_MAX_PATH];
        char alternate[DM_MAX_PATH] = "";
        if (lstrlenA(folder) + 1 + lstrlenA(found.cFileName) >= DM_MAX_PATH) {
            ++ownership->strangers;
            continue;
        }
        BuildPathFromDirAndFname(folder, found.cFileName, path, sizeof path);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            ++ownership->strangers;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CountStrangers(ownership, path);
        } else {
            if (found.cAlternateFileName[0] != '\0')
                BuildPathFromDirAndFname(folder, found.cAlternateFileName, alternate,
                                         sizeof alternate);
            const bool listed = UninstKeepSet_Contains(ownership->removed, path) ||
                (alternate[0] != '\0' && UninstKeepSet_Contains(ownership->removed, alternate));
            if (!listed && !IsShortcutToRemovedFile(*ownership, path))
                ++ownership->strangers;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Removes the empty folders below folder, deepest first, and folder itself when it is
// then empty; files and linked folders are never touched.
void RemoveEmptyFoldersOfTree(const char* folder)
{
    char pattern[DM_MAX_PATH];
    if (lstrlenA(folder) + 4 < DM_MAX_PATH) {
        BuildPathFromDirAndFname(folder, "*.*", pattern, sizeof pattern);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (found.cFileName[0] == '.' ||
                    !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                    (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                    lstrlenA(folder) + 1 + lstrlenA(found.cFileName) >= DM_MAX_PATH)
                    continue;
                char child[DM_MAX_PATH];
                BuildPathFromDirAndFname(folder, found.cFileName, child, sizeof child);
                RemoveEmptyFoldersOfTree(child);
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    RemoveDirectoryA(folder);
}

// Whether a folder that is to go with all it holds may go whole: the guard lets it,
// nothing in it belongs to a package that stays, it is not in the Windows folder's
// tree, and it lies in the program folder or holds nothing but the installation's.
// The folder's identity, opened once for the guard's answer, serves the rest of the
// decision and the removal.
int DecideWhole(const FolderRemoval& removal, const char* path, bool shortcutsCount,
                uint32_t* strangers, FolderIdentity* identity)
{
    *strangers = 0;
    if (ProtectedFolderSet_HoldsFolder(Guard(removal), path, identity))
        return UNINST_DIR_KEPT_PROTECTED;
    if (HoldsKeptEntry(removal, *identity))
        return UNINST_DIR_KEPT_WHOLE;
    const unsigned places = PlacesOf(removal, path, *identity);
    if (places & PLACE_WINDOWS)
        return UNINST_DIR_KEPT_IN_WINDOWS;
    if (places & PLACE_PROGRAM_FOLDER)
        return UNINST_DIR_REMOVE_TREE;
    Ownership ownership = {RemovedFiles(removal), shortcutsCount, 0};
    if (!ownership.removed)
        return UNINST_DIR_KEPT_WHOLE;
    CountStrangers(&ownership, path);
    *strangers = ownership.strangers;
    return ownership.strangers == 0 ? UNINST_DIR_REMOVE_TREE : UNINST_DIR_KEPT_NOT_OWNED;
}

// A shared folder stays.  A folder to be removed with its contents goes whole as
// DecideWhole says; every other folder goes only when it is empty, dot-files included.
int ActionOf(const FolderRemoval& removal, const UninstDir* folder, uint32_t* strangers,
             FolderIdentity* identity)
{
    *strangers = 0;
    if (folder->shared)
        return UNINST_DIR_KEPT_SHARED;
    if (!IsDir(folder->path))
        return UNINST_DIR_LEFT_ALONE;
    if (folder->removeAlways)
        return DecideWhole(removal, folder->path, false, strangers, identity);
    if (ProtectedFolderSet_Holds(Guard(removal), folder->path))
        return UNINST_DIR_KEPT_PROTECTED;
    return UNINST_DIR_REMOVE_IF_EMPTY;
}

// identity is the folder's as DecideWhole found it, for a folder that goes whole.
void CarryOut(const FolderRemoval& removal, const char* path, int action,
              const FolderIdentity& identity)
{
    switch (action) {
    case UNINST_DIR_REMOVE_TREE:
        RemoveClearedTree(path, &identity, Guard(removal));
        break;
    case UNINST_DIR_KEPT_NOT_OWNED:
        RemoveEmptyFoldersOfTree(path);
        break;
    case UNINST_DIR_REMOVE_IF_EMPTY:
    case UNINST_DIR_KEPT_WHOLE:
    case UNINST_DIR_KEPT_IN_WINDOWS:
        RemoveDirectoryA(path);
        break;
    default:
        break;
    }
}

}  // namespace

int UninstDir_LoadAll(UninstDir** folders, uint32_t* folderCount, const char* section,
                      const char* dataFile)
{
    uint32_t entryCount = UninstData_ReadCount(dataFile, section, "FolderCount");
    if (entryCount == 0)
        return UNINST_OK;
    FolderEntries entries = {section, dataFile, ""};
    UninstPkg_GetBasePath(entries.basePath, sizeof entries.basePath);
    int code = UninstEntries_Load(folders, folderCount, entryCount, entries);
    if (code != UNINST_OK)
        UninstDir_FreeList(folders, folderCount);
    return code;
}

void UninstDir_RemoveFoldersIn(UninstRemoval* walk, UninstDir* folders, uint32_t folderCount)
{
    UninstFolderWalk local;
    FolderRemoval removal = StartFolderRemoval(walk, &local);
    for (uint32_t i = 0; i < folderCount; ++i) {
        uint32_t strangers = 0;
        FolderIdentity identity = {};
        const int action = ActionOf(removal, &folders[i], &strangers, &identity);
        CarryOut(removal, folders[i].path, action, identity);
    }
    EndFolderRemoval(&removal, &local);
}

void UninstDir_RemoveFolders(UninstDir* folders, uint32_t folderCount)
{
    UninstDir_RemoveFoldersIn(nullptr, folders, folderCount);
}

int UninstDir_GetAction(UninstRemoval* walk, const UninstDir* folder, uint32_t* strangers)
{
    UninstFolderWalk local;
    FolderRemoval removal = StartFolderRemoval(walk, &local);
    uint32_t count = 0;
    FolderIdentity identity = {};
    const int action = ActionOf(removal, folder, &count, &identity);
    EndFolderRemoval(&removal, &local);
    if (strangers)
        *strangers = count;
    return action;
}

int UninstDir_GetStartMenuAction(UninstRemoval* walk, const char* folder, uint32_t* strangers)
{
    UninstFolderWalk local;
    FolderRemoval removal = StartFolderRemoval(walk, &local);
    uint32_t count = 0;
    FolderIdentity identity = {};
    const int action = IsDir(folder) ? DecideWhole(removal, folder, true, &count, &identity)
                                     : UNINST_DIR_LEFT_ALONE;
    EndFolderRemoval(&removal, &local);
    if (strangers)
        *strangers = count;
    return action;
}

void UninstDir_RemoveStartMenuFolder(UninstRemoval* walk, const char* folder)
{
    UninstFolderWalk local;
    FolderRemoval removal = StartFolderRemoval(walk, &local);
    uint32_t strangers = 0;
    FolderIdentity identity = {};
    if (IsDir(folder)) {
        const int action = DecideWhole(removal, folder, true, &strangers, &identity);
        CarryOut(removal, folder, action, identity);
    }
    EndFolderRemoval(&removal, &local);
}

void UninstDir_EndWalk(UninstRemoval* removal)
{
    if (!removal->folderWalk)
        return;
    FreeFolderWalk(removal->folderWalk);
    free(removal->folderWalk);
    removal->folderWalk = nullptr;
}
