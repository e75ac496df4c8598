// The package tree of the uninstall data files: the records of packages, files, folders
// and system edits, their loading and merging, the selection queries and the removal
// walks.
//
// The records, the tree queries, the flag operations, path-token expansion and entry
// parsing are portable; loading and removing touch the machine and exist in the Win32
// build only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "dmlib.h"

// One file a package installed.  Only files present at load are kept, so exists is
// always set in a package's array.
struct UninstFile {
    char path[DM_MAX_PATH];  // full path after token expansion
    uint32_t size;           // bytes when loaded (low 32 bits)
    uint32_t exists;
    uint32_t deleteAtRestart;
    uint32_t deleteShortcuts;
};

// One folder a package created.
struct UninstDir {
    uint32_t exists;
    uint32_t shared;        // never removed
    uint32_t removeAlways;  // removed with what it holds, even when not empty
    char path[DM_MAX_PATH];
};

enum SystemEditKind {
    SystemEdit_WinIni = 0,
    SystemEdit_SystemIni = 1,
    SystemEdit_IniFile = 2,
    SystemEdit_RegKey = 3,
    SystemEdit_Invalid = 4,  // never stored
};

enum {
    SYSTEM_EDIT_TEXT_SIZE = 1002,
};

// One change the setup program made to an INI file or the registry.
struct SystemEdit {
    uint32_t kind;  // SystemEditKind, 0 to 3
    char file[DM_MAX_PATH];
    char section[SYSTEM_EDIT_TEXT_SIZE];
    char key[SYSTEM_EDIT_TEXT_SIZE];
    char value[SYSTEM_EDIT_TEXT_SIZE];
    uint32_t reservedFlag;
    uint32_t anyValue;
    uint32_t removeLine;
};

// One package, loaded from one section of the data files; owns its sub-packages and its
// three arrays.  An all-zero record is a valid empty package.
struct UninstPkg {
    char name[DM_MAX_PATH];  // the section name
    char displayName[DM_MAX_PATH];
    char description[DM_MAX_PATH];
    uint32_t childCount;
    uint32_t folderCount;
    uint32_t fileCount;
    uint32_t editCount;
    uint32_t remove;  // the package's own entries are to be removed
    UninstPkg* children;
    SystemEdit* edits;
    UninstDir* folders;
    UninstFile* files;
};

// ---------------------------------------------------------------------------------
// Portable: tokens, counting, memory, flags and queries

// Expands a path token ("Base", "Windows", "System") that stands as the whole first
// component (after an optional "@"), followed by a backslash or the end.  Anywhere else
// the word is a folder's name, and a path that begins with a drive or a backslash is
// used as written.  The folders are given, so the expansion itself is portable.  Returns
// 1 when path holds no token or was expanded; 0 when the expanded path would not fit in
// size - 1 (at most 259) characters or the token's folder is unknown (empty), and then
// path is left as it was and must not be used: a cut path names another file.
int Uninstall_ExpandPathToken(const char* basePath, const char* windowsDir, const char* systemDir,
                              char* path, int size);

int CountCharInString(const char* text, char character);

void UninstPkg_SetEmpty(UninstPkg* package);
void UninstPkg_FreeList(UninstPkg** array, uint32_t* count);
void UninstFile_FreeList(UninstFile** files, uint32_t* fileCount);
void UninstDir_FreeList(UninstDir** folders, uint32_t* folderCount);
void SystemEdit_FreeList(SystemEdit** edits, uint32_t* editCount);

int UninstPkg_Clone(UninstPkg* destination, const UninstPkg* source);
void UninstPkg_CopyRemoveFlags(UninstPkg* destination, const UninstPkg* source);
void UninstPkg_SetRemoveFlags(UninstPkg* package, uint32_t value);
int UninstPkg_IsEmpty(const UninstPkg* package);

