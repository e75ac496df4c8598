// The files of a package on the machine: loading the entries of a section (keeping the
// files that are there), and removing one file with its shortcuts, now or at the next
// restart.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <string.h>

#include "package.h"
#include "uninstall.h"

namespace {

const int kFileLineSize = 2002;  // 2001 characters
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// ---------------------------------------------------------------------------------
// The progress bar

struct ProgressGauge {
    int depth;
    HWND bar;
    uint32_t range;
    uint32_t width;
    uint32_t unit;  // pixels per step the bar draws: 1, or a whole block
    uint32_t lastSent;
    uint32_t lastSeen;
    DWORD sentAt;  // GetTickCount of the last position sent
    bool anySent;
    bool pending;
};
ProgressGauge g_gauge;

// What the bar draws for a position: the pixels filled, or for a bar of blocks the
// blocks begun (a block is drawn whole once the fill reaches into it).
uint32_t DrawnSteps(uint32_t position)
{
    if (g_gauge.range == 0)
        return 0;
    if (position > g_gauge.range)
        position = g_gauge.range;
    const uint32_t filled =
        static_cast<uint32_t>(static_cast<uint64_t>(position) * g_gauge.width / g_gauge.range);
    return (filled + g_gauge.unit - 1) / g_gauge.unit;
}

// Drawing a step takes the bar's thread about 10 ms where the display is remote, while a
// fast load moves the bar by a step every millisecond or two: steps closer than this are
// drawn together, so that the bar keeps up and the worker never waits for it.
const DWORD kStepIntervalMs = 50;

bool IsStepDue()
{
    return GetTickCount() - g_gauge.sentAt >= kStepIntervalMs;
}

void SendPosition(uint32_t position)
{
    ProgDlg_SetProgressPos(static_cast<int>(position));
    g_gauge.sentAt = GetTickCount();
    g_gauge.lastSent = position;
    g_gauge.anySent = true;
    g_gauge.pending = false;
}

// ---------------------------------------------------------------------------------
// Shortcuts of one removal: the four folders listed once, each shortcut resolved once,
// found by target.

struct Shortcut {
    char link[DM_MAX_PATH];
    char target[DM_MAX_PATH];
};

struct ShortcutMap {
    bool built;
    Shortcut* shortcuts;
    uint32_t count;
    uint32_t capacity;
    UninstHashIndex byTarget;
};

// ---------------------------------------------------------------------------------
// The platform's shared-file counts, read once per removal.

struct SharedCount {
    char name[DM_MAX_PATH];  // the value's own name
    DWORD count;
};

struct SharedCounts {
    bool read;
    SharedCount* counts;
    uint32_t count;
    uint32_t capacity;
    UninstHashIndex byPath;  // by the value's name and by its long form
};

struct FileRemoval {
    int depth;
    char startMenuFolder[DM_MAX_PATH];
    bool hasStartMenuFolder;
    ShortcutMap shortcuts;
    SharedCounts shared;
};
FileRemoval g_removal;

void AddShortcut(const char* link, const char* target, void* context)
{
    ShortcutMap* map = static_cast<ShortcutMap*>(context);
    if (!UninstArray_Grow(&map->shortcuts, &map->capacity, map->count))
        return;
    Shortcut* shortcut = &map->shortcuts[map->count++];
    DmText_Copy(shortcut->link, link, sizeof shortcut->link);
    DmText_Copy(shortcut->target, target, sizeof shortcut->target);
}

void BuildShortcutMap(ShortcutMap* map, const char* startMenuFolder)
{
    map->built = true;
    ForEachShortcutToCheck(startMenuFolder, AddShortcut, map);
    if (!UninstHashIndex_Init(&map->byTarget, map->count))
        return;
    for (uint32_t i = 0; i < map->count; ++i)
        UninstHashIndex_Add(&map->byTarget, UninstText_HashNoCase(map->shortcuts[i].target, 0), i);
}

void DeleteShortcutsFromMap(ShortcutMap* map, const char* target)
{
    const uint32_t hash = UninstText_HashNoCase(target, 0);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(&map->byTarget, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(&map->byTarget, hash, &cursor)) {
        Shortcut* shortcut = &map->shortcuts[i];
        if (shortcut->link[0] != '\0' && lstrcmpiA(shortcut->target, target) == 0) {
            DeleteFileA(shortcut->link);
            shortcut->link[0] = '\0';
        }
    }
}

void FreeShortcutMap(ShortcutMap* map)
{
    free(map->shortcuts);
    UninstHashIndex_Free(&map->byTarget);
    memset(map, 0, sizeof *map);
}

void DeleteShortcuts(const char* startMenuFolder, const char* target)
{
    const bool sameFolder = g_removal.depth > 0 && g_removal.hasStartMenuFolder &&
        lstrcmpiA(g_removal.startMenuFolder, startMenuFolder) == 0;
    if (!sameFolder) {
        DeleteShortcutsToFile(startMenuFolder, target);
        return;
    }
    if (!g_removal.shortcuts.built)
        BuildShortcutMap(&g_removal.shortcuts, g_removal.startMenuFolder);
    DeleteShortcutsFromMap(&g_removal.shortcuts, target);
}

// ---------------------------------------------------------------------------------
// Shared-file counts

void IndexSharedName(SharedCounts* shared, const char* name, uint32_t record)
{
    UninstHashIndex_Add(&shared->byPath, UninstText_HashNoCase(name, 0), record);
}

void ReadSharedCounts(SharedCounts* shared)
{
    shared->read = true;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        if (!UninstArray_Grow(&shared->counts, &shared->capacity, shared->count))
            break;
        SharedCount* entry = &shared->counts[shared->count];
        DWORD nameSize = DM_MAX_PATH;
        DWORD type = 0;
        DWORD value = 0;
        DWORD valueSize = sizeof value;
        LONG result = RegEnumValueA(key, i, entry->name, &nameSize, nullptr, &type,
                                    reinterpret_cast<BYTE*>(&value), &valueSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_DWORD || valueSize != sizeof value)
            continue;
        entry->count = value;
        ++shared->count;
    }
    RegCloseKey(key);
    if (!UninstHashIndex_Init(&shared->byPath, shared->count * 2))
        return;
    for (uint32_t i = 0; i < shared->count; ++i) {
        IndexSharedName(shared, shared->counts[i].name, i);
        char longForm[DM_MAX_PATH];
        DWORD length = GetLongPathNameA(shared->counts[i].name, longForm, DM_MAX_PATH);
        if (length > 0 && length < DM_MAX_PATH && lstrcmpiA(longForm, shared->counts[i].name) != 0)
            IndexSharedName(shared, longForm, i);
    }
}

