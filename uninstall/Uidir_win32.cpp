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
// there, and for one whose line or path does not fit: a cut path names another folder.
int UninstDir_Load(UninstDir* folder, uint32_t index, const char* section, const char* dataFile,
                   const char* basePath)
{
    memset(folder, 0, sizeof *folder);
    char line[FOLDER_LINE_SIZE];
    const int length = UninstData_ReadEntry(dataFile, section, "Folder", index, line, sizeof line);
    if (length >= FOLDER_LINE_SIZE)
        return UNINST_OK;
    const int parsed = length == 0 ? FOLDER_ENTRY_MALFORMED : UninstDir_ParseEntry(line, folder);
    if (parsed == FOLDER_ENTRY_MALFORMED) {
        ErrMsg(ProgDlg_GetHandle(), UNINST_ERR_FOLDER_ENTRY, index, section);
        return UNINST_ALREADY_REPORTED;
    }
    if (parsed == FOLDER_ENTRY_TOO_LONG ||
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
    // The guard's folders for removing empty folders, gathered at the first one.
    ProtectedFolderSet* emptyFolderGuard;
};

namespace {

void FreeFolderWalk(UninstFolderWalk* walk)
{
    UninstIdentitySet_Free(&walk->kept.holders);
    ProtectedFolderSet_Free(&walk->emptyFolderGuard);
    memset(walk, 0, sizeof *walk);
}

struct FolderRemoval {
    const UninstRemoval* removal;
    const char* programFolder;
    unsigned guardFlags;
    UninstFolderWalk* walk;  // the walk's, or one of this call alone
};

// Outside a walk, or when the walk's record cannot be had, local serves this call alone.
FolderRemoval StartFolderRemoval(UninstFolderWalk* local)
{
    memset(local, 0, sizeof *local);
    FolderRemoval removal = {};
    UninstRemoval* walk = UninstPkg_CurrentRemoval();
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

bool MayRemoveEmptyFolder(const FolderRemoval& removal, const char* path)
{
    UninstFolderWalk* walk = removal.walk;
    if (!walk->emptyFolderGuard)
        walk->emptyFolderGuard =
            ProtectedFolderSet_Create(removal.programFolder, removal.guardFlags);
    return !ProtectedFolderSet_Holds(walk->emptyFolderGuard, path);
}

bool HoldsKeptEntry(const FolderRemoval& removal, const char* path)
{
    UninstFolderWalk* walk = removal.walk;
    if (!walk->keptGathered) {
        GatherKeptFolders(&walk->kept, removal.removal);
        walk->keptGathered = true;
    }
    FolderIdentity identity;
    // Without the whole picture nothing may be emptied.
    if (!walk->kept.whole || !GetFolderIdentity(path, &identity))
        return true;
    return UninstIdentitySet_Holds(&walk->kept.holders, &identity);
}

bool MayEmptyFolder(const FolderRemoval& removal, const char* path)
{
    return !HoldsKeptEntry(removal, path) &&
        !IsProtectedFolder(path, removal.programFolder, removal.guardFlags);
}

// A shared folder stays.  A folder to be removed with its contents is emptied only when
// nothing in it is another package's and the guard lets it go; every other folder goes
// only when it is empty, dot-files included.
int ActionOf(const FolderRemoval& removal, const UninstDir* folder)
{
    if (folder->shared)
        return UNINST_DIR_KEPT_SHARED;
    if (!IsDir(folder->path))
        return UNINST_DIR_LEFT_ALONE;
    if (folder->removeAlways && MayEmptyFolder(removal, folder->path))
        return UNINST_DIR_REMOVE_TREE;
    if (!MayRemoveEmptyFolder(removal, folder->path))
        return UNINST_DIR_KEPT_PROTECTED;
    return folder->removeAlways ? UNINST_DIR_KEPT_WHOLE : UNINST_DIR_REMOVE_IF_EMPTY;
}

void UninstDir_Remove(const FolderRemoval& removal, const UninstDir* folder)
{
    switch (ActionOf(removal, folder)) {
    case UNINST_DIR_REMOVE_TREE:
        RemoveTree(folder->path);
        break;
    case UNINST_DIR_REMOVE_IF_EMPTY:
    case UNINST_DIR_KEPT_WHOLE:
        RemoveDirectoryA(folder->path);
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

void UninstDir_RemoveFolders(UninstDir* folders, uint32_t folderCount)
{
    UninstFolderWalk local;
    FolderRemoval removal = StartFolderRemoval(&local);
    for (uint32_t i = 0; i < folderCount; ++i)
        UninstDir_Remove(removal, &folders[i]);
    EndFolderRemoval(&removal, &local);
}

int UninstDir_GetAction(const UninstDir* folder)
{
    UninstFolderWalk local;
    FolderRemoval removal = StartFolderRemoval(&local);
    const int action = ActionOf(removal, folder);
    EndFolderRemoval(&removal, &local);
    return action;
}

void UninstDir_EndWalk(UninstRemoval* removal)
{
    if (!removal->folderWalk)
        return;
    FreeFolderWalk(removal->folderWalk);
    free(removal->folderWalk);
    removal->folderWalk = nullptr;
}
