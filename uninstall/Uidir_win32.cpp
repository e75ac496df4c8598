// The folders a package created: loaded from the data file when they still exist, and
// removed after the package's files are gone.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "package.h"
#include "uninstall.h"

namespace {

// ---------------------------------------------------------------------------------
// Loading

enum { FOLDER_LINE_SIZE = 272 };

// Grows the array geometrically as entries are kept: the count in the data file bounds
// the loop, never the memory.
bool MakeRoom(UninstDir** folders, uint32_t used, uint32_t* capacity)
{
    if (used < *capacity)
        return true;
    uint32_t wanted = *capacity < 8 ? 16 : *capacity * 2;
    if (wanted <= *capacity || wanted > SIZE_MAX / sizeof(UninstDir))
        return false;
    UninstDir* grown = static_cast<UninstDir*>(realloc(*folders, wanted * sizeof(UninstDir)));
    if (!grown)
        return false;
    memset(grown + *capacity, 0, (wanted - *capacity) * sizeof(UninstDir));
    *folders = grown;
    *capacity = wanted;
    return true;
}

uint32_t HashOfFolder(const UninstDir* folder)
{
    return DupIndex_HashText(DupIndex_HashSeed(), folder->path);
}

// The record of an earlier load with the same path, or null.
UninstDir* FindEarlier(UninstDir* folders, const DupIndex* earlier, const UninstDir* folder)
{
    uint32_t hash = HashOfFolder(folder);
    uint32_t cursor = 0;
    for (uint32_t i = DupIndex_Next(earlier, hash, &cursor); i != DUP_INDEX_NONE;
         i = DupIndex_Next(earlier, hash, &cursor)) {
        if (DmText_CompareNoCase(folders[i].path, folder->path) == 0)
            return &folders[i];
    }
    return nullptr;
}

bool IndexEarlier(const UninstDir* folders, uint32_t count, DupIndex* index)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (!DupIndex_Add(index, HashOfFolder(&folders[i]), i))
            return false;
    }
    return true;
}

// Entry index + 1 of section into folder.  exists stays 0 for a folder that is not
// there, and for one whose line or path does not fit: a cut path names another folder.
int UninstDir_Load(UninstDir* folder, uint32_t index, const char* section,
                   const char* dataFile, const char* basePath)
{
    char key[24];
    snprintf(key, sizeof key, "Folder%u", index + 1);
    char line[FOLDER_LINE_SIZE];
    int length = UninstData_ReadString(dataFile, section, key, line, sizeof line);
    int parsed = length == 0 ? FOLDER_ENTRY_MALFORMED : UninstDir_ParseEntry(line, folder);
    if (parsed == FOLDER_ENTRY_MALFORMED) {
        ErrMsg(ProgDlg_GetHandle(), UNINST_ERR_FOLDER_ENTRY, index, section);
        return UNINST_ALREADY_REPORTED;
    }
    if (length >= FOLDER_LINE_SIZE || parsed == FOLDER_ENTRY_TOO_LONG ||
        !Uninstall_InsertTrueBasePath(basePath, folder->path, sizeof folder->path))
        return UNINST_OK;
    folder->exists = IsDir(folder->path) ? 1 : 0;
    return UNINST_OK;
}

int LoadEntries(UninstDir** folders, uint32_t* folderCount, uint32_t entryCount,
                const char* section, const char* dataFile)
{
    char basePath[DM_MAX_PATH];
    GetSourcePath(nullptr, basePath, sizeof basePath);
    const uint32_t present = *folderCount;
    DupIndex earlier = {};
    if (!IndexEarlier(*folders, present, &earlier)) {
        DupIndex_Free(&earlier);
        return UNINST_ERR_NO_MEMORY;
    }
    uint32_t used = present;
    uint32_t capacity = present;
    int code = UNINST_OK;
    for (uint32_t index = 0; index < entryCount && code == UNINST_OK; ++index) {
        UninstDir folder;
        code = UninstDir_Load(&folder, index, section, dataFile, basePath);
        if (code != UNINST_OK)
            break;
        if (folder.exists) {
            UninstDir* existing = FindEarlier(*folders, &earlier, &folder);
            if (existing) {
                UninstDir_MergeDuplicate(existing, &folder);
            } else if (!MakeRoom(folders, used, &capacity)) {
                code = UNINST_ERR_NO_MEMORY;
                break;
            } else {
                (*folders)[used++] = folder;
            }
        }
        if (Uninstall_HasUserCancelled())
            code = UNINST_USER_CANCELLED;
    }
    DupIndex_Free(&earlier);
    *folderCount = used;
    return code;
}