const SharedCount* FindSharedCountIn(const SharedCounts* shared, const char* path)
{
    const uint32_t hash = UninstText_HashNoCase(path, 0);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(&shared->byPath, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(&shared->byPath, hash, &cursor)) {
        const SharedCount* entry = &shared->counts[i];
        char longForm[DM_MAX_PATH];
        if (lstrcmpiA(entry->name, path) == 0)
            return entry;
        DWORD length = GetLongPathNameA(entry->name, longForm, DM_MAX_PATH);
        if (length > 0 && length < DM_MAX_PATH && lstrcmpiA(longForm, path) == 0)
            return entry;
    }
    return nullptr;
}

// The value that counts path, by any of its spellings; its name goes to valueName.
bool FindSharedCount(const char* path, char* valueName, DWORD* count)
{
    char longForm[DM_MAX_PATH];
    if (g_removal.depth > 0) {
        if (!g_removal.shared.read)
            ReadSharedCounts(&g_removal.shared);
        if (g_removal.shared.count == 0)
            return false;
        // The counts are indexed by their names' long forms too, so only a path given in
        // short form needs its own long form.
        const SharedCount* entry = FindSharedCountIn(&g_removal.shared, path);
        if (!entry && FindCharacter(path, '~')) {
            DWORD length = GetLongPathNameA(path, longForm, DM_MAX_PATH);
            if (length > 0 && length < DM_MAX_PATH)
                entry = FindSharedCountIn(&g_removal.shared, longForm);
        }
        if (!entry)
            return false;
        lstrcpynA(valueName, entry->name, DM_MAX_PATH);
        *count = entry->count;
        return true;
    }
    DWORD length = GetLongPathNameA(path, longForm, DM_MAX_PATH);
    const bool hasLongForm = length > 0 && length < DM_MAX_PATH;
    char shortForm[DM_MAX_PATH];
    length = GetShortPathNameA(path, shortForm, DM_MAX_PATH);
    const bool hasShortForm = length > 0 && length < DM_MAX_PATH;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    const char* names[] = {path, hasLongForm ? longForm : nullptr,
                           hasShortForm ? shortForm : nullptr};
    bool found = false;
    for (const char* name : names) {
        DWORD type = 0;
        DWORD value = 0;
        DWORD size = sizeof value;
        if (name &&
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof value) {
            lstrcpynA(valueName, name, DM_MAX_PATH);
            *count = value;
            found = true;
            break;
        }
    }
    RegCloseKey(key);
    return found;
}

