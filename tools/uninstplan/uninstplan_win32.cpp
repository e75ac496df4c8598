// uninstplan PROGRAM_FOLDER
//
// Loads the data files of an installed suite with the uninstaller's own loaders and
// prints the merged package tree: every package with its name, size and counts, and
// every file, folder and system edit with whether it is there and what a complete
// uninstall would do to it.  It reads only; nothing on the machine is changed.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

// The loaders report through the uninstaller's message services; here they print.
int WINAPI PrintMessage(HWND, LPCSTR text, LPCSTR, UINT)
{
    fprintf(stderr, "uninstplan: %s\n", text);
    // Answers at once as if OK had been pressed, so a loader's message does not stop the run.
    return IDOK;
}

void Indent(int depth)
{
    for (int i = 0; i < depth; ++i)
        fputs("  ", stdout);
}

// What the printing functions share. main zeroes it, and walk is null until the tree has been
// loaded. installedFile and previousFile also serve as identities: PrintDroppedPackage compares
// the pointer, not the text, to tell which data file it was given.
struct Plan {
    char programFolder[DM_MAX_PATH];
    char installedFile[DM_MAX_PATH];
    char previousFile[DM_MAX_PATH];
    char startMenuFolder[DM_MAX_PATH];
    UninstRemoval* walk;  // the complete uninstall the plan asks about
};

// The shared-file counts are judged as the removal judges them, in one removal that main
// opens: a file named again, under any name, gives up no second use.
const char* FileAction(const UninstFile* file, const Plan* plan, char* text, int size)
{
    // The judgement depends on the files judged before in the same removal, so each file of the
    // tree is asked about once and in the order of printing.
    UninstSharedFile shared;
    switch (UninstShared_Judge(file->path, &shared)) {
    case UNINST_SHARED_OTHERS_USE:
        wsprintfA(text, "keep, shared count %lu -> %lu", (unsigned long)shared.count,
                  (unsigned long)(shared.count - 1));
        return text;
    // This answer is a literal and text is left unwritten, so a caller must use the returned
    // pointer and not its buffer.
    case UNINST_SHARED_GIVEN_UP:
        return "keep (named before: its shared use is given up once)";
    default:
        break;
    }
    const bool shortcuts = file->deleteShortcuts && plan->startMenuFolder[0] != '\0';
    // The wording is built from left to right and can become "delete at restart, with its
    // shortcuts, shared count removed once it is gone". Shortcuts are mentioned only when a start
    // menu folder is known.
    lstrcpynA(text, file->deleteAtRestart ? "delete at restart" : "delete", size);
    if (shortcuts)
        lstrcatn(text, ", with its shortcuts", size);
    if (shared.use == UNINST_SHARED_LAST_USE)
        lstrcatn(text, ", shared count removed once it is gone", size);
    return text;
}

// text has room for 200 characters.
const char* DescribeFolderAction(int action, uint32_t strangers, char* text)
{
    switch (action) {
    case UNINST_DIR_KEPT_SHARED:
        return "keep (shared)";
    case UNINST_DIR_KEPT_PROTECTED:
        return "keep (a protected folder)";
    case UNINST_DIR_REMOVE_IF_EMPTY:
        return "remove if empty";
    case UNINST_DIR_KEPT_WHOLE:
        return "remove if empty (it holds what stays, or is a protected folder: never emptied)";
    case UNINST_DIR_KEPT_IN_WINDOWS:
        return "remove if empty (it lies in the Windows folder: never emptied)";
    case UNINST_DIR_KEPT_NOT_OWNED:
        // The one answer that needs the buffer; with one stranger it reads "keep: holds 1 file
        // that is not the installation's; its empty folders go".
        wsprintfA(text, "keep: holds %lu %s that %s not the installation's; its empty folders go",
                  (unsigned long)strangers, strangers == 1 ? "file" : "files",
                  strangers == 1 ? "is" : "are");
        return text;
    case UNINST_DIR_REMOVE_TREE:
        return "remove with all it holds";
    default:
        return "left alone";
    }
}

