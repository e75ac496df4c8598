// The platform's shared-file counts: how many installed programs use a shared system
// file, so that a removal gives up only its own use of a file that others still need.
#include <windows.h>

#include <string.h>

#include "package_win32.h"

namespace {

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The counts, read once per removal.
struct SharedCount {
    // A value whose name does not fit here makes RegEnumValueA fail, and ReadSharedCounts leaves
    // it out.
    char name[DM_MAX_PATH];  // the value's own name
    DWORD count;
};

struct SharedCounts {
    // Set even when the key could not be opened, so a failed read is not tried again before the
    // removal ends.
    bool read;
    SharedCount* counts;
    uint32_t count;
    uint32_t capacity;
    // It yields positions in counts, so a record must keep its place once indexed.
    UninstHashIndex byPath;  // by the value's name and by its long form
};

struct SharedRemoval {
    int depth;
    SharedCounts counts;
    // The files whose use this removal gave up, by identity: a file named by several
    // records (under its long and its short name, in both data files) is one use.
    UninstIdentitySet givenUp;
};
SharedRemoval g_shared;

// Only the hash and the record's position go in, not the name, so whoever looks up must compare
// names again.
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
        // Room is made before the call because the name is read straight into the next free slot.
        // A skipped value does not advance count, so the following one reuses its slot.
        if (!UninstArray_Grow(&shared->counts, &shared->capacity, shared->count))
            break;
        SharedCount* entry = &shared->counts[shared->count];
        // RegEnumValueA overwrites the size with the length it found, so it must be reset for each
        // value.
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
    // Twice the count, because a record can go in under two names: 40 values need room for up to
    // 80 entries.
    if (!UninstHashIndex_Init(&shared->byPath, shared->count * 2))
        return;
    for (uint32_t i = 0; i < shared->count; ++i) {
        IndexSharedName(shared, shared->counts[i].name, i);
        char longForm[DM_MAX_PATH];
        // This fails for a file that is no longer on disk; such a value is indexed under its own
        // name only.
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
        // An equal hash only makes the record a candidate, since different names can share one.
        const SharedCount* entry = &shared->counts[i];
        char longForm[DM_MAX_PATH];
        if (lstrcmpiA(entry->name, path) == 0)
            return entry;
        // The record may have been indexed by its long form, which is not stored and has to be
        // worked out again.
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
    // During a removal the answer comes from the counts in memory, read at the first question;
    // outside one the registry is asked directly.
    if (g_shared.depth > 0) {
        if (!g_shared.counts.read)
            ReadSharedCounts(&g_shared.counts);
        if (g_shared.counts.count == 0)
            return false;
        // The counts are indexed by their names' long forms too, so only a path given in
        // short form needs its own long form.
        const SharedCount* entry = FindSharedCountIn(&g_shared.counts, path);
        // For example, C:\PROGRA~1\a.dll misses at first and is then looked up as C:\Program
        // Files\a.dll.
        if (!entry && FindCharacter(path, '~')) {
            DWORD length = GetLongPathNameA(path, longForm, DM_MAX_PATH);
            if (length > 0 && length < DM_MAX_PATH)
                entry = FindSharedCountIn(&g_shared.counts, longForm);
        }
        if (!entry)
            return false;
        // The value's own spelling goes back, not path: an update written under another spelling
        // would create a second value.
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
    // Tried in this order; the first spelling that has a proper DWORD value wins.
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

// newCount is ignored when remove is set.
void UpdateSharedCount(const char* valueName, DWORD newCount, bool remove)
{
    HKEY key;
    // Returning here also leaves the counts in memory as they were, in step with the unchanged
    // registry.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (remove)
        RegDeleteValueA(key, valueName);
    else
        RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&newCount),
                       sizeof newCount);
    RegCloseKey(key);
    // The counts are not read again during a removal, so the change is repeated in memory. A
    // removed value keeps its record, with count 0, because the index refers to records by
    // position.
    if (g_shared.depth > 0 && g_shared.counts.read) {
        for (uint32_t i = 0; i < g_shared.counts.count; ++i) {
            if (lstrcmpiA(g_shared.counts.counts[i].name, valueName) == 0)
                g_shared.counts.counts[i].count = remove ? 0 : newCount;
        }
    }
}

void FreeSharedCounts(SharedCounts* shared)
{
    free(shared->counts);
    UninstHashIndex_Free(&shared->byPath);
    // This clears read as well, so the next removal reads the registry afresh.
    memset(shared, 0, sizeof *shared);
}

}  // namespace

void UninstShared_BeginRemoval(void)
{
    // Removals may nest; the counts and the identities given up are shared until the outermost one
    // ends.
    ++g_shared.depth;
}

void UninstShared_EndRemoval(void)
{
    // An end without a begin does nothing. After two begins, the first end takes depth from 2 to 1
    // and frees nothing.
    if (g_shared.depth == 0 || --g_shared.depth > 0)
        return;
    FreeSharedCounts(&g_shared.counts);
    UninstIdentitySet_Free(&g_shared.givenUp);
    memset(&g_shared, 0, sizeof g_shared);
}

// Decides what a removal may do with path, without changing the registry. Inside a removal the use
// is remembered here already, so a second call for the same file answers UNINST_SHARED_GIVEN_UP;
// keep the first result for UninstShared_GiveUpUse or UninstShared_FileWent.
int UninstShared_Judge(const char* path, UninstSharedFile* file)
{
    memset(file, 0, sizeof *file);
    DWORD count = 0;
    if (!FindSharedCount(path, file->valueName, &count))
        return file->use = UNINST_SHARED_NONE;
    file->count = count;
    FolderIdentity identity;
    // Outside a removal, or when the identity cannot be read, repeated records are not recognised
    // and the count alone decides.
    if (g_shared.depth > 0 && GetFileIdentity(path, &identity)) {
        if (UninstIdentitySet_Holds(&g_shared.givenUp, &identity))
            return file->use = UNINST_SHARED_GIVEN_UP;
        // Without room to remember it, the use is given up as if a record before had.
        if (!UninstIdentitySet_Add(&g_shared.givenUp, &identity))
            return file->use = UNINST_SHARED_GIVEN_UP;
    }
    // With a count of 3 others still use the file, and UninstShared_GiveUpUse writes 2. With 1, or
    // 0, this is the last use, and UninstShared_FileWent deletes the value.
    return file->use = count > 1 ? UNINST_SHARED_OTHERS_USE : UNINST_SHARED_LAST_USE;
}

void UninstShared_GiveUpUse(const UninstSharedFile* file)
{
    // This use implies a count above 1, so the new count is at least 1.
    if (file->use == UNINST_SHARED_OTHERS_USE)
        UpdateSharedCount(file->valueName, file->count - 1, false);
}

// Meant for after the file is gone: the value is found by the name saved in file, so the path need
// not exist any more.
void UninstShared_FileWent(const UninstSharedFile* file)
{
    if (file->use == UNINST_SHARED_LAST_USE)
        UpdateSharedCount(file->valueName, 0, true);
}

// Returns 0 both for a file without a value and for a value of 0. Unlike UninstShared_Judge it
// remembers no use, so asking does not affect a later judgement.
uint32_t UninstFile_GetSharedCount(const char* path)
{
    char valueName[DM_MAX_PATH];
    DWORD count = 0;
    return FindSharedCount(path, valueName, &count) ? count : 0;
}
