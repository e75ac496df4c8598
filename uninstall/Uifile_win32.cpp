// The files of a package on the machine: loading the entries of a section (keeping the
// files that are there), and removing one file with its shortcuts, now or at the next
// restart.
#include <windows.h>

#include <shlobj.h>
#include <string.h>

#include "Shortcutmap_win32.h"
#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

const int kFileLineSize = 2002;  // 2001 characters

struct FileRemoval {
    int depth;
    char startMenuFolder[DM_MAX_PATH];
    bool hasStartMenuFolder;
    UninstShortcutMap shortcuts;
};
FileRemoval g_removal;

void DeleteShortcuts(const char* startMenuFolder, const char* target)
{
    const bool sameFolder = g_removal.depth > 0 && g_removal.hasStartMenuFolder &&
        lstrcmpiA(g_removal.startMenuFolder, startMenuFolder) == 0;
    if (!sameFolder) {
        DeleteShortcutsToFile(startMenuFolder, target);
        return;
    }
    if (!g_removal.shortcuts.built)
        UninstShortcutMap_Build(&g_removal.shortcuts, g_removal.startMenuFolder);
    UninstShortcutMap_DeleteShortcutsTo(&g_removal.shortcuts, target);
}

// ---------------------------------------------------------------------------------
// Deleting

// A read-only file is deleted too: its protection only kept it from being changed by
// accident.  A file that cannot be deleted stays, quietly.
bool DeleteNow(const char* path)
{
    if (DeleteFileA(path))
        return true;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        return DeleteFileA(path) != FALSE;
    }
    return false;
}

}  // namespace

// What is known of the files of packages that stay, gathered at the first file a walk
// removes while something stays: their identities, and the hashes of the names their
// last component goes by (as listed, long and short), which tell the files that may be
// one of them from the many that cannot, without opening each.
struct UninstKeptFiles {
    bool whole;  // every kept file there was identified
    UninstIdentitySet identities;
    UninstHashIndex names;  // hashes only; a false match costs one identity check
};

namespace {

// The hash of path's last component as the file system matches it: without regard to
// case, and without the trailing dots and blanks that it drops.
uint32_t HashOfLastComponent(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    }
    char bare[DM_MAX_PATH];
    DmText_Copy(bare, name, sizeof bare);
    size_t length = strlen(bare);
    while (length > 0 && (bare[length - 1] == '.' || bare[length - 1] == ' '))
        bare[--length] = '\0';
    return UninstText_HashNoCase(bare, 0);
}

bool AddKeptFile(UninstKeptFiles* kept, const char* path)
{
    FolderIdentity identity;
    // A kept file that is not there cannot be reached by another name either.
    if (!GetFileIdentity(path, &identity))
        return true;
    UninstHashIndex_Add(&kept->names, HashOfLastComponent(path), 0);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search != INVALID_HANDLE_VALUE) {
        UninstHashIndex_Add(&kept->names, HashOfLastComponent(found.cFileName), 0);
        if (found.cAlternateFileName[0] != '\0')
            UninstHashIndex_Add(&kept->names, HashOfLastComponent(found.cAlternateFileName), 0);
        FindClose(search);
    }
    return UninstIdentitySet_Add(&kept->identities, &identity) != 0;
}

UninstKeptFiles* GatherKeptFiles(const UninstKeepSet* set)
{
    UninstKeptFiles* kept = static_cast<UninstKeptFiles*>(calloc(1, sizeof(UninstKeptFiles)));
    if (!kept)
        return nullptr;
    // Three names a file at most.
    kept->whole =
        set->count <= UINT32_MAX / 3 && UninstHashIndex_Init(&kept->names, set->count * 3);
    for (uint32_t i = 0; i < set->count && kept->whole; ++i)
        kept->whole = AddKeptFile(kept, set->paths[i]);
    return kept;
}

bool MayBeKeptFile(const UninstKeptFiles* kept, const char* path)
{
    uint32_t cursor = 0;
    return UninstHashIndex_Next(&kept->names, HashOfLastComponent(path), &cursor) != UINT32_MAX;
}

