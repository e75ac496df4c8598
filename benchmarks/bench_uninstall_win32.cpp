// The cost of loading and removing an installation of N files in N / 100 packages, both
// data files present with half of the entries in both, against a bare DeleteFileA loop
// over the same files.  run-benchmarks.sh runs each step as its own process from a
// stopped wineserver and prints the ratios and the growth from one N to the next.
//
//   bench_uninstall layout N FOLDER     lays out the files and both data files
//   bench_uninstall uninstall N FOLDER  loads the tree and removes it, as the flows do
//   bench_uninstall partial N FOLDER    the same, but the first package stays, so every
//                                       file removed is checked against what stays
//   bench_uninstall floor N FOLDER      deletes the same files with DeleteFileA alone
//   bench_uninstall layout-siblings N FOLDER, layout-onepackage N FOLDER
//                                       the same files, each in a package of its own or
//                                       all in one package, every entry in both files
//   bench_uninstall load N FOLDER       loads both data files, as the flows do
//   bench_uninstall layout-always N FOLDER, layout-plain N FOLDER
//                                       N files in 200 folders of one package, each folder
//                                       listed to go with all it holds, or only if empty
//   bench_uninstall folders N FOLDER    removes the files, then times the folders' removal
//   bench_uninstall ownership N FOLDER  times the ownership check of FOLDER (all N files
//                                       and 200 folders below it listed), nothing removed
//   bench_uninstall sections N FOLDER   reads every package section of both files once
//                                       through the profile functions, the least a load
//                                       of them can cost
#include <windows.h>

#include <objbase.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_datafile_win32.h"
#include "bench_harness_win32.h"
#include "package_win32.h"
#include "test_scratch_win32.h"
#include "uninstall_win32.h"