// ---------------------------------------------------------------------------------
// What a removal must leave: the guard's folders, and the folders that hold an entry of
// a package that stays

struct IdentitySet {
    FolderIdentity* items;
    uint32_t count;
    uint32_t capacity;
    DupIndex index;
};

uint32_t HashOfIdentity(const FolderIdentity& identity)
{
    const uint32_t parts[] = {identity.volumeSerial, identity.indexHigh, identity.indexLow};
    uint32_t hash = DupIndex_HashSeed();
    for (uint32_t part : parts)
        hash = (hash ^ part) * 16777619u;
    return hash;
}

bool IdentitySet_Holds(const IdentitySet& set, const FolderIdentity& identity)
{
    uint32_t hash = HashOfIdentity(identity);
    uint32_t cursor = 0;
    for (uint32_t i = DupIndex_Next(&set.index, hash, &cursor); i != DUP_INDEX_NONE;
         i = DupIndex_Next(&set.index, hash, &cursor)) {
        if (FolderIdentity_IsSame(&set.items[i], &identity))
            return true;
    }
    return false;
}

bool IdentitySet_Add(IdentitySet* set, const FolderIdentity& identity)
{
    if (IdentitySet_Holds(*set, identity))
        return true;
    if (set->count == set->capacity) {
        uint32_t wanted = set->capacity ? set->capacity * 2 : 64;
        if (wanted <= set->capacity || wanted > SIZE_MAX / sizeof(FolderIdentity))
            return false;
        FolderIdentity* grown =
            static_cast<FolderIdentity*>(realloc(set->items, wanted * sizeof(FolderIdentity)));
        if (!grown)
            return false;
        set->items = grown;
        set->capacity = wanted;
    }
    if (!DupIndex_Add(&set->index, HashOfIdentity(identity), set->count))
        return false;
    set->items[set->count++] = identity;
    return true;
}

void IdentitySet_Free(IdentitySet* set)
{
    free(set->items);
    DupIndex_Free(&set->index);
    memset(set, 0, sizeof *set);
}

struct FolderRemoval {
    const UninstPkg* root;
    char programFolder[DM_MAX_PATH];
    bool isComplete;
    ProtectedFolderSet* guard;
    bool keptKnown;  // kept has been gathered (whole, or refusing everything)
    bool keptWhole;
    IdentitySet kept;
    // The folder whose ancestors were added last: the files of one folder follow each
    // other, and their ancestors need to be looked up once.
    char lastFolder[DM_MAX_PATH];
};

FolderRemoval g_removal;

unsigned GuardFlags()
{
    return g_removal.isComplete ? DM_GUARD_ALLOW_PROGRAM_FOLDER : 0;
}

// An empty program folder makes the guard refuse every folder.
const char* ProgramFolder()
{
    return g_removal.root ? g_removal.programFolder : Uninstall_GetProgramFolder();
}

// Adds the identity of every folder that holds path (and of path itself when it is a
// folder entry), up to its drive's root.  Folders that no longer exist are passed over.
bool AddHoldersOf(const char* path, bool includeSelf)
{
    char folder[DM_MAX_PATH];
    DmText_Copy(folder, path, sizeof folder);
    if (!includeSelf) {
        char* lastBackslash = nullptr;
        for (char* p = folder; *p; p = DmText_Next(p)) {
            if (*p == '\\')
                lastBackslash = p;
        }
        if (!lastBackslash)
            return true;
        *lastBackslash = '\0';
        if (DmText_CompareNoCase(folder, g_removal.lastFolder) == 0)
            return true;
        DmText_Copy(g_removal.lastFolder, folder, sizeof g_removal.lastFolder);
    }
    for (;;) {
        FolderIdentity identity;
        if (GetFolderIdentity(folder, &identity) && !IdentitySet_Add(&g_removal.kept, identity))
            return false;
        char* lastBackslash = nullptr;
        for (char* p = folder; *p; p = DmText_Next(p)) {
            if (*p == '\\' && p[1] != '\0')
                lastBackslash = p;
        }
        if (!lastBackslash)
            return true;
        // "C:\x" goes on to "C:\", and "\\srv\shr\x" to "\\srv\shr".
        if (lastBackslash > folder && lastBackslash[-1] == ':')
            lastBackslash[1] = '\0';
        else
            *lastBackslash = '\0';
    }
}

