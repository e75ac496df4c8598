// The package tree on the machine: loading a section with its sub-packages from the data
// files (merging what a second file adds), and the depth-first removal walks.
#include <windows.h>

#include <string.h>

#include <new>

#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

const int kTextFieldSize = DM_MAX_PATH;

// The sections on the path from the root of the load under way, and the records it has
// loaded, so that a "Packages" list cannot make the load run for ever.
struct TreeLoad {
    const char* path[UNINST_MAX_PACKAGE_DEPTH];
    int depth;
    uint32_t records;
};
TreeLoad* g_treeLoad;

UninstRemoval* g_currentRemoval;
char g_chosenBasePath[DM_MAX_PATH];

bool IsOnPathFromRoot(const TreeLoad* load, const char* name)
{
    for (int i = 0; i < load->depth; ++i) {
        if (lstrcmpiA(load->path[i], name) == 0)
            return true;
    }
    return false;
}

// 1 when name may be loaded below the package at the end of the path.
bool MayLoadSubPackage(const TreeLoad* load, const char* name)
{
    return load->depth < UNINST_MAX_PACKAGE_DEPTH && load->records < UNINST_MAX_PACKAGE_RECORDS &&
        !IsOnPathFromRoot(load, name);
}

// The first of the indexed sub-packages with the name, as a scan in list order finds it.
UninstPkg* FindChild(UninstPkg* children, const UninstHashIndex* index, const char* name)
{
    const uint32_t hash = UninstText_HashNoCase(name, 0);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(index, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(index, hash, &cursor)) {
        if (DmText_EqualsNoCase(children[i].name, name))
            return &children[i];
    }
    return nullptr;
}

int LoadChildren(UninstPkg* package, const char* dataFile, uint32_t* progressCounter)
{
    char* list = UninstData_ReadPackageList(dataFile, package->name);
    if (!list)
        return UNINST_ERR_NO_MEMORY;
    const uint32_t present = package->childCount;
    char** names = static_cast<char**>(
        calloc(static_cast<size_t>(CountCharInString(list, ',')) + 1, sizeof(char*)));
    if (!names) {
        free(list);
        return UNINST_ERR_NO_MEMORY;
    }
    const uint32_t promised = UninstPkg_SplitPackageList(list, names);
    // By name, so that a second data file that lists thousands of siblings merges each
    // with one lookup instead of a scan of them all.
    UninstHashIndex presentByName;
    if (!UninstHashIndex_OfTexts(&presentByName, package->children, present, &UninstPkg::name)) {
        free(names);
        free(list);
        return UNINST_ERR_NO_MEMORY;
    }

    uint32_t capacity = present;
    uint32_t kept = 0;
    int code = UNINST_OK;
    for (uint32_t i = 0; i < promised && code == UNINST_OK; ++i) {
        const char* name = names[i];
        if (!name) {
            code = UNINST_ERR_PACKAGE;  // the list ended with a comma
            break;
        }
        if (name[0] != '\0') {
            if (!MayLoadSubPackage(g_treeLoad, name)) {
                code = UNINST_ERR_PACKAGE;
                break;
            }
            UninstPkg* record = FindChild(package->children, &presentByName, name);
            const bool isNew = record == nullptr;
            if (isNew) {
                if (!UninstArray_Grow(&package->children, &capacity, present + kept)) {
                    code = UNINST_ERR_NO_MEMORY;
                    break;
                }
                record = &package->children[present + kept];
            }
            code = UninstPkg_Load(record, name, dataFile, progressCounter);
            if (code != UNINST_OK)
                break;
            if (UninstPkg_IsEmpty(record))
                UninstPkg_SetEmpty(record);  // a new record's slot is free again
            else if (isNew)
                ++kept;
        }
        if (Uninstall_HasUserCancelled())
            code = UNINST_USER_CANCELLED;
    }
    // Also on failure, so that emptying the package releases what this call loaded.
    package->childCount = present + kept;
    UninstHashIndex_Free(&presentByName);
    free(names);
    free(list);
    return code;
}

