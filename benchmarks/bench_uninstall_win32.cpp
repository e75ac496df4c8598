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
#include <windows.h>

#include <objbase.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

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

// Entries [first, last) of every package go into one data file.
std::string DataFileText(const std::string& folder, int files, double first, double last)
{
    const int packages = files / kFilesPerPackage;
    std::string text =
        "[Overall]\r\nName=Benchmark suite\r\nStartMenu=" + folder + "\\Start Menu\r\nPackages=";
    for (int p = 0; p < packages; ++p)
        text += (p ? ",P" : "P") + std::to_string(p);
    text += "\r\n";
    const int from = static_cast<int>(first * kFilesPerPackage);
    const int to = static_cast<int>(last * kFilesPerPackage);
    for (int p = 0; p < packages; ++p) {
        text += "[P" + std::to_string(p) + "]\r\nName=Package " + std::to_string(p) +
            "\r\nFileCount=" + std::to_string(to - from) + "\r\n";
        for (int i = from; i < to; ++i) {
            const int file = p * kFilesPerPackage + i;
            const char* shortcuts = file % kShortcutEvery == 0 ? "Y" : "N";
            text += "File" + std::to_string(i - from + 1) + "=N," + shortcuts + "," +
                FilePath(folder, file) + "\r\n";
        }
    }
    return text;
}

int Layout(int files, const std::string& folder)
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
    // Half of every package's entries stand in both files.
    if (!WriteWholeFile(folder + "\\uninstall.inf", DataFileText(folder, files, 0.0, 0.75)) ||
        !WriteWholeFile(folder + "\\previous.inf", DataFileText(folder, files, 0.25, 1.0)))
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
    };
    return BenchRunStep("bench_uninstall", kFilesPerPackage, steps, argc, argv);
}
