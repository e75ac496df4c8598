// The cost of loading and removing an installation of N files in N / 100 packages, both
// data files present with half of the entries in both, against a bare DeleteFileA loop
// over the same files.  run-benchmarks.sh runs each step as its own process from a
// stopped wineserver and prints the ratios and the growth from one N to the next.
//
//   bench_uninstall layout N FOLDER     lays out the files and both data files
//   bench_uninstall uninstall N FOLDER  loads the tree and removes it, as the flows do
//   bench_uninstall floor N FOLDER      deletes the same files with DeleteFileA alone
#include <windows.h>

#include <objbase.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "package.h"
#include "uninstall.h"

namespace {

const int kFilesPerPackage = 100;
// One file in this many asks for its shortcuts to be deleted, so that the shortcut
// folders are listed as a removal with shortcuts lists them.
const int kShortcutEvery = 100;

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

std::string PackageFolder(const std::string& folder, int package)
{
    return folder + "\\p" + std::to_string(package);
}

std::string FilePath(const std::string& folder, int file)
{
    return PackageFolder(folder, file / kFilesPerPackage) + "\\file" + std::to_string(file) +
        ".dll";
}

bool WriteText(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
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
        if (!WriteText(FilePath(folder, i), "installed")) {
            fprintf(stderr, "bench_uninstall: cannot write %s\n", FilePath(folder, i).c_str());
            return 1;
        }
    }
    // Half of every package's entries stand in both files.
    if (!WriteText(folder + "\\uninstall.inf", DataFileText(folder, files, 0.0, 0.75)) ||
        !WriteText(folder + "\\previous.inf", DataFileText(folder, files, 0.25, 1.0)))
        return 1;
    if (SUCCEEDED(CoInitialize(nullptr))) {
        for (int i = 0; i < 5; ++i)
            CreateShortcut((folder + "\\Start Menu\\Link " + std::to_string(i) + ".lnk").c_str(),
                           FilePath(folder, i * kShortcutEvery).c_str());
        CoUninitialize();
    }
    return 0;
}

int Uninstall(int files, const std::string& folder)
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
    const double loadStart = Now();
    int code = UninstPkg_Load(&root, "Overall", installed.c_str(), &progress);
    if (code == UNINST_OK)
        code = UninstPkg_Load(&root, "Overall", previous.c_str(), &progress);
    const double loadEnd = Now();
    if (code != UNINST_OK || UninstPkg_GetTotalFiles(&root) != static_cast<uint32_t>(files)) {
        fprintf(stderr, "bench_uninstall: loaded %lu of %d files\n",
                (unsigned long)UninstPkg_GetTotalFiles(&root), files);
        return 1;
    }

    UninstPkg_SetRemoveFlags(&root, 1);
    std::string startMenu = folder + "\\Start Menu";
    uint32_t restartNeeded = 0;
    progress = 0;
    ProgDlg_StartOperation(IDS_REMOVING_FILES, -1, files);
    const double removeStart = Now();
    UninstPkg_RemoveSystemEdits(&root);
    code = UninstPkg_RemoveFiles(&root, startMenu.c_str(), &restartNeeded, &progress);
    UninstPkg_RemoveFolders(&root);
    const double removeEnd = Now();
    UninstPkg_SetEmpty(&root);
    if (code != UNINST_OK ||
        GetFileAttributesA(FilePath(folder, files - 1).c_str()) != INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "bench_uninstall: the removal did not remove the files\n");
        return 1;
    }
    printf("load %.3f\nremove %.3f\n", loadEnd - loadStart, removeEnd - removeStart);
    return 0;
}

int Floor(int files, const std::string& folder)
{
    const double start = Now();
    int deleted = 0;
    for (int i = 0; i < files; ++i)
        deleted += DeleteFileA(FilePath(folder, i).c_str()) ? 1 : 0;
    const double end = Now();
    if (deleted != files) {
        fprintf(stderr, "bench_uninstall: the floor deleted %d of %d files\n", deleted, files);
        return 1;
    }
    printf("floor %.3f\n", end - start);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || atoi(argv[2]) < kFilesPerPackage) {
        fputs("usage: bench_uninstall layout|uninstall|floor N FOLDER\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const int files = atoi(argv[2]);
    const std::string folder = argv[3];
    if (mode == "layout")
        return Layout(files, folder);
    if (mode == "uninstall")
        return Uninstall(files, folder);
    if (mode == "floor")
        return Floor(files, folder);
    fputs("usage: bench_uninstall layout|uninstall|floor N FOLDER\n", stderr);
    return 2;
}