uint32_t UninstPkg_GetFileSizes(const UninstPkg* package);
uint32_t UninstPkg_GetTotalPkgsSize(const UninstPkg* package);
uint32_t UninstPkg_GetRemovePkgsSize(const UninstPkg* package);
int UninstPkg_AreAllChildPkgsSelected(const UninstPkg* package);
int UninstPkg_AreAllChildPkgsDeselected(const UninstPkg* package);
int UninstPkg_AreAnyPkgsMarkedForRemoval(const UninstPkg* package);
uint32_t UninstPkg_GetTotalFiles(const UninstPkg* package);
uint32_t UninstPkg_GetTotalSelectedFiles(const UninstPkg* package);

const UninstFile* UninstFile_Find(const UninstFile* files, const char* path, uint32_t count);
const UninstDir* UninstDir_Find(const UninstDir* folders, const UninstDir* folder, uint32_t count);
const SystemEdit* SystemEdit_Find(const SystemEdit* edits, const SystemEdit* edit, uint32_t count);
int UninstDir_AreAllDirsShared(const UninstDir* folders, uint32_t folderCount);
uint32_t SystemEdit_GetKind(const char* word);

// Folder entries.  The line "shared, removeAlways, path" into folder (exists cleared):
// FOLDER_ENTRY_MALFORMED when a field is missing, FOLDER_ENTRY_TOO_LONG when the path
// does not fit (a cut path names another folder, so such an entry is never present).
enum FolderEntryParse {
    FOLDER_ENTRY_MALFORMED = 0,
    FOLDER_ENTRY_PARSED = 1,
    FOLDER_ENTRY_TOO_LONG = 2,
};
int UninstDir_ParseEntry(char* line, UninstDir* folder);
// Takes in a later data file's entry for a folder already listed: shared when either
// says so, removed with its contents only when both say so.
void UninstDir_MergeDuplicate(UninstDir* existing, const UninstDir* later);

// System edits.  The eight fields of line into edit: SYSTEM_EDIT_MALFORMED for a missing
// field or an unknown kind, SYSTEM_EDIT_TOO_LONG when the INI file's name does not fit
// (a cut name is another file).
enum SystemEditParse {
    SYSTEM_EDIT_MALFORMED = 0,
    SYSTEM_EDIT_PARSED = 1,
    SYSTEM_EDIT_TOO_LONG = 2,
};
int SystemEdit_ParseEntry(char* line, SystemEdit* edit);
uint32_t SystemEdit_Hash(const SystemEdit* edit);
// 1 when a and b are edits of one section of "win.ini" or of "system.ini", which are
// read and written once for a run of such edits.
int SystemEdit_IsSameIniSection(const SystemEdit* a, const SystemEdit* b);
// The registry keys that undoing an edit never deletes, neither as a tree nor as an
// emptied key or parent: a root's direct children and the keys the platform owns below
// them.  rootName is the data file's root ("HKEY_LOCAL_MACHINE"), subKey is canonical
// (see SystemEdit_CanonicalRegistryKey).
int SystemEdit_IsKeptRegistryKey(const char* rootName, const char* subKey);
// subKey without empty components (doubled, leading or trailing backslashes), so that
// the key that is checked is the key that is deleted.  0 when it does not fit or is
// empty.
int SystemEdit_CanonicalRegistryKey(const char* subKey, char* out, int outSize);

// ---------------------------------------------------------------------------------
// Portable: what the entry loaders of files, folders and system edits share

// The bounds of a package tree that a data file can ask for; a deeper or larger tree is
// refused as a malformed "Packages" list rather than loaded until memory runs out.
enum {
    UNINST_MAX_PACKAGE_DEPTH = 32,       // packages on the path from the root, root included
    UNINST_MAX_PACKAGE_RECORDS = 10000,  // package records in one load of the tree
};

// Width of a yes/no field of an entry line: 11 characters and the terminator.
enum { UNINST_FLAG_FIELD_SIZE = 12 };

// A yes/no field is yes when its first character is "Y" or "y", whatever follows.
int UninstEntry_IsYes(const char* field);