// The same file may be listed under its short name by one package and its long name by
// another, or reached through another drive letter or a folder's short name: after the
// spelling, a file that goes by one of the kept files' names is compared by identity.
bool IsKeptByAnotherPackage(const char* path)
{
    UninstRemoval* removal = UninstPkg_CurrentRemoval();
    if (!removal || !removal->kept || removal->kept->count == 0)
        return false;
    if (UninstKeepSet_Contains(removal->kept, path))
        return true;
    if (!removal->keptFiles)
        removal->keptFiles = GatherKeptFiles(removal->kept);
    const UninstKeptFiles* kept = removal->keptFiles;
    // Without the whole picture of what stays, no file is known to be free to go.
    if (!kept || !kept->whole)
        return true;
    if (!MayBeKeptFile(kept, path))
        return false;
    FolderIdentity identity;
    if (!GetFileIdentity(path, &identity))
        return IsFile(path) != 0;  // there, but not known to be another file than the kept
    return UninstIdentitySet_Holds(&kept->identities, &identity) != 0;
}

void AdvanceProgress(uint32_t* progressCounter)
{
    if (!progressCounter)
        return;
    ++*progressCounter;
    UninstProgress_Set(*progressCounter);
}

bool IsPresentAlready(const UninstFile* files, const UninstHashIndex* index, const char* path)
{
    const uint32_t hash = UninstText_HashNoCase(path, 0);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(index, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(index, hash, &cursor)) {
        if (UninstFile_Find(&files[i], path, 1))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------
// Loading

// The entry's flags and path; *named is false when the entry names no file (its path
// was cut, or would be by its expansion), which is then taken as not present.
int ReadFileEntry(UninstFile* file, uint32_t index, const char* section, const char* basePath,
                  const char* dataFile, bool* named)
{
    char line[kFileLineSize];
    const int length = UninstData_ReadEntry(dataFile, section, "File", index, line, sizeof line);
    char deleteAtRestart[UNINST_FLAG_FIELD_SIZE];
    char deleteShortcuts[UNINST_FLAG_FIELD_SIZE];
    char pathField[kFileLineSize];
    char* const fields[] = {deleteAtRestart, deleteShortcuts, pathField};
    const int sizes[] = {sizeof deleteAtRestart, sizeof deleteShortcuts, sizeof pathField};
    // A cut line still names its file when the path's own comma came before the cut.
    const bool pathWasCut = length >= kFileLineSize && CountCharInString(line, ',') < 3;
    if (length == 0 || !ParseDelimitedString(line, ',', 3, fields, sizes)) {
        ErrMsg(ProgDlg_GetHandle(), UNINST_ERR_FILE_ENTRY, static_cast<int>(index), section);
        return UNINST_ALREADY_REPORTED;
    }
    file->deleteAtRestart = UninstEntry_IsYes(deleteAtRestart);
    file->deleteShortcuts = UninstEntry_IsYes(deleteShortcuts);
    *named = !pathWasCut && UninstEntry_CopyPath(file->path, pathField) &&
        Uninstall_InsertTrueBasePath(basePath, file->path, DM_MAX_PATH);
    return UNINST_OK;
}

void NoteWhetherPresent(UninstFile* file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    file->exists = GetFileAttributesExA(file->path, GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (file->exists)
        file->size = data.nFileSizeLow;
}

}  // namespace

int UninstFile_Load(UninstFile* file, uint32_t index, const char* section, const char* basePath,
                    const char* dataFile)
{
    bool named = false;
    const int code = ReadFileEntry(file, index, section, basePath, dataFile, &named);
    if (code != UNINST_OK)
        return code;
    if (named)
        NoteWhetherPresent(file);
    else
        file->exists = 0;
    return UNINST_OK;
}

int UninstFile_LoadAll(UninstFile** files, uint32_t* fileCount, const char* section,
                       const char* dataFile, uint32_t* progressCounter)
{
    char basePath[DM_MAX_PATH];
    UninstPkg_GetBasePath(basePath, sizeof basePath);
    const uint32_t present = *fileCount;
    const uint32_t entryCount = UninstData_ReadCount(dataFile, section, "FileCount");
    if (entryCount == 0)
        return UNINST_OK;

    UninstHashIndex presentIndex;
    // By path, to skip the duplicates of records present before this load.
    if (!UninstHashIndex_OfTexts(&presentIndex, *files, present, &UninstFile::path))
        return UNINST_ERR_NO_MEMORY;
    UninstProgress_Begin();
    uint32_t capacity = present;
    uint32_t kept = 0;
    int code = UNINST_OK;
    for (uint32_t index = 0; index < entryCount && code == UNINST_OK; ++index) {
        UninstFile file;
        memset(&file, 0, sizeof file);
        bool named = false;
        code = ReadFileEntry(&file, index, section, basePath, dataFile, &named);
        if (code != UNINST_OK)
            break;
        // A record present before this load is skipped without asking for the file.
        if (named && !IsPresentAlready(*files, &presentIndex, file.path))
            NoteWhetherPresent(&file);
        if (file.exists) {
            if (!UninstArray_Grow(files, &capacity, present + kept)) {
                code = UNINST_ERR_NO_MEMORY;
                break;
            }
            (*files)[present + kept++] = file;
        }
        if (progressCounter) {
            UninstProgress_Set(*progressCounter);
            ++*progressCounter;
        }
        if (Uninstall_HasUserCancelled())
            code = UNINST_USER_CANCELLED;
    }
    UninstProgress_End();
    UninstHashIndex_Free(&presentIndex);
    if (code == UNINST_OK)
        *fileCount = present + kept;
    return code;
}

// ---------------------------------------------------------------------------------
// Removing

void UninstFile_BeginRemoval(const char* startMenuFolder)
{
    if (g_removal.depth++ > 0)
        return;
    g_removal.hasStartMenuFolder =
        startMenuFolder && startMenuFolder[0] != '\0' && lstrlenA(startMenuFolder) < DM_MAX_PATH;
    lstrcpynA(g_removal.startMenuFolder, g_removal.hasStartMenuFolder ? startMenuFolder : "",
              DM_MAX_PATH);
    UninstShared_BeginRemoval();
    UninstProgress_Begin();
}

void UninstFile_EndWalk(UninstRemoval* removal)
{
    if (!removal->keptFiles)
        return;
    UninstIdentitySet_Free(&removal->keptFiles->identities);
    UninstHashIndex_Free(&removal->keptFiles->names);
    free(removal->keptFiles);
    removal->keptFiles = nullptr;
}

void UninstFile_EndRemoval(void)
{
    if (g_removal.depth == 0 || --g_removal.depth > 0)
        return;
    UninstProgress_End();
    UninstShortcutMap_Free(&g_removal.shortcuts);
    UninstShared_EndRemoval();
    memset(&g_removal, 0, sizeof g_removal);
}

namespace {

// Deletes the file now or schedules it for the restart, its shortcuts first; true when
// it went or will.
bool DeleteOneFile(const UninstFile* file, const char* startMenuFolder, uint32_t* restartNeeded)
{
    const char* path = file->path;
    if (startMenuFolder && startMenuFolder[0] != '\0' && file->deleteShortcuts)
        DeleteShortcuts(startMenuFolder, path);
    if (file->deleteAtRestart) {
        // The restart is needed only when the deletion was in fact left to it; a file
        // that cannot be scheduled goes now if it can.
        if (ReplaceFileOnReboot(nullptr, path)) {
            if (restartNeeded)
                *restartNeeded = 1;
            return true;
        }
    }
    return DeleteNow(path);
}

}  // namespace

int UninstFile_Remove(UninstFile* file, const char* startMenuFolder, uint32_t* restartNeeded,
                      uint32_t* progressCounter)
{
    const char* path = file->path;
    // A file that a package which stays also lists is still that package's.
    if (IsFile(path) && !IsKeptByAnotherPackage(path)) {
        UninstSharedFile shared;
        switch (UninstShared_Judge(path, &shared)) {
        case UNINST_SHARED_OTHERS_USE:
            UninstShared_GiveUpUse(&shared);
            break;
        case UNINST_SHARED_GIVEN_UP:
            break;
        default:
            if (DeleteOneFile(file, startMenuFolder, restartNeeded))
                UninstShared_FileWent(&shared);
            break;
        }
    }
    AdvanceProgress(progressCounter);
    return UNINST_OK;
}
