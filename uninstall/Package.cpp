// The package tree without the machine: path tokens, the records' memory, the selection
// flags, the size and count queries, and the helpers every entry loader shares.
#include <stdio.h>
#include <string.h>

#include "package.h"

namespace {

// Works on a tree of package records in memory, most of it by recursion from a package through its
// children. Each package's remove flag speaks for its own files alone, so sums and sets test the
// flag at every level and still descend below an unmarked parent. A package owns its arrays, and
// emptying a record and freeing a list of records call each other until a whole subtree is
// released. The file sets are filled from the flags in two passes and point into the tree's file
// records, so the tree must outlive a set, and a later change of flags does not reach it.
const int kMaxPathLength = DM_MAX_PATH - 1;

// Whether text begins with token as a whole path component, followed by a backslash or
// the end.  A token inside a name ("DMBase.dll") is no token, and neither is one further
// on: a path that begins with a drive or a backslash names its place itself, and profile
// paths hold "Windows" and "System" folders of their own ("...\Microsoft\Windows\SendTo").
bool BeginsWithToken(const char* text, const char* token)
{
    // The character after the token decides: "Base\a.dll" has a backslash at index 4 and matches,
    // "Based\a.dll" has a 'd' there and does not. Reading that index stays inside the text because
    // the token's characters matched first.
    const size_t tokenLength = strlen(token);
    return strncmp(text, token, tokenLength) == 0 &&
        (text[tokenLength] == '\\' || text[tokenLength] == '\0');
}

uint32_t SumOwnFileSizes(const UninstPkg* package)
{
    // The sum is 32 bits wide and wraps past 4 GB, as do the totals built on it.
    uint32_t total = 0;
    for (uint32_t i = 0; i < package->fileCount; ++i)
        total += package->files[i].size;
    return total;
}

// The files of the packages whose remove flag is remove (0 or 1).
uint32_t CountFilesOf(const UninstPkg* package, uint32_t remove)
{
    // Both flags are reduced to zero or nonzero before the comparison, so a remove flag of 2
    // counts the same as 1.
    uint32_t count = (package->remove != 0) == (remove != 0) ? package->fileCount : 0;
    for (uint32_t i = 0; i < package->childCount; ++i)
        count += CountFilesOf(&package->children[i], remove);
    return count;
}

// Must select exactly the packages that CountFilesOf counted, since the array was sized from that
// count and nothing here checks its bounds. The set takes the address of each path, not a copy.
void CollectFilesOf(const UninstPkg* package, uint32_t remove, UninstKeepSet* set)
{
    if ((package->remove != 0) == (remove != 0)) {
        for (uint32_t i = 0; i < package->fileCount; ++i) {
            const char* path = package->files[i].path;
            // The index gets the position the path is about to take, so this has to come before
            // the count goes up.
            UninstHashIndex_Add(&set->index, UninstText_HashNoCase(path, 0), set->count);
            set->paths[set->count++] = path;
        }
    }
    for (uint32_t i = 0; i < package->childCount; ++i)
        CollectFilesOf(&package->children[i], remove, set);
}

// Counts first, then allocates once and fills. With no matching file the set stays all zero and
// the call still succeeds; the lookups test the count before they touch the index, which was not
// set up in that case.
int BuildFileSet(UninstKeepSet* set, const UninstPkg* root, uint32_t remove)
{
    memset(set, 0, sizeof *set);
    const uint32_t count = CountFilesOf(root, remove);
    if (count == 0)
        return 1;
    set->paths = static_cast<const char**>(calloc(count, sizeof(const char*)));
    if (!set->paths || !UninstHashIndex_Init(&set->index, count)) {
        UninstKeepSet_Free(set);
        return 0;
    }
    CollectFilesOf(root, remove, set);
    return 1;
}

// 1 when path lies below folder (folder given without a trailing backslash).
bool IsBelowFolder(const char* path, const char* folder, size_t folderLength)
{
    // For the folder "C:\Suite" (8 characters) "C:\Suite\a" has a backslash at index 8 and goes
    // on, while "C:\Suite2\a" has a '2' there and is refused. The folder itself is too short to
    // count as below itself.
    if (strlen(path) <= folderLength || path[folderLength] != '\\')
        return false;
    // The cut must fall on a character boundary, or a trail byte would be compared as a
    // character of its own.
    const char* p = path;
    // Steps by whole characters until the folder's length is reached or passed. If a two-byte
    // character straddles the cut, p ends one byte beyond it and the backslash found above was
    // really a trail byte.
    while (static_cast<size_t>(p - path) < folderLength)
        p = DmText_Next(p);
    if (static_cast<size_t>(p - path) != folderLength)
        return false;
    char head[DM_MAX_PATH];
    DmText_CopyPart(head, path, folderLength, sizeof head);
    return DmText_CompareNoCase(head, folder) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Tokens and counting

int Uninstall_ExpandPathToken(const char* basePath, const char* windowsDir, const char* systemDir,
                              char* path, int size)
{
    // Returns 1 with path expanded, or untouched when it begins with no token; returns 0 with path
    // untouched when the token's folder is missing or the result would not fit.
    if (!path || size <= 0)
        return 0;
    struct Token {
        const char* word;
        const char* folder;
    } const tokens[] = {{"Base", basePath}, {"Windows", windowsDir}, {"System", systemDir}};

    // A leading '@' is set aside so that the token behind it is recognised, and is put back in
    // front of the expanded path.
    const bool marked = path[0] == '@';
    const char* text = marked ? path + 1 : path;
    for (const Token& token : tokens) {
        if (!BeginsWithToken(text, token.word))
            continue;
        char folder[DM_MAX_PATH];
        if (!token.folder || strlen(token.folder) >= sizeof folder)
            return 0;
        strcpy(folder, token.folder);
        RemoveTrailingBackslash(folder);
        // Without its folder the path would begin at the root of the current drive.
        if (folder[0] == '\0')
            return 0;
        const char* rest = text + strlen(token.word);
        // "@Base\a.dll" with the base folder "C:\Suite" gives 1 + 8 + 6 = 15 characters. The
        // result must fit both a path buffer and the caller's size, each less its terminator.
        const size_t length = (marked ? 1 : 0) + strlen(folder) + strlen(rest);
        if (length > static_cast<size_t>(kMaxPathLength) || length > static_cast<size_t>(size - 1))
            return 0;
        // Built in a buffer of its own because rest points into path, which would be overwritten
        // while still being read.
        char expanded[DM_MAX_PATH];
        snprintf(expanded, sizeof expanded, "%s%s%s", marked ? "@" : "", folder, rest);
        strcpy(path, expanded);
        return 1;
    }
    return 1;
}

int CountCharInString(const char* text, char character)
{
    int count = 0;
    for (const char* p = FindCharacter(text, character); p; p = FindCharacter(p + 1, character))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------------
// Memory

void UninstPkg_SetEmpty(UninstPkg* package)
{
    // Releases what the record owns but not the record, which may be an element of its parent's
    // array. The memset comes last, since the lists are found through the fields it clears.
    if (!package)
        return;
    SystemEdit_FreeList(&package->edits, &package->editCount);
    UninstFile_FreeList(&package->files, &package->fileCount);
    UninstDir_FreeList(&package->folders, &package->folderCount);
    UninstPkg_FreeList(&package->children, &package->childCount);
    memset(package, 0, sizeof *package);
}

void UninstPkg_FreeList(UninstPkg** array, uint32_t* count)
{
    // Each record has to be emptied before the array goes, or the arrays the records own would be
    // lost with it.
    if (*array) {
        for (uint32_t i = 0; i < *count; ++i)
            UninstPkg_SetEmpty(&(*array)[i]);
    }
    UninstArray_Release(array, count);
}

namespace {

// Fills destination's arrays from source; on failure destination holds what was
// allocated so far, for the caller to empty.
bool CloneContents(UninstPkg* destination, const UninstPkg* source)
{
    if (source->fileCount > 0) {
        destination->files =
            static_cast<UninstFile*>(calloc(source->fileCount, sizeof(UninstFile)));
        if (!destination->files)
            return false;
        memcpy(destination->files, source->files, source->fileCount * sizeof(UninstFile));
        destination->fileCount = source->fileCount;
    }
    if (source->childCount > 0) {
        destination->children =
            static_cast<UninstPkg*>(calloc(source->childCount, sizeof(UninstPkg)));
        if (!destination->children)
            return false;
        // The count is set before the children are filled so that a failure midway lets the caller
        // empty them all; those not reached are still zero from calloc.
        destination->childCount = source->childCount;
        for (uint32_t i = 0; i < source->childCount; ++i) {
            if (!UninstPkg_Clone(&destination->children[i], &source->children[i]))
                return false;
        }
    }
    return true;
}

}  // namespace

// Copies the scalar fields, files and sub-packages; the clone has no folders or edits. The
// destination's former arrays are overwritten without being freed, so it must not own any on
// entry.
int UninstPkg_Clone(UninstPkg* destination, const UninstPkg* source)
{
    *destination = *source;
    // After the assignment both records point at the same arrays. The clone has to let go of them
    // before anything can fail, or emptying it would free the source's memory.
    destination->childCount = destination->folderCount = 0;
    destination->fileCount = destination->editCount = 0;
    destination->children = nullptr;
    destination->edits = nullptr;
    destination->folders = nullptr;
    destination->files = nullptr;
    if (!CloneContents(destination, source)) {
        UninstPkg_SetEmpty(destination);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------
// Flags and queries

void UninstPkg_CopyRemoveFlags(UninstPkg* destination, const UninstPkg* source)
{
    destination->remove = source->remove;
    // Two trees of different shapes are paired only as far as both reach.
    const uint32_t pairs =
        source->childCount < destination->childCount ? source->childCount : destination->childCount;
    // Children are paired by position, not by name, so both trees need the same order. Children of
    // the destination beyond the last pair keep their flags.
    for (uint32_t i = 0; i < pairs; ++i)
        UninstPkg_CopyRemoveFlags(&destination->children[i], &source->children[i]);
}

void UninstPkg_SetRemoveFlags(UninstPkg* package, uint32_t value)
{
    package->remove = value;
    for (uint32_t i = 0; i < package->childCount; ++i)
        UninstPkg_SetRemoveFlags(&package->children[i], value);
}

// Folders count only when at least one is not shared. LoadChildren drops a sub-package for which
// this returns 1, whatever its name or description.
int UninstPkg_IsEmpty(const UninstPkg* package)
{
    return package->fileCount == 0 && package->childCount == 0 && package->editCount == 0 &&
        UninstDir_AreAllDirsShared(package->folders, package->folderCount);
}

uint32_t UninstPkg_GetFileSizes(const UninstPkg* package)
{
    return SumOwnFileSizes(package);
}

uint32_t UninstPkg_GetTotalPkgsSize(const UninstPkg* package)
{
    uint32_t total = SumOwnFileSizes(package);
    for (uint32_t i = 0; i < package->childCount; ++i)
        total += UninstPkg_GetTotalPkgsSize(&package->children[i]);
    return total;
}

// An unmarked package of 100 bytes with a marked child of 40 gives 40, because the parent's flag
// does not shut out its children.
uint32_t UninstPkg_GetRemovePkgsSize(const UninstPkg* package)
{
    uint32_t total = package->remove ? SumOwnFileSizes(package) : 0;
    for (uint32_t i = 0; i < package->childCount; ++i)
        total += UninstPkg_GetRemovePkgsSize(&package->children[i]);
    return total;
}

// Looks at direct children, not at the package or deeper levels. With no children both this and
// its deselected counterpart return 1.
int UninstPkg_AreAllChildPkgsSelected(const UninstPkg* package)
{
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (!package->children[i].remove)
            return 0;
    }
    return 1;
}

int UninstPkg_AreAllChildPkgsDeselected(const UninstPkg* package)
{
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (package->children[i].remove)
            return 0;
    }
    return 1;
}

// Unlike the two tests above, this includes the package itself and searches the whole subtree,
// stopping at the first mark.
int UninstPkg_AreAnyPkgsMarkedForRemoval(const UninstPkg* package)
{
    if (package->remove)
        return 1;
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (UninstPkg_AreAnyPkgsMarkedForRemoval(&package->children[i]))
            return 1;
    }
    return 0;
}

uint32_t UninstPkg_GetTotalFiles(const UninstPkg* package)
{
    uint32_t total = package->fileCount;
    for (uint32_t i = 0; i < package->childCount; ++i)
        total += UninstPkg_GetTotalFiles(&package->children[i]);
    return total;
}

uint32_t UninstPkg_GetTotalSelectedFiles(const UninstPkg* package)
{
    uint32_t total = package->remove ? package->fileCount : 0;
    for (uint32_t i = 0; i < package->childCount; ++i)
        total += UninstPkg_GetTotalSelectedFiles(&package->children[i]);
    return total;
}

// The names array needs room for one entry more than the list has commas. The entries come from
// the tokenizer's walk over list, so keep the list until the names are done with.
uint32_t UninstPkg_SplitPackageList(char* list, char** names)
{
    if (!list || list[0] == '\0')
        return 0;
    const uint32_t promised = static_cast<uint32_t>(CountCharInString(list, ',')) + 1;
    TokenState state;
    char* name = GetFirstToken(list, ',', &state);
    for (uint32_t i = 0; i < promised; ++i) {
        // Once the tokens run out, name stays null and so do the remaining entries; LoadChildren
        // takes such an entry as a malformed list.
        names[i] = name;
        if (name)
            name = GetNextToken(&state);
    }
    return promised;
}

// ---------------------------------------------------------------------------------
// Entry helpers

int UninstEntry_IsYes(const char* field)
{
    return field && (field[0] == 'Y' || field[0] == 'y');
}

void UninstEntry_FormKey(const char* kind, uint32_t index, char key[UNINST_ENTRY_KEY_SIZE])
{
    // Keys count from 1 while index counts from 0, so "File" with index 0 gives "File1". At most
    // 12 characters of kind are used.
    snprintf(key, UNINST_ENTRY_KEY_SIZE, "%.12s%lu", kind, static_cast<unsigned long>(index) + 1ul);
}

int UninstEntry_CopyPath(char* path, const char* field)
{
    // A path too long is refused and left empty rather than cut, since a cut path could name
    // another file. The buffer behind path must hold DM_MAX_PATH bytes.
    if (strlen(field) >= DM_MAX_PATH) {
        path[0] = '\0';
        return 0;
    }
    strcpy(path, field);
    return 1;
}

uint32_t UninstEntry_ParseCount(const char* text)
{
    if (!text)
        return 0;
    // Read as unsigned so that bytes above 127 do not turn negative and pass for blanks in the
    // test below.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != '\0' && *p <= ' ')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    // Parsing stops at the first non-digit, so "12abc" gives 12 and text without digits gives 0.
    // "-1" wraps to 4294967295 and too many digits wrap as well, so callers must bound the result
    // before relying on it.
    return negative ? 0u - value : value;
}

// ---------------------------------------------------------------------------------
// What stays

int UninstKeepSet_Build(UninstKeepSet* set, const UninstPkg* root)
{
    return BuildFileSet(set, root, 0);
}

int UninstKeepSet_BuildRemoved(UninstKeepSet* set, const UninstPkg* root)
{
    return BuildFileSet(set, root, 1);
}

// The hash narrows the search and the text comparison decides, because different paths can share a
// hash. Case is ignored, but another spelling of the same file, such as a short name, is not
// found.
int UninstKeepSet_Contains(const UninstKeepSet* set, const char* path)
{
    if (!set || set->count == 0)
        return 0;
    const uint32_t hash = UninstText_HashNoCase(path, 0);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(&set->index, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(&set->index, hash, &cursor)) {
        if (DmText_EqualsNoCase(set->paths[i], path))
            return 1;
    }
    return 0;
}

int UninstPath_IsBelowFolder(const char* path, const char* folder)
{
    const size_t length = strlen(folder);
    // An empty folder text is refused here, as otherwise a path beginning with a backslash would
    // count as lying below it.
    return length > 0 && IsBelowFolder(path, folder, length) ? 1 : 0;
}

int UninstKeepSet_AnyInFolder(const UninstKeepSet* set, const char* folder)
{
    if (!set || set->count == 0)
        return 0;
    // IsBelowFolder needs the folder without its trailing backslash; trimming a copy leaves the
    // caller's text alone.
    char bare[DM_MAX_PATH];
    DmText_Copy(bare, folder, sizeof bare);
    RemoveTrailingBackslash(bare);
    const size_t length = strlen(bare);
    // The index hashes whole paths and cannot answer for a prefix, so each path is tried in turn.
    for (uint32_t i = 0; i < set->count; ++i) {
        if (IsBelowFolder(set->paths[i], bare, length))
            return 1;
    }
    return 0;
}

// Frees the array of pointers, not the path texts, which belong to the package tree. The set must
// have been built or zeroed before, and afterwards it reads as empty.
void UninstKeepSet_Free(UninstKeepSet* set)
{
    free(set->paths);
    UninstHashIndex_Free(&set->index);
    memset(set, 0, sizeof *set);
}