// The key of entry index (zero-based) of a kind: "File" and 0 give "File1".  The key
// holds at most 23 characters.
enum { UNINST_ENTRY_KEY_SIZE = 24 };
void UninstEntry_FormKey(const char* kind, uint32_t index, char key[UNINST_ENTRY_KEY_SIZE]);

// Copies a path field into a path buffer (DM_MAX_PATH bytes).  0 when it does not fit:
// such an entry names no file of the installation and is treated as not present.
int UninstEntry_CopyPath(char* path, const char* field);

// A count as the profile functions read an integer: blanks, an optional sign and the
// decimal digits that follow, modulo 2^32; anything else gives 0.  The count only bounds
// a loop, never a size.
uint32_t UninstEntry_ParseCount(const char* text);

// Entry arrays are plain memory: released with free, the pointer and count zeroed.
template<typename Record>
inline void UninstArray_Release(Record** array, uint32_t* count)
{
    free(*array);
    *array = nullptr;
    *count = 0;
}

// Makes room for record number count (zero-based) in an array of *capacity records,
// doubling it and zeroing the new records.  0 when memory runs out or the size would
// overflow; the array is then left as it was.  A loader starts with capacity = count,
// so counts read from a file never decide how much is allocated.
int UninstArray_GrowBytes(void** array, uint32_t* capacity, uint32_t count, size_t recordSize);
template<typename Record>
inline int UninstArray_Grow(Record** array, uint32_t* capacity, uint32_t count)
{
    void* block = *array;
    int ok = UninstArray_GrowBytes(&block, capacity, count, sizeof(Record));
    *array = static_cast<Record*>(block);
    return ok;
}

// A hash of text that equal texts share whatever their case (as DmText_CompareNoCase
// sees case): ASCII letters fold, and every other character counts only as being there.
// seed chains several fields into one hash.
uint32_t UninstText_HashNoCase(const char* text, uint32_t seed);

// An index of record numbers by hash, for finding duplicates in one pass instead of a
// scan per entry.  A lookup gives candidates; the caller confirms each with its own
// comparison.
struct UninstHashIndex {
    uint32_t* slots;  // record number + 1, 0 for a free slot
    uint32_t* hashes;
    uint32_t slotCount;  // a power of two, at least twice the records added
};
// Room for count records; 0 when memory runs out.  An all-zero index is a valid empty one.
int UninstHashIndex_Init(UninstHashIndex* index, uint32_t count);
void UninstHashIndex_Add(UninstHashIndex* index, uint32_t hash, uint32_t record);
// Candidates of hash in the order they were added: start with *cursor = 0; each call
// gives the next record number, or UINT32_MAX when there is none left.
uint32_t UninstHashIndex_Next(const UninstHashIndex* index, uint32_t hash, uint32_t* cursor);
void UninstHashIndex_Free(UninstHashIndex* index);

// The files that a removal must leave on disk because a package that stays lists them.
struct UninstKeepSet {
    const char** paths;  // into the tree's records, which outlive the set
    uint32_t count;
    UninstHashIndex index;
};
// The files of every package of the tree whose remove flag is clear.  0 when memory ran
// out; the set is then empty, and the caller must not remove anything on its word.
int UninstKeepSet_Build(UninstKeepSet* set, const UninstPkg* root);
int UninstKeepSet_Contains(const UninstKeepSet* set, const char* path);
// 1 when a kept file lies anywhere below folder.
int UninstKeepSet_AnyInFolder(const UninstKeepSet* set, const char* folder);
void UninstKeepSet_Free(UninstKeepSet* set);

// The removal under way, for the file and folder removals that the package walks call.
struct UninstRemoval {
    const UninstKeepSet* kept;  // files of packages that stay; never deleted
    const char* programFolder;  // the folder of the uninstaller and its data files
    int completeUninstall;      // the whole tree goes, so the program folder may too
    // The whole tree: a folder that holds a folder of a package that stays, or a shared
    // folder, is not emptied either.  May be null; then only the kept files count.
    const UninstPkg* root;
    // What the file and folder removals gather at their first need and keep for the rest
    // of the walk (the identities of the kept files, the folders that hold something
    // that stays, the guard's folders); null until then, released when the walk ends.
    struct UninstKeptFiles* keptFiles;
    struct UninstFolderWalk* folderWalk;
};