namespace {

const int kFilesPerPackage = 100;
// One file in this many asks for its shortcuts to be deleted, so that the shortcut
// folders are listed as a removal with shortcuts lists them.
const int kShortcutEvery = 100;

std::string PackageFolder(const std::string& folder, int package)
{
    return folder + "\\p" + std::to_string(package);
}

std::string FilePath(const std::string& folder, int file)
{
    return PackageFolder(folder, file / kFilesPerPackage) + "\\file" + std::to_string(file) +
        ".dll";
}

// Entries [first, last) of every package of perPackage files go into one data file.
std::string DataFileText(const std::string& folder, int files, int perPackage, double first,
                         double last)
{
    const int packages = files / perPackage;
    std::string text =
        "[Overall]\r\nName=Benchmark suite\r\nStartMenu=" + folder + "\\Start Menu\r\nPackages=";
    for (int p = 0; p < packages; ++p)
        text += (p ? ",P" : "P") + std::to_string(p);
    text += "\r\n";
    const int from = static_cast<int>(first * perPackage);
    const int to = static_cast<int>(last * perPackage);
    for (int p = 0; p < packages; ++p) {
        text += "[P" + std::to_string(p) + "]\r\nName=Package " + std::to_string(p) +
            "\r\nFileCount=" + std::to_string(to - from) + "\r\n";
        for (int i = from; i < to; ++i) {
            const int file = p * perPackage + i;
            const char* shortcuts = file % kShortcutEvery == 0 ? "Y" : "N";
            text += "File" + std::to_string(i - from + 1) + "=N," + shortcuts + "," +
                FilePath(folder, file) + "\r\n";
        }
    }
    return text;
}

int LayoutFiles(int files, const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\Start Menu").c_str(), nullptr);
    for (int p = 0; p < files / kFilesPerPackage; ++p)
        CreateDirectoryA(PackageFolder(folder, p).c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
        if (!WriteWholeFile(FilePath(folder, i), "installed")) {
            fprintf(stderr, "bench_uninstall: cannot write %s\n", FilePath(folder, i).c_str());
            return 1;
        }
    }
    return 0;
}

int Layout(int files, const std::string& folder)
{
    if (LayoutFiles(files, folder) != 0)
        return 1;
    // Half of every package's entries stand in both files.
    const int perPackage = kFilesPerPackage;
    if (!BenchWriteDataFile(folder + "\\uninstall.inf",
                            DataFileText(folder, files, perPackage, 0.0, 0.75)) ||
        !BenchWriteDataFile(folder + "\\previous.inf",
                            DataFileText(folder, files, perPackage, 0.25, 1.0)))
        return 1;
    if (SUCCEEDED(CoInitialize(nullptr))) {
        for (int i = 0; i < 5; ++i)
            CreateShortcut((folder + "\\Start Menu\\Link " + std::to_string(i) + ".lnk").c_str(),
                           FilePath(folder, i * kShortcutEvery).c_str());
        CoUninitialize();
    }
    return 0;
}

int Uninstall(int files, const std::string& folder, bool keepFirstPackage)
{
    Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    Uninstall_CreateCancelLock();
    CoInitialize(nullptr);
    // The removal runs beside the progress dialog, as the flows run it.
    LaunchProgressThread();
    ProgDlg_Show(TRUE);

    const std::string installed = folder + "\\uninstall.inf";
    const std::string previous = folder + "\\previous.inf";
    UninstPkg root;
    memset(&root, 0, sizeof root);
    uint32_t progress = 0;
    ProgDlg_StartOperation(IDS_LOADING_INSTALLED, -1, files);
    const double loadStart = BenchNow();
    int code = UninstPkg_Load(&root, "Overall", installed.c_str(), &progress);
    if (code == UNINST_OK)
        code = UninstPkg_Load(&root, "Overall", previous.c_str(), &progress);
    const double loadEnd = BenchNow();
    if (code != UNINST_OK || UninstPkg_GetTotalFiles(&root) != static_cast<uint32_t>(files)) {
        fprintf(stderr, "bench_uninstall: loaded %lu of %d files\n",
                (unsigned long)UninstPkg_GetTotalFiles(&root), files);
        return 1;
    }

    UninstPkg_SetRemoveFlags(&root, 1);
    if (keepFirstPackage)
        root.children[0].remove = 0;
    std::string startMenu = folder + "\\Start Menu";
    uint32_t restartNeeded = 0;
    progress = 0;
    ProgDlg_StartOperation(IDS_REMOVING_FILES, -1, files);
    const double removeStart = BenchNow();
    UninstPkg_RemoveSystemEdits(&root);
    code = UninstPkg_RemoveFiles(&root, startMenu.c_str(), &restartNeeded, &progress);
    UninstPkg_RemoveFolders(&root);
    const double removeEnd = BenchNow();
    UninstPkg_SetEmpty(&root);
    const bool firstStayed =
        GetFileAttributesA(FilePath(folder, 0).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (code != UNINST_OK || firstStayed != keepFirstPackage ||
        GetFileAttributesA(FilePath(folder, files - 1).c_str()) != INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "bench_uninstall: the removal did not remove the files\n");
        return 1;
    }
    printf("load %.3f\nremove %.3f\n", loadEnd - loadStart, removeEnd - removeStart);
    return 0;
}

int UninstallAll(int files, const std::string& folder)
{
    return Uninstall(files, folder, false);
}

int UninstallAllButFirst(int files, const std::string& folder)
{
    return Uninstall(files, folder, true);
}

// Every entry in both files, so that the second load merges every package.
int LayoutMerged(int files, const std::string& folder, int perPackage)
{
    if (LayoutFiles(files, folder) != 0)
        return 1;
    const std::string text = DataFileText(folder, files, perPackage, 0.0, 1.0);
    return BenchWriteDataFile(folder + "\\uninstall.inf", text) &&
            BenchWriteDataFile(folder + "\\previous.inf", text)
        ? 0
        : 1;
}

int LayoutSiblings(int files, const std::string& folder)
{
    return LayoutMerged(files, folder, 1);
}

int LayoutOnePackage(int files, const std::string& folder)
{
    return LayoutMerged(files, folder, files);
}

int LoadBoth(int files, const std::string& folder)
{
    UninstPkg root;
    const double start = BenchNow();
    const int code = BenchLoadTree(&root, folder, true);
    const double end = BenchNow();
    const uint32_t loaded = UninstPkg_GetTotalFiles(&root);
    UninstPkg_SetEmpty(&root);
    if (code != UNINST_OK || loaded != static_cast<uint32_t>(files)) {
        fprintf(stderr, "bench_uninstall: loaded %lu of %d files\n", (unsigned long)loaded, files);
        return 1;
    }
    printf("load %.3f\n", end - start);
    return 0;
}

const int kFolderCount = 200;

std::string FolderOfFolders(const std::string& folder, int index)
{
    return folder + "\\f" + std::to_string(index);
}

std::string FileInFolders(const std::string& folder, int file)
{
    return FolderOfFolders(folder, file % kFolderCount) + "\\file" + std::to_string(file) + ".dll";
}

int LayoutFolders(int files, const std::string& folder, bool removeAlways)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string text =
        "[Overall]\r\nPackages=P\r\n[P]\r\nName=Folders\r\nFileCount=" + std::to_string(files) +
        "\r\nFolderCount=" + std::to_string(kFolderCount) + "\r\n";
    for (int i = 0; i < kFolderCount; ++i) {
        CreateDirectoryA(FolderOfFolders(folder, i).c_str(), nullptr);
        text += "Folder" + std::to_string(i + 1) + (removeAlways ? "=N,Y," : "=N,N,") +
            FolderOfFolders(folder, i) + "\r\n";
    }
    for (int i = 0; i < files; ++i) {
        if (!WriteWholeFile(FileInFolders(folder, i), "installed"))
            return 1;
        text += "File" + std::to_string(i + 1) + "=N,N," + FileInFolders(folder, i) + "\r\n";
    }
    return BenchWriteDataFile(folder + "\\uninstall.inf", text) ? 0 : 1;
}