void UpdateSharedCount(const char* valueName, DWORD newCount, bool remove)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (remove)
        RegDeleteValueA(key, valueName);
    else
        RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&newCount),
                       sizeof newCount);
    RegCloseKey(key);
    if (g_removal.depth > 0 && g_removal.shared.read) {
        for (uint32_t i = 0; i < g_removal.shared.count; ++i) {
            if (lstrcmpiA(g_removal.shared.counts[i].name, valueName) == 0)
                g_removal.shared.counts[i].count = remove ? 0 : newCount;
        }
    }
}

// Other installed programs may use a shared file: while the platform counts more than
// one user, this removal only gives up its own use and the file stays.
bool ReleaseSharedUse(const char* path)
{
    char valueName[DM_MAX_PATH];
    DWORD count = 0;
    if (!FindSharedCount(path, valueName, &count))
        return true;
    if (count > 1) {
        UpdateSharedCount(valueName, count - 1, false);
        return false;
    }
    UpdateSharedCount(valueName, 0, true);
    return true;
}

void FreeSharedCounts(SharedCounts* shared)
{
    free(shared->counts);
    UninstHashIndex_Free(&shared->byPath);
    memset(shared, 0, sizeof *shared);
}

// ---------------------------------------------------------------------------------
// Deleting

// A read-only file is deleted too: its protection only kept it from being changed by
// accident.  A file that cannot be deleted stays, quietly.
void DeleteNow(const char* path)
{
    if (DeleteFileA(path))
        return;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path);
    }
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