// The names of a "Packages" list, exactly as they stand between the commas (commas
// inside double-byte characters do not separate).  The list is cut in place.  Gives the
// number of names the list promises (commas + 1, 0 for an empty list); names[i] is null
// for a promised name that is not there (the list ended with a comma).  names has room
// for that many entries (CountCharInString(list, ',') + 1).
uint32_t UninstPkg_SplitPackageList(char* list, char** names);

// ---------------------------------------------------------------------------------
// Win32: the data files, the file system and the registry

// Reads a value of a data file with the profile functions' rules: names match without
// regard to case, the first of two equal keys wins, the value is trimmed and loses one
// pair of enclosing quotes.  Returns the full length of the value; a result of outSize
// or more means out holds a cut copy, which must never be used as a path.  A missing key
// gives "" and 0.
int UninstData_ReadString(const char* dataFile, const char* section, const char* key, char* out,
                          int outSize);
uint32_t UninstData_ReadCount(const char* dataFile, const char* section, const char* key);
// Entry index (zero-based) of a kind ("File", "Folder", "SystemEdit"), as ReadString.
int UninstData_ReadEntry(const char* dataFile, const char* section, const char* kind,
                         uint32_t index, char* out, int outSize);

// The whole "Packages" list of section in a new heap block (released with free), however
// long; "" when there is none, null when memory runs out.
char* UninstData_ReadPackageList(const char* dataFile, const char* section);

// While a load is open, each section of a data file is read once, whole, and every key
// is answered from it; outside one every read goes to the file.  Loads nest; the sections
// read are dropped when the outermost ends, so a file written afterwards is read anew.
void UninstData_BeginLoad(void);
void UninstData_EndLoad(void);

#ifdef _WINDOWS_

// The expansion with this machine's folders; the program folder is the base.
int Uninstall_InsertTrueBasePath(const char* basePath, char* path, int size);

// The folder that "Base" stands for in the entries: the running program's folder (with
// its final backslash), unless another program folder was chosen, as a tool that reads
// the data files of an installation elsewhere does.  Returns 0 (and "") when the folder
// cannot be had whole.
int UninstPkg_GetBasePath(char* out, int outSize);
// folder null or "" goes back to the running program's folder.
void UninstPkg_SetBasePath(const char* folder);

// Loads section of dataFile into package, merging with what it holds; 0, or -30 once the
// failure has been shown.  A "Packages" list that names a package on the path from the
// root, that would make the tree deeper than UNINST_MAX_PACKAGE_DEPTH or load more than
// UNINST_MAX_PACKAGE_RECORDS packages is shown as message 5 naming the package whose
// list it is.  progressCounter (may be null) goes up once per file entry read.
int UninstPkg_Load(UninstPkg* package, const char* section, const char* dataFile,
                   uint32_t* progressCounter);
// The removal walks, depth first, sub-packages before their parent.  package is the root
// of the whole tree: what packages left unmarked list is what stays.
void UninstPkg_RemoveSystemEdits(UninstPkg* package);
// 0, -20 after a cancel, or 2 when there was no memory to learn what stays (then
// nothing is removed).
int UninstPkg_RemoveFiles(UninstPkg* package, const char* startMenuFolder, uint32_t* restartNeeded,
                          uint32_t* progressCounter);
void UninstPkg_RemoveFolders(UninstPkg* package);
// The removal that a walk above has under way, for the file and folder removals it
// calls; null outside a walk, when nothing is known to stay and the uninstall is not
// complete.
UninstRemoval* UninstPkg_CurrentRemoval(void);
// Opens the removal walk that a complete uninstall of root would run, without removing
// anything, for a caller that asks what it would do (UninstDir_GetAction).  0 when there
// was no memory to learn what stays.  Closed by UninstPkg_EndPlan.
int UninstPkg_BeginPlan(const UninstPkg* root);
void UninstPkg_EndPlan(void);