// Asked of the engine's own removal, within the walk that main opens.
const char* FolderAction(UninstRemoval* walk, const UninstDir* folder, char* text)
{
    uint32_t strangers = 0;
    const int action = UninstDir_GetAction(walk, folder, &strangers);
    return DescribeFolderAction(action, strangers, text);
}

// Tells whether the key is there, or the value in it if the edit names one. A key that cannot be
// opened for reading counts as absent, as does a section that does not split into a root and a
// subkey.
bool IsRegistryEditPresent(const SystemEdit* edit)
{
    char root[100];
    char subKey[1000];
    if (!SplitRegistryKeyString(edit->section, root, sizeof root, subKey, sizeof subKey))
        return false;
    HKEY rootKey = GetMasterKeyFromString(root);
    HKEY key;
    if (!rootKey || RegOpenKeyExA(rootKey, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool present = true;
    if (edit->key[0] != '\0') {
        // "@" stands for the key's default value, which the registry API asks for with a null
        // name.
        const char* name = lstrcmpA(edit->key, "@") == 0 ? nullptr : edit->key;
        present = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return present;
}

bool IsIniEditPresent(const SystemEdit* edit)
{
    if (edit->kind == SystemEdit_IniFile) {
        char value[8];
        // Handed over as the default, so getting it back means that the key is missing. An empty
        // value still counts as present, because "" differs from it. The small buffer is enough: a
        // long value is cut short but is still not the sentinel.
        const char sentinel[] = "\x01";
        GetPrivateProfileStringA(edit->section, edit->key, sentinel, value, sizeof value,
                                 edit->file);
        return lstrcmpA(value, sentinel) != 0;
    }
    const char* file = edit->kind == SystemEdit_WinIni ? "win.ini" : "system.ini";
    IniSectionList* list = IniFile_ReadSection(file, edit->section);
    // For win.ini and system.ini it is not enough that the key exists: the entry must match the
    // edit's value as well, with anyValue passed on to the search.
    bool present = list && IniFile_FindEntry(list, edit->key, edit->value, edit->anyValue);
    IniFile_FreeSectionList(&list);
    return present;
}

// Meant for registry edits that SystemEdit_WouldUndo has turned down; PrintEdit calls it only for
// those.
const char* RegistryKeepReason(const SystemEdit* edit)
{
    switch (SystemEdit_GetRegistryAction(edit)) {
    case SYSTEM_EDIT_REG_KEEP_NOT_OWNED:
        return "keep (not the installation's)";
    case SYSTEM_EDIT_REG_KEEP_SETTING:
        return "keep (a setting of the platform)";
    default:
        return "left alone (no whole key named)";
    }
}

void PrintEdit(const SystemEdit* edit, int depth)
{
    Indent(depth);
    const bool present =
        edit->kind == SystemEdit_RegKey ? IsRegistryEditPresent(edit) : IsIniEditPresent(edit);
    // Edits that an uninstall would leave alone are dealt with first, so the switch below words
    // only real changes. Presence is printed for both, since an edit may be there and still be
    // kept.
    if (!SystemEdit_WouldUndo(edit)) {
        const char* file = edit->kind == SystemEdit_WinIni ? "win.ini"
            : edit->kind == SystemEdit_SystemIni           ? "system.ini"
                                                           : edit->file;
        if (edit->kind == SystemEdit_RegKey)
            printf("edit    %-7s %s: %s\n", present ? "present" : "absent", edit->section,
                   RegistryKeepReason(edit));
        else
            printf("edit    %-7s %s [%s] %s: left alone (no key or section named)\n",
                   present ? "present" : "absent", file, edit->section, edit->key);
        return;
    }
    switch (edit->kind) {
    case SystemEdit_WinIni:
    case SystemEdit_SystemIni:
        printf("edit    %-7s %s [%s] %s: %s \"%s\"\n", present ? "present" : "absent",
               edit->kind == SystemEdit_WinIni ? "win.ini" : "system.ini", edit->section, edit->key,
               edit->removeLine ? "remove the line holding" : "remove the word", edit->value);
        break;
    case SystemEdit_IniFile:
        printf("edit    %-7s %s [%s]: delete key %s\n", present ? "present" : "absent", edit->file,
               edit->section, edit->key);
        break;
    default:
        // Tested before the key name, so that a key removed only when empty is not announced as
        // deleted with all below it. After that, an empty name means the whole key and any other
        // name a single value.
        if (SystemEdit_GetRegistryAction(edit) == SYSTEM_EDIT_REG_DELETE_IF_EMPTY)
            printf("edit    %-7s %s: delete the key if it is empty (a vendor's own key)\n",
                   present ? "present" : "absent", edit->section);
        else if (edit->key[0] == '\0')
            printf("edit    %-7s %s: delete the key and all below it (the installation's)\n",
                   present ? "present" : "absent", edit->section);
        else
            printf("edit    %-7s %s: delete value %s\n", present ? "present" : "absent",
                   edit->section, edit->key);
        break;
    }
}

// The file entries of a section that the load passed over, read with the loader's own
// entry reader.
void PrintAbsentFiles(const UninstPkg* package, const char* dataFile, int depth)
{
    char basePath[DM_MAX_PATH];
    UninstPkg_GetBasePath(basePath, sizeof basePath);
    const uint32_t count = UninstData_ReadCount(dataFile, package->name, "FileCount");
    for (uint32_t i = 0; i < count; ++i) {
        UninstFile file;
        // The record is used afresh for each entry, so nothing of the entry before can show
        // through.
        memset(&file, 0, sizeof file);
        // The first entry that cannot be loaded ends the list, even if the count promises more.
        if (UninstFile_Load(&file, i, package->name, basePath, dataFile) != UNINST_OK)
            break;
        // Files that are there are printed by PrintPackage from the tree, with what would be done
        // to them.
        if (file.exists)
            continue;
        Indent(depth);
        printf("file    absent  %s: left alone\n", file.path[0] ? file.path : "(no whole path)");
    }
}

// The folder entries of a section that name no folder there, read and parsed as the
// folder loader reads them (a line of at most 271 characters).
void PrintAbsentFolders(const UninstPkg* package, const char* dataFile, int depth)
{
    const int kFolderLineSize = 272;
    char basePath[DM_MAX_PATH];
    UninstPkg_GetBasePath(basePath, sizeof basePath);
    const uint32_t count = UninstData_ReadCount(dataFile, package->name, "FolderCount");
    for (uint32_t i = 0; i < count; ++i) {
        char line[kFolderLineSize];
        const int length =
            UninstData_ReadEntry(dataFile, package->name, "Folder", i, line, sizeof line);
        UninstDir folder;
        // An empty or malformed line ends the list, as a failed load does for files.
        if (length == 0 || UninstDir_ParseEntry(line, &folder) == FOLDER_ENTRY_MALFORMED)
            break;
        // The order matters: a line that filled the buffer or holds no path is ruled out before
        // the base path is put in. Uninstall_InsertTrueBasePath works on folder.path itself, so
        // the path tested and printed below is the expanded one.
        const bool whole = length < kFolderLineSize && folder.path[0] != '\0' &&
            Uninstall_InsertTrueBasePath(basePath, folder.path, DM_MAX_PATH);
        if (whole && IsDir(folder.path))
            continue;
        Indent(depth);
        printf("folder  absent  %s: left alone\n", whole ? folder.path : "(no whole path)");
    }
}

// Looks at the direct children only and ignores case, so "Tools" in a list matches a child named
// "TOOLS".
bool IsInTree(const UninstPkg* package, const char* name)
{
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (lstrcmpiA(package->children[i].name, name) == 0)
            return true;
    }
    return false;
}

// Declared ahead because the two functions call each other: a dropped package lists the packages
// it names, and each of those is printed as dropped in turn.
void PrintDroppedPackages(const UninstPkg* package, const char* dataFile, const Plan* plan,
                          int depth);

// A package that a list names but that holds nothing present was left out of the tree;
// its entries are shown as what they are, with the packages it names in turn.
void PrintDroppedPackage(const char* name, const char* dataFile, const Plan* plan, int depth)
{
    // A stand-alone record with only its name filled in, which is enough for the functions below
    // to find its section. Its childCount is 0, so IsInTree finds nothing and every package it
    // names is printed as dropped too.
    UninstPkg dropped;
    memset(&dropped, 0, sizeof dropped);
    lstrcpynA(dropped.name, name, sizeof dropped.name);
    Indent(depth);
    printf("package %s: nothing present in %s, left out of the tree\n", name,
           dataFile == plan->installedFile ? "uninstall.inf" : "previous.inf");
    PrintAbsentFiles(&dropped, dataFile, depth + 1);
    PrintAbsentFolders(&dropped, dataFile, depth + 1);
    // Bounds the recursion: two packages that name each other in the data file would otherwise go
    // on without end.
    if (depth < UNINST_MAX_PACKAGE_DEPTH)
        PrintDroppedPackages(&dropped, dataFile, plan, depth + 1);
}

void PrintDroppedPackages(const UninstPkg* package, const char* dataFile, const Plan* plan,
                          int depth)
{
    // The list is this function's to free. A null list ends the work for this package.
    char* list = UninstData_ReadPackageList(dataFile, package->name);
    if (!list)
        return;
    // One slot more than there are commas: "a,b,c" has two commas and three names. The slots start
    // as null, which the loop below skips, and if the allocation fails the count is 0.
    char** names = static_cast<char**>(
        calloc(static_cast<size_t>(CountCharInString(list, ',')) + 1, sizeof(char*)));
    const uint32_t count = names ? UninstPkg_SplitPackageList(list, names) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (names[i] && names[i][0] != '\0' && !IsInTree(package, names[i]))
            PrintDroppedPackage(names[i], dataFile, plan, depth);
    }
    free(names);
    free(list);
}

// Prints one package and then everything below it, indented one step further. Edits, files and
// folders that are there come from the tree; what is absent is not in the tree and is read again
// from both data files. The package's own files are judged before those of its sub-packages, which
// decides where a shared file named twice is shown as given up.
void PrintPackage(const UninstPkg* package, const Plan* plan, int depth)
{
    Indent(depth);
    printf("package %s \"%s\": %lu files (%lu bytes, %lu bytes with sub-packages), "
           "%lu folders, %lu system edits, %lu sub-packages\n",
           package->name, package->displayName, (unsigned long)package->fileCount,
           (unsigned long)UninstPkg_GetFileSizes(package),
           (unsigned long)UninstPkg_GetTotalPkgsSize(package), (unsigned long)package->folderCount,
           (unsigned long)package->editCount, (unsigned long)package->childCount);
    if (package->description[0] != '\0') {
        Indent(depth + 1);
        printf("description: %s\n", package->description);
    }
    for (uint32_t i = 0; i < package->editCount; ++i)
        PrintEdit(&package->edits[i], depth + 1);
    for (uint32_t i = 0; i < package->fileCount; ++i) {
        const UninstFile* file = &package->files[i];
        char action[200];
        Indent(depth + 1);
        // FileAction either fills action or returns a literal; the returned pointer is printed at
        // once, so the buffer can be used again for the next file.
        printf("file    present %s (%lu bytes): %s\n", file->path, (unsigned long)file->size,
               FileAction(file, plan, action, sizeof action));
    }
    PrintAbsentFiles(package, plan->installedFile, depth + 1);
    PrintAbsentFiles(package, plan->previousFile, depth + 1);
    for (uint32_t i = 0; i < package->folderCount; ++i) {
        char action[200];
        Indent(depth + 1);
        printf("folder  present %s: %s\n", package->folders[i].path,
               FolderAction(plan->walk, &package->folders[i], action));
    }
    PrintAbsentFolders(package, plan->installedFile, depth + 1);
    PrintAbsentFolders(package, plan->previousFile, depth + 1);
    for (uint32_t i = 0; i < package->childCount; ++i)
        PrintPackage(&package->children[i], plan, depth + 1);
    // Comes after the children that are in the tree; IsInTree keeps those from being printed a
    // second time.
    PrintDroppedPackages(package, plan->installedFile, plan, depth + 1);
    PrintDroppedPackages(package, plan->previousFile, plan, depth + 1);
}

// True for a folder as well as a file; any failure to read the attributes counts as absent.
bool FileExists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Returns 0 when the plan was printed, 1 for a bad command line and 2 when the data files cannot
// be loaded or memory runs out.
int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: uninstplan PROGRAM_FOLDER\n", stderr);
        return 1;
    }
    Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    Uninstall_CreateCancelLock();
    // Set before the first load, so that complaints from the loaders go to stderr instead of a
    // message box.
    Uninstall_SetMessageBoxFunction(PrintMessage);

    Plan plan;
    memset(&plan, 0, sizeof plan);
    // The full path, as the uninstaller in that folder would find its own.
    if (GetFullPathNameA(argv[1], DM_MAX_PATH, plan.programFolder, nullptr) >= DM_MAX_PATH - 16) {
        fputs("uninstplan: the folder's path is too long\n", stderr);
        return 1;
    }
    RemoveTrailingBackslash(plan.programFolder);
    // The margin of 16 in the length check above leaves room for the longer name: a backslash and
    // the 13 characters of "uninstall.inf".
    BuildPathFromDirAndFname(plan.programFolder, "uninstall.inf", plan.installedFile, DM_MAX_PATH);
    BuildPathFromDirAndFname(plan.programFolder, "previous.inf", plan.previousFile, DM_MAX_PATH);
    // Must come before the printing: PrintAbsentFiles and PrintAbsentFolders fetch this base path
    // again to complete the paths in the entries.
    UninstPkg_SetBasePath(plan.programFolder);
    UninstData_ReadString(plan.installedFile, "Overall", "StartMenu", plan.startMenuFolder,
                          sizeof plan.startMenuFolder);

    printf("program folder  %s\n", plan.programFolder);
    printf("data files      uninstall.inf %s, previous.inf %s\n",
           FileExists(plan.installedFile) ? "present" : "absent",
           FileExists(plan.previousFile) ? "present" : "absent");
    printf("start menu      %s\n",
           plan.startMenuFolder[0] ? plan.startMenuFolder : "(none: no shortcut is deleted)");

    UninstPkg root;
    // Both data files are loaded into this one root, which gives the merged tree, so it has to
    // start out empty.
    memset(&root, 0, sizeof root);
    if (UninstPkg_Load(&root, "Overall", plan.installedFile, nullptr) != UNINST_OK ||
        UninstPkg_Load(&root, "Overall", plan.previousFile, nullptr) != UNINST_OK) {
        fputs("uninstplan: the data files could not be loaded; the uninstaller would stop\n",
              stderr);
        // The first file may have loaded before the second one failed, so what the root already
        // holds is released.
        UninstPkg_SetEmpty(&root);
        return 2;
    }
    printf("in all          %lu files, %lu bytes\n\n",
           (unsigned long)UninstPkg_GetTotalFiles(&root),
           (unsigned long)UninstPkg_GetTotalPkgsSize(&root));
    // What a complete uninstall would do: every package goes.
    UninstPkg_SetRemoveFlags(&root, 1);
    // The plan is begun once the packages are marked for removal, and stays open for every folder
    // question up to UninstPkg_EndPlan, the one about the start menu folder included.
    plan.walk = UninstPkg_BeginPlan(&root);
    if (!plan.walk) {
        fputs("uninstplan: out of memory\n", stderr);
        UninstPkg_SetEmpty(&root);
        return 2;
    }
    // Opened once around the whole tree, not per package, so that a file named by two packages
    // gives up its shared use only once.
    UninstShared_BeginRemoval();
    PrintPackage(&root, &plan, 0);
    UninstShared_EndRemoval();
    if (plan.startMenuFolder[0] != '\0') {
        char action[200];
        uint32_t strangers = 0;
        const int decision =
            UninstDir_GetStartMenuAction(plan.walk, plan.startMenuFolder, &strangers);
        printf("\nstart menu      %s: %s\n", plan.startMenuFolder,
               DescribeFolderAction(decision, strangers, action));
    }
    // The plan was begun on root, so it is closed before the tree is emptied.
    UninstPkg_EndPlan();
    UninstPkg_SetEmpty(&root);
    return 0;
}