// The index of the records present before a load, by path, to skip duplicates.
bool IndexPresentFiles(const UninstFile* files, uint32_t count, UninstHashIndex* index)
{
    if (!UninstHashIndex_Init(index, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        UninstHashIndex_Add(index, UninstText_HashNoCase(files[i].path, 0), i);
    return true;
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

}  // namespace

// ---------------------------------------------------------------------------------
// Progress

void UninstProgress_Begin(void)
{
    if (g_gauge.depth++ > 0)
        return;
    HWND dialog = ProgDlg_GetHandle();
    g_gauge.bar = dialog ? GetDlgItem(dialog, IDC_PROGRESS_BAR) : nullptr;
    g_gauge.range = 0;
    g_gauge.width = 0;
    g_gauge.anySent = false;
    g_gauge.pending = false;
    if (g_gauge.bar) {
        g_gauge.range = static_cast<uint32_t>(SendMessageA(g_gauge.bar, PBM_GETRANGE, FALSE, 0));
        RECT client;
        if (GetClientRect(g_gauge.bar, &client) && client.right > 0)
            g_gauge.width = static_cast<uint32_t>(client.right);
        // A bar without the smooth style draws blocks two thirds of its height wide,
        // two pixels apart.
        g_gauge.unit = 1;
        if (!(GetWindowLongA(g_gauge.bar, GWL_STYLE) & PBS_SMOOTH) && client.bottom > 0)
            g_gauge.unit = static_cast<uint32_t>(MulDiv(client.bottom, 2, 3)) + 2;
    }
}

void UninstProgress_Set(uint32_t position)
{
    if (g_gauge.depth == 0 || !g_gauge.bar || g_gauge.width == 0) {
        ProgDlg_SetProgressPos(static_cast<int>(position));
        return;
    }
    g_gauge.lastSeen = position;
    if (!g_gauge.anySent || (DrawnSteps(position) != DrawnSteps(g_gauge.lastSent) && IsStepDue()))
        SendPosition(position);
    else
        g_gauge.pending = position != g_gauge.lastSent;
}

void UninstProgress_End(void)
{
    if (g_gauge.depth == 0 || --g_gauge.depth > 0)
        return;
    if (g_gauge.pending)
        SendPosition(g_gauge.lastSeen);
    g_gauge.bar = nullptr;
}

// ---------------------------------------------------------------------------------
// Loading

int UninstFile_Load(UninstFile* file, uint32_t index, const char* section, const char* basePath,
                    const char* dataFile)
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
    // A path that was cut, or would be by its expansion, names another file: such an
    // entry is taken as not present.
    if (pathWasCut || !UninstEntry_CopyPath(file->path, pathField) ||
        !Uninstall_InsertTrueBasePath(basePath, file->path, DM_MAX_PATH)) {
        file->exists = 0;
        return UNINST_OK;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    file->exists = GetFileAttributesExA(file->path, GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (file->exists)
        file->size = data.nFileSizeLow;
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
    if (!IndexPresentFiles(*files, present, &presentIndex))
        return UNINST_ERR_NO_MEMORY;
    UninstProgress_Begin();
    uint32_t capacity = present;
    uint32_t kept = 0;
    int code = UNINST_OK;
    for (uint32_t index = 0; index < entryCount && code == UNINST_OK; ++index) {
        UninstFile file;
        memset(&file, 0, sizeof file);
        code = UninstFile_Load(&file, index, section, basePath, dataFile);
        if (code != UNINST_OK)
            break;
        if (file.exists && !IsPresentAlready(*files, &presentIndex, file.path)) {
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
    FreeShortcutMap(&g_removal.shortcuts);
    FreeSharedCounts(&g_removal.shared);
    memset(&g_removal, 0, sizeof g_removal);
}

uint32_t UninstFile_GetSharedCount(const char* path)
{
    char valueName[DM_MAX_PATH];
    DWORD count = 0;
    return FindSharedCount(path, valueName, &count) ? count : 0;
}

int UninstFile_Remove(UninstFile* file, const char* startMenuFolder, uint32_t* restartNeeded,
                      uint32_t* progressCounter)
{
    const char* path = file->path;
    // A file that a package which stays also lists is still that package's.
    if (IsFile(path) && !IsKeptByAnotherPackage(path) && ReleaseSharedUse(path)) {
        if (startMenuFolder && startMenuFolder[0] != '\0' && file->deleteShortcuts)
            DeleteShortcuts(startMenuFolder, path);
        if (file->deleteAtRestart) {
            // The restart is needed only when the deletion was in fact left to it; a
            // file that cannot be scheduled goes now if it can.
            if (ReplaceFileOnReboot(nullptr, path)) {
                if (restartNeeded)
                    *restartNeeded = 1;
            } else {
                DeleteNow(path);
            }
        } else {
            DeleteNow(path);
        }
    }
    AdvanceProgress(progressCounter);
    return UNINST_OK;
}