int LoadPackage(UninstPkg* package, const char* section, const char* dataFile,
                uint32_t* progressCounter)
{
    // The first file that names a package, or gives it a title or description, wins.
    if (package->name[0] == '\0')
        DmText_Copy(package->name, section, sizeof package->name);
    if (package->displayName[0] == '\0')
        UninstData_ReadString(dataFile, section, "Name", package->displayName, kTextFieldSize);
    if (package->description[0] == '\0')
        UninstData_ReadString(dataFile, section, "Description", package->description,
                              kTextFieldSize);
    int code = UninstDir_LoadAll(&package->folders, &package->folderCount, section, dataFile);
    if (code == UNINST_OK)
        code = UninstFile_LoadAll(&package->files, &package->fileCount, section, dataFile,
                                  progressCounter);
    if (code == UNINST_OK)
        code = SystemEdit_LoadAll(&package->edits, &package->editCount, section, dataFile);
    if (code == UNINST_OK) {
        TreeLoad* load = g_treeLoad;
        load->path[load->depth++] = package->name;
        code = LoadChildren(package, dataFile, progressCounter);
        --load->depth;
    }
    return code;
}

bool AreAllMarked(const UninstPkg* package)
{
    if (!package->remove)
        return false;
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (!AreAllMarked(&package->children[i]))
            return false;
    }
    return true;
}

// The removal of a walk from its tree's root: what stays, and whether all goes.
class RemovalScope {
public:
    explicit RemovalScope(const UninstPkg* root)
    {
        memset(&kept_, 0, sizeof kept_);
        memset(&removal_, 0, sizeof removal_);
        removal_.kept = &kept_;
        // The data files' folder is the program folder, also for a tool that reads an
        // installation elsewhere.
        if (g_chosenBasePath[0] != '\0') {
            DmText_Copy(programFolder_, g_chosenBasePath, sizeof programFolder_);
            RemoveTrailingBackslash(programFolder_);
            removal_.programFolder = programFolder_;
        } else {
            removal_.programFolder = Uninstall_GetProgramFolder();
        }
        removal_.completeUninstall = AreAllMarked(root);
        removal_.root = root;
        ready_ = UninstKeepSet_Build(&kept_, root) != 0;
        previous_ = g_currentRemoval;
        if (ready_)
            g_currentRemoval = &removal_;
    }
    ~RemovalScope()
    {
        g_currentRemoval = previous_;
        UninstDir_EndWalk(&removal_);
        UninstFile_EndWalk(&removal_);
        UninstKeepSet_Free(&kept_);
    }
    RemovalScope(const RemovalScope&) = delete;
    RemovalScope& operator=(const RemovalScope&) = delete;

    // Without the set of what stays nothing may be removed on its word.
    bool ready() const { return ready_; }
    UninstRemoval* removal() { return &removal_; }

private:
    UninstKeepSet kept_;
    UninstRemoval removal_;
    char programFolder_[DM_MAX_PATH];
    UninstRemoval* previous_;
    bool ready_;
};

// Depth first, sub-packages before their parent, acting on the marked ones; a cancel
// stops the walk.
template<typename Action>
void WalkMarkedPackages(UninstPkg* package, Action act)
{
    for (uint32_t i = 0; i < package->childCount; ++i) {
        WalkMarkedPackages(&package->children[i], act);
        if (Uninstall_HasUserCancelled())
            return;
    }
    if (package->remove)
        act(package);
}

int RemoveFilesOf(UninstPkg* package, const char* startMenuFolder, uint32_t* restartNeeded,
                  uint32_t* progressCounter)
{
    for (uint32_t i = 0; i < package->childCount; ++i) {
        int code =
            RemoveFilesOf(&package->children[i], startMenuFolder, restartNeeded, progressCounter);
        if (code != UNINST_OK)
            return code;
        if (Uninstall_HasUserCancelled())
            return UNINST_USER_CANCELLED;
    }
    if (package->remove && package->fileCount > 0) {
        // A cancel given while the package before was being loaded or removed stops the
        // walk before this package's first file goes.
        if (Uninstall_HasUserCancelled())
            return UNINST_USER_CANCELLED;
        for (uint32_t i = 0; i < package->fileCount; ++i) {
            UninstFile_Remove(&package->files[i], startMenuFolder, restartNeeded, progressCounter);
            if (Uninstall_HasUserCancelled())
                return UNINST_USER_CANCELLED;
        }
    }
    return Uninstall_HasUserCancelled() ? UNINST_USER_CANCELLED : UNINST_OK;
}