// Identities of files and folders (volume serial number and file index), found by hash.
struct UninstIdentitySet {
    FolderIdentity* items;
    uint32_t count;
    uint32_t capacity;
    UninstHashIndex index;
};
int UninstIdentitySet_Holds(const UninstIdentitySet* set, const FolderIdentity* identity);
// 0 when memory runs out.
int UninstIdentitySet_Add(UninstIdentitySet* set, const FolderIdentity* identity);
void UninstIdentitySet_Free(UninstIdentitySet* set);

int UninstFile_LoadAll(UninstFile** files, uint32_t* fileCount, const char* section,
                       const char* dataFile, uint32_t* progressCounter);
int UninstFile_Load(UninstFile* file, uint32_t index, const char* section, const char* basePath,
                    const char* dataFile);
int UninstFile_Remove(UninstFile* file, const char* startMenuFolder, uint32_t* restartNeeded,
                      uint32_t* progressCounter);

// The count of a shared system file under the platform's shared-file counts (the value
// named by its path, long or short form, any case); 0 when it has none.
uint32_t UninstFile_GetSharedCount(const char* path);
// A file removal reads the counts once, at their first need, between Begin and End (which
// nest); outside one every call reads the registry.
void UninstShared_BeginRemoval(void);
void UninstShared_EndRemoval(void);
// Gives up this removal's use of path: 1 when no other program is counted as using it
// (its count, if any, is gone) so it may be deleted, 0 when its count was lowered and it
// stays.
int UninstShared_ReleaseUse(const char* path);

// A walk over many files opens a file removal around its UninstFile_Remove calls: the
// shortcut folders are then listed and their shortcuts resolved once, and the shared-file
// counts read once, instead of for every file.  Removals nest; outside one every call
// does each step on its own.
void UninstFile_BeginRemoval(const char* startMenuFolder);
void UninstFile_EndRemoval(void);

// The progress bar of the progress dialog, moved only when a new position would show.
// Between Begin and End (which nest) a position is sent when it changes what the bar
// draws, and End sends the last one if it was held back; outside them every position is
// sent.  Nothing happens while there is no progress dialog.
void UninstProgress_Begin(void);
void UninstProgress_Set(uint32_t position);
void UninstProgress_End(void);

int UninstDir_LoadAll(UninstDir** folders, uint32_t* folderCount, const char* section,
                      const char* dataFile);
void UninstDir_RemoveFolders(UninstDir* folders, uint32_t folderCount);
// What UninstDir_RemoveFolders does to folder in the removal walk under way.
enum UninstDirAction {
    UNINST_DIR_LEFT_ALONE = 0,       // not there
    UNINST_DIR_KEPT_SHARED = 1,      // shared with other programs
    UNINST_DIR_KEPT_PROTECTED = 2,   // a folder the guard refuses, never removed
    UNINST_DIR_REMOVE_IF_EMPTY = 3,  // removed only when empty
    // To go with all it holds, but it holds what stays or the guard refuses to empty
    // it: removed only when empty.
    UNINST_DIR_KEPT_WHOLE = 4,
    UNINST_DIR_REMOVE_TREE = 5,  // removed with all it holds
};
int UninstDir_GetAction(const UninstDir* folder);
// Releases what the walk's folder and file removals gathered (see UninstRemoval).
void UninstDir_EndWalk(UninstRemoval* removal);
void UninstFile_EndWalk(UninstRemoval* removal);

int SystemEdit_LoadAll(SystemEdit** edits, uint32_t* editCount, const char* section,
                       const char* dataFile);
void SystemEdit_DeleteEdits(SystemEdit* edits, uint32_t editCount);
// Whether SystemEdit_DeleteEdits would change anything for edit: 0 for an edit that names
// no line, INI key or registry entry that may go (an empty key or section, a cut or
// empty registry key, a key the platform owns).  An edit of a value may still leave its
// key, which goes only once it is empty.
int SystemEdit_WouldUndo(const SystemEdit* edit);

#endif