int LayoutAlways(int files, const std::string& folder)
{
    return LayoutFolders(files, folder, true);
}

int LayoutPlain(int files, const std::string& folder)
{
    return LayoutFolders(files, folder, false);
}

bool LoadFolders(int files, const std::string& folder, UninstPkg* root)
{
    Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    Uninstall_CreateCancelLock();
    // The program folder lies beside the folders, as another vendor's folders lie
    // beside the suite's: a program in a drive root would have the guard refuse all.
    const std::string programFolder = folder + "-program";
    CreateDirectoryA(programFolder.c_str(), nullptr);
    UninstPkg_SetBasePath(programFolder.c_str());
    memset(root, 0, sizeof *root);
    if (UninstPkg_Load(root, "Overall", (folder + "\\uninstall.inf").c_str(), nullptr) !=
            UNINST_OK ||
        UninstPkg_GetTotalFiles(root) != static_cast<uint32_t>(files)) {
        fprintf(stderr, "bench_uninstall: the folders' data file did not load\n");
        return false;
    }
    UninstPkg_SetRemoveFlags(root, 1);
    return true;
}

int RemoveFolders(int files, const std::string& folder)
{
    UninstPkg root;
    if (!LoadFolders(files, folder, &root))
        return 1;
    uint32_t restartNeeded = 0;
    UninstPkg_RemoveFiles(&root, nullptr, &restartNeeded, nullptr);
    const double start = BenchNow();
    UninstPkg_RemoveFolders(&root);
    const double end = BenchNow();
    UninstPkg_SetEmpty(&root);
    if (IsDir(FolderOfFolders(folder, 0).c_str())) {
        fprintf(stderr, "bench_uninstall: the folders were not removed\n");
        return 1;
    }
    printf("folders %.3f\n", end - start);
    return 0;
}

int CheckOwnership(int files, const std::string& folder)
{
    UninstPkg root;
    UninstRemoval* walk = LoadFolders(files, folder, &root) ? UninstPkg_BeginPlan(&root) : nullptr;
    if (!walk)
        return 1;
    UninstDir top = {};
    top.exists = 1;
    top.removeAlways = 1;
    lstrcpynA(top.path, folder.c_str(), sizeof top.path);
    // The data file itself is no file of the installation's: one stranger.
    uint32_t strangers = 0;
    const double start = BenchNow();
    const int action = UninstDir_GetAction(walk, &top, &strangers);
    const double end = BenchNow();
    UninstPkg_EndPlan();
    UninstPkg_SetEmpty(&root);
    printf("ownership %.3f (action %d, %lu not the installation's)\n", end - start, action,
           (unsigned long)strangers);
    return 0;
}

int ReadSections(int, const std::string& folder)
{
    const char* const files[] = {"\\uninstall.inf", "\\previous.inf"};
    std::string names[2];
    for (int f = 0; f < 2; ++f) {
        std::vector<char> list(1 << 24);
        const std::string file = folder + files[f];
        DWORD length = GetPrivateProfileStringA("Overall", "Packages", "", list.data(), list.size(),
                                                file.c_str());
        names[f].assign(list.data(), length);
    }
    const double start = BenchNow();
    std::vector<char> block(64 * 1024);
    for (int f = 0; f < 2; ++f) {
        const std::string file = folder + files[f];
        size_t from = 0;
        while (from <= names[f].size()) {
            size_t comma = names[f].find(',', from);
            if (comma == std::string::npos)
                comma = names[f].size();
            const std::string section = names[f].substr(from, comma - from);
            GetPrivateProfileSectionA(section.c_str(), block.data(), block.size(), file.c_str());
            from = comma + 1;
        }
    }
    printf("sections %.3f\n", BenchNow() - start);
    return 0;
}

int Floor(int files, const std::string& folder)
{
    return BenchFloor("bench_uninstall", "deleted", files,
                      [&](int i) { return DeleteFileA(FilePath(folder, i).c_str()); });
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchStep steps[] = {
        {"layout", Layout},
        {"uninstall", UninstallAll},
        {"partial", UninstallAllButFirst},
        {"floor", Floor},
        {"layout-siblings", LayoutSiblings},
        {"layout-onepackage", LayoutOnePackage},
        {"load", LoadBoth},
        {"layout-always", LayoutAlways},
        {"layout-plain", LayoutPlain},
        {"folders", RemoveFolders},
        {"ownership", CheckOwnership},
        {"sections", ReadSections},
    };
    return BenchRunStep("bench_uninstall", kFilesPerPackage, steps, argc, argv);
}
