// The package tree of the uninstall data files: the records of packages, files, folders
// and system edits, their loading and merging, the selection queries and the removal
// walks.
//
// This half is portable: the records, the tree queries, the flag operations, path-token
// expansion and entry parsing.  Loading and removing touch the machine: package_win32.h.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "arrays.h"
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
    SYSTEM_EDIT_FIELDS = 8,  // the fields of an entry line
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
// 1 when a and b are edits of one section of "win.ini" or of "system.ini", which is
// read once for a run of such edits.
int SystemEdit_IsSameIniSection(const SystemEdit* a, const SystemEdit* b);
// The registry keys that undoing an edit never deletes, neither as a tree nor as an
// emptied key or parent, whoever they seem to be: a root's direct children and the keys
// the platform owns below them.  The guard behind SystemEdit_GetRegistryKeyOwner.  rootName is the data file's root ("HKEY_LOCAL_MACHINE"), subKey is canonical
// (see SystemEdit_CanonicalRegistryKey).
int SystemEdit_IsKeptRegistryKey(const char* rootName, const char* subKey);
// Whose a registry key is, by its path alone (rootName as the data file writes it,
// subKey canonical).  Only the installation's keys go with everything below them.
enum RegistryKeyOwner {
    REGISTRY_KEY_PLATFORM = 0,  // the platform's or everyone's: never removed as a tree
    // Below Software\<vendor> of a hive, for a vendor that is not the platform's, and the
    // setup's own Uninstall\<name> and App Paths\<name> entries.
    REGISTRY_KEY_OWNED = 1,
    REGISTRY_KEY_VENDOR = 2,  // Software\<vendor> itself: it may hold other products, so
                              // it goes only when it is empty
    // In a classes root: a class (a ProgID, CLSID\{...}, TypeLib\{...},
    // Applications\<name>), the installation's when the files its values name are, and a
    // file extension, the installation's when its class is.  The machine decides.
    REGISTRY_KEY_CLASS = 3,
    REGISTRY_KEY_EXTENSION = 4,
};
// Where the class or extension key of a classes-root key ends in subKey, and where its
// classes root does ("Software\Classes" of a hive; 0 for HKEY_CLASSES_ROOT).
struct RegistryClassKey {
    int classesRootLength;
    int classKeyLength;
};
int SystemEdit_GetRegistryKeyOwner(const char* rootName, const char* subKey,
                                   RegistryClassKey* classKey);
// 1 for a key whose values are the platform's settings, which no edit may delete:
// HKEY_LOCAL_MACHINE\System, the Winlogon key and the shell's folder keys (Shell Folders,
// User Shell Folders), and what lies below them.
int SystemEdit_IsProtectedRegistryValue(const char* rootName, const char* subKey);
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

// The files that a removal must leave on disk because a package that stays lists them.
struct UninstKeepSet {
    const char** paths;  // into the tree's records, which outlive the set
    uint32_t count;
    UninstHashIndex index;
};
// The files of every package of the tree whose remove flag is clear.  0 when memory ran
// out; the set is then empty, and the caller must not remove anything on its word.
int UninstKeepSet_Build(UninstKeepSet* set, const UninstPkg* root);
// The same for the files of every package being removed: what a folder may hold to
// count as the installation's own.
int UninstKeepSet_BuildRemoved(UninstKeepSet* set, const UninstPkg* root);
int UninstKeepSet_Contains(const UninstKeepSet* set, const char* path);
// 1 when path lies below folder (given without a trailing backslash), compared without
// regard to case and cut only on a character boundary.
int UninstPath_IsBelowFolder(const char* path, const char* folder);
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