// The walk that UninstPkg_BeginPlan opened.
RemovalScope* g_plan;

}  // namespace

int Uninstall_InsertTrueBasePath(const char* basePath, char* path, int size)
{
    char windowsDir[DM_MAX_PATH];
    char systemDir[DM_MAX_PATH];
    GetPlatformFolder(GetWindowsDirectoryA, windowsDir);
    GetPlatformFolder(GetSystemDirectoryA, systemDir);
    return Uninstall_ExpandPathToken(basePath, windowsDir, systemDir, path, size);
}

int UninstPkg_GetBasePath(char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    if (g_chosenBasePath[0] != '\0')
        return DmText_Copy(out, g_chosenBasePath, outSize) == lstrlenA(g_chosenBasePath);
    if (!GetSourcePath(nullptr, out, outSize)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

void UninstPkg_SetBasePath(const char* folder)
{
    g_chosenBasePath[0] = '\0';
    if (folder && lstrlenA(folder) < DM_MAX_PATH)
        lstrcpynA(g_chosenBasePath, folder, DM_MAX_PATH);
}

int UninstPkg_Load(UninstPkg* package, const char* section, const char* dataFile,
                   uint32_t* progressCounter)
{
    TreeLoad load;
    const bool outermost = g_treeLoad == nullptr;
    if (outermost) {
        memset(&load, 0, sizeof load);
        g_treeLoad = &load;
        UninstData_BeginLoad();
        UninstProgress_Begin();
    } else {
        ++g_treeLoad->records;
    }
    const int code = LoadPackage(package, section, dataFile, progressCounter);
    if (outermost) {
        UninstProgress_End();
        UninstData_EndLoad();
        g_treeLoad = nullptr;
    }
    if (code == UNINST_OK)
        return UNINST_OK;
    ErrMsg(ProgDlg_GetHandle(), code, section);
    UninstPkg_SetEmpty(package);
    return UNINST_ALREADY_REPORTED;
}

UninstRemoval* UninstPkg_CurrentRemoval(void)
{
    return g_currentRemoval;
}

UninstRemoval* UninstPkg_BeginPlan(const UninstPkg* root)
{
    UninstPkg_EndPlan();
    g_plan = new (std::nothrow) RemovalScope(root);
    if (g_plan && g_plan->ready())
        return g_plan->removal();
    UninstPkg_EndPlan();
    return nullptr;
}

void UninstPkg_EndPlan(void)
{
    delete g_plan;
    g_plan = nullptr;
}

void UninstPkg_RemoveSystemEdits(UninstPkg* package)
{
    // A class of the classes root goes when the files it names are the tree's.  Without
    // the scope (no memory) only the program folder's files count, which keeps more.
    RemovalScope scope(package);
    WalkMarkedPackages(package, [](UninstPkg* marked) {
        SystemEdit_DeleteEdits(marked->edits, marked->editCount);
    });
}

int UninstPkg_RemoveFiles(UninstPkg* package, const char* startMenuFolder, uint32_t* restartNeeded,
                          uint32_t* progressCounter)
{
    RemovalScope scope(package);
    if (!scope.ready())
        return UNINST_ERR_NO_MEMORY;
    UninstFile_BeginRemoval(startMenuFolder);
    const int code = RemoveFilesOf(package, startMenuFolder, restartNeeded, progressCounter);
    UninstFile_EndRemoval();
    return code;
}

void UninstPkg_RemoveFolders(UninstPkg* package)
{
    RemovalScope scope(package);
    if (scope.ready()) {
        WalkMarkedPackages(package, [&scope](UninstPkg* marked) {
            UninstDir_RemoveFoldersIn(scope.removal(), marked->folders, marked->folderCount);
        });
    }
}

void UninstPkg_RemoveStartMenuFolder(UninstPkg* package, const char* folder)
{
    RemovalScope scope(package);
    if (scope.ready())
        UninstDir_RemoveStartMenuFolder(scope.removal(), folder);
}
