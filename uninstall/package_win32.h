// The package tree's Win32 side: the data-file reader, loading the tree from the data
// files and the removal walks over the file system and the registry.  Includes
// <windows.h> and the portable half, package.h, itself.
#pragma once

#include <windows.h>

#include "dmlib_win32.h"
#include "package.h"

// ---------------------------------------------------------------------------------
// The data files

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
// The Start-menu folder after a complete uninstall: whole only when it holds nothing but
// the installation's (see UninstDir_GetStartMenuAction).
void UninstPkg_RemoveStartMenuFolder(UninstPkg* package, const char* folder);
// The removal that a walk above has under way, for the file and folder removals it
// calls; null outside a walk, when nothing is known to stay and the uninstall is not
// complete.
UninstRemoval* UninstPkg_CurrentRemoval(void);
// Opens the removal walk that a complete uninstall of root would run, without removing
// anything, for a caller that asks what it would do (UninstDir_GetAction with the walk
// returned).  Null when there was no memory to learn what stays.  Closed by UninstPkg_EndPlan.
UninstRemoval* UninstPkg_BeginPlan(const UninstPkg* root);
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
// This removal's use of a file under the shared-file counts.
enum UninstSharedUse {
    UNINST_SHARED_NONE = 0,  // not counted: the file goes as any other
    // Counted once, for this installation: the file goes, and its count only after it
    // was deleted or its deletion scheduled; a file that cannot go keeps its count.
    UNINST_SHARED_LAST_USE = 1,
    UNINST_SHARED_OTHERS_USE = 2,  // others are counted too: it stays, the count goes down one
    // A record before this one, under any name of the file, gave up this removal's use
    // already: the file is left as it is.
    UNINST_SHARED_GIVEN_UP = 3,
};
struct UninstSharedFile {
    int use;  // UninstSharedUse
    char valueName[DM_MAX_PATH];
    uint32_t count;
};
// Judges path's use; within a removal its identity is then known as given up, so every
// later record of the same file answers UNINST_SHARED_GIVEN_UP.
int UninstShared_Judge(const char* path, UninstSharedFile* file);
// Lowers the count of a file that others use too by one.
void UninstShared_GiveUpUse(const UninstSharedFile* file);
// Removes the count of a file whose last use went with it.
void UninstShared_FileWent(const UninstSharedFile* file);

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
// Outside a removal walk: nothing is known to stay, so no folder is emptied whole.
void UninstDir_RemoveFolders(UninstDir* folders, uint32_t folderCount);
// Within the removal walk walk (null for none), whose guard set and gathered knowledge
// of what stays serve every folder of every package.
void UninstDir_RemoveFoldersIn(UninstRemoval* walk, UninstDir* folders, uint32_t folderCount);
// What UninstDir_RemoveFoldersIn(walk, ...) does to folder.
enum UninstDirAction {
    UNINST_DIR_LEFT_ALONE = 0,       // not there
    UNINST_DIR_KEPT_SHARED = 1,      // shared with other programs
    UNINST_DIR_KEPT_PROTECTED = 2,   // a folder the guard refuses, never removed
    UNINST_DIR_REMOVE_IF_EMPTY = 3,  // removed only when empty
    // To go with all it holds, but it holds what stays or the guard refuses to empty
    // it: removed only when empty.
    UNINST_DIR_KEPT_WHOLE = 4,
    UNINST_DIR_REMOVE_TREE = 5,  // removed with all it holds
    // To go with all it holds, but it lies in the Windows folder's tree, where nothing
    // goes whole: removed only when empty.
    UNINST_DIR_KEPT_IN_WINDOWS = 6,
    // To go with all it holds, but it lies outside the program folder and holds what is
    // not the installation's: the installation's files went with their packages, the
    // folders left empty go, the rest stays.
    UNINST_DIR_KEPT_NOT_OWNED = 7,
};
// strangers (may be null) receives the number of entries that are not the
// installation's, for UNINST_DIR_KEPT_NOT_OWNED.
int UninstDir_GetAction(UninstRemoval* walk, const UninstDir* folder, uint32_t* strangers);
// The Start-menu folder of a complete uninstall is judged like a folder to go with all
// it holds, where a shortcut to a file of the removed packages counts as the
// installation's too (see UninstPkg_RemoveStartMenuFolder).
int UninstDir_GetStartMenuAction(UninstRemoval* walk, const char* folder, uint32_t* strangers);
void UninstDir_RemoveStartMenuFolder(UninstRemoval* walk, const char* folder);
// Releases what the walk's folder and file removals gathered (see UninstRemoval).
void UninstDir_EndWalk(UninstRemoval* removal);
void UninstFile_EndWalk(UninstRemoval* removal);

int SystemEdit_LoadAll(SystemEdit** edits, uint32_t* editCount, const char* section,
                       const char* dataFile);
void SystemEdit_DeleteEdits(SystemEdit* edits, uint32_t editCount);
// Whether SystemEdit_DeleteEdits would change anything for edit: 0 for an edit that names
// no line, INI key or registry entry that may go (an empty key or section, a cut or
// empty registry key, a key that is not the installation's, a value the platform
// keeps).  An edit of a value may still leave its key, which goes only once it is empty.
int SystemEdit_WouldUndo(const SystemEdit* edit);
// What undoing a registry edit does.
enum SystemEditRegistryAction {
    SYSTEM_EDIT_REG_LEFT_ALONE = 0,      // no whole key of a known root is named
    SYSTEM_EDIT_REG_KEEP_NOT_OWNED = 1,  // a key that is not the installation's stays whole
    SYSTEM_EDIT_REG_KEEP_SETTING = 2,    // a value of the platform's settings stays
    SYSTEM_EDIT_REG_DELETE_TREE = 3,
    SYSTEM_EDIT_REG_DELETE_IF_EMPTY = 4,  // a vendor's own key
    SYSTEM_EDIT_REG_DELETE_VALUE = 5,     // and its key and parent when left empty and owned
};
int SystemEdit_GetRegistryAction(const SystemEdit* edit);
// 1 when the key may go with everything below it: a key of the installation by its path
// (SystemEdit_GetRegistryKeyOwner), or a class of a classes root whose values name only
// files inside the program folder or listed by the tree of the removal under way, and
// at least one such file; a file extension when its class is such a class.  subKey is
// canonical.
int SystemEdit_IsInstallationsRegistryKey(HKEY rootKey, const char* rootName, const char* subKey);