bool AddKeptEntriesOf(const UninstPkg* package)
{
    for (uint32_t i = 0; i < package->folderCount; ++i) {
        const UninstDir& folder = package->folders[i];
        if ((folder.shared || !package->remove) && !AddHoldersOf(folder.path, true))
            return false;
    }
    for (uint32_t i = 0; !package->remove && i < package->fileCount; ++i) {
        if (!AddHoldersOf(package->files[i].path, false))
            return false;
    }
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (!AddKeptEntriesOf(&package->children[i]))
            return false;
    }
    return true;
}

// Gathered at the first folder that would be emptied, since most removals have none.
void GatherKeptEntries()
{
    if (g_removal.keptKnown)
        return;
    g_removal.keptKnown = true;
    g_removal.lastFolder[0] = '\0';
    g_removal.keptWhole = g_removal.root && AddKeptEntriesOf(g_removal.root);
}

bool HoldsKeptEntry(const char* path)
{
    GatherKeptEntries();
    FolderIdentity identity;
    // Without the whole picture nothing may be emptied.
    if (!g_removal.keptWhole || !GetFolderIdentity(path, &identity))
        return true;
    return IdentitySet_Holds(g_removal.kept, identity);
}

bool MayRemoveEmptyFolder(const char* path)
{
    if (!g_removal.guard)
        g_removal.guard = ProtectedFolderSet_Create(ProgramFolder(), GuardFlags());
    return !ProtectedFolderSet_Holds(g_removal.guard, path);
}

bool MayEmptyFolder(const char* path)
{
    return !HoldsKeptEntry(path) && !IsProtectedFolder(path, ProgramFolder(), GuardFlags());
}

void ForgetRemoval()
{
    ProtectedFolderSet_Free(&g_removal.guard);
    IdentitySet_Free(&g_removal.kept);
    memset(&g_removal, 0, sizeof g_removal);
}

// A shared folder stays.  A folder to be removed with its contents is emptied only when
// nothing in it is another package's and the guard lets it go; every other folder goes
// only when it is empty, dot-files included.
void UninstDir_Remove(const UninstDir* folder)
{
    if (folder->shared || !IsDir(folder->path))
        return;
    if (folder->removeAlways && MayEmptyFolder(folder->path)) {
        RemoveTree(folder->path);
        return;
    }
    if (MayRemoveEmptyFolder(folder->path))
        RemoveDirectoryA(folder->path);
}

}  // namespace

int UninstDir_LoadAll(UninstDir** folders, uint32_t* folderCount, const char* section,
                      const char* dataFile)
{
    uint32_t entryCount = UninstData_ReadCount(dataFile, section, "FolderCount");
    if (entryCount == 0)
        return UNINST_OK;
    int code = LoadEntries(folders, folderCount, entryCount, section, dataFile);
    if (code != UNINST_OK)
        UninstDir_FreeList(folders, folderCount);
    return code;
}

void UninstDir_SetRemovalTree(const UninstPkg* root, const char* programFolder)
{
    ForgetRemoval();
    if (!root)
        return;
    g_removal.root = root;
    g_removal.isComplete = root->remove != 0;
    // A cut name would be another folder; without the name nothing is emptied.
    if (programFolder && strlen(programFolder) < sizeof g_removal.programFolder)
        lstrcpyA(g_removal.programFolder, programFolder);
}

void UninstDir_RemoveFolders(UninstDir* folders, uint32_t folderCount)
{
    for (uint32_t i = 0; i < folderCount; ++i)
        UninstDir_Remove(&folders[i]);
}
