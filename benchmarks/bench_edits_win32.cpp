// Loading and undoing the folders and system edits of an installation, under Wine.
//   bench_edits layout N FOLDER   lays out N folders and N system edits in N / 40
//                                 packages, listed by both data files (half of them in
//                                 both), with their registry values and system.ini words
//   bench_edits run N FOLDER      loads the tree and removes the edits and the folders,
//                                 as the flows do, and prints the seconds of each step
//   bench_edits floor N FOLDER    removes the same folders with RemoveDirectoryA alone
//   bench_edits layout-always N FOLDER, layout-plain N FOLDER
//                                 N empty folders in the program folder, listed by one
//                                 package as folders that go whole, or as plain ones
//   bench_edits folders N FOLDER  loads that package and removes its folders
//   bench_edits section N FOLDER  reads and releases a section of N lines (a restart
//                                 list of that length) from FOLDER\big.ini
//   bench_edits ownership N FOLDER  judges N registry keys below a vendor and a few
//                                 hundred classes whose files are N files' tree's,
//                                 and prints the microseconds per key of each
// Each step is meant to run as its own process from a stopped wineserver.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench_datafile_win32.h"
#include "bench_harness_win32.h"
#include "package_win32.h"
#include "test_scratch_win32.h"
#include "uninstall_win32.h"

namespace {

const int kEntriesPerPackage = 40;  // folders, and as many system edits
const int kWordsPerLine = 10;
const char kRegistryKey[] = "Software\\Duskmere Bench";

std::string FolderPath(const std::string& folder, int entry)
{
    return folder + "\\p" + std::to_string(entry / kEntriesPerPackage) + "\\f" +
        std::to_string(entry);
}

std::string IniSection(int entry)
{
    return "Bench p" + std::to_string(entry / kEntriesPerPackage);
}

std::string IniKey(int entry)
{
    return "drivers" + std::to_string((entry % kEntriesPerPackage) / kWordsPerLine);
}

std::string Word(int entry)
{
    return "w" + std::to_string(entry) + ".drv";
}

std::string RegistryPackageKey(int entry)
{
    return std::string(kRegistryKey) + "\\p" + std::to_string(entry / kEntriesPerPackage);
}

// The first half of a package's edits are words of system.ini, as a setup program records
// them line by line; the rest are registry values.
bool IsIniEntry(int entry)
{
    return entry % kEntriesPerPackage < kEntriesPerPackage / 2;
}

std::string EditLine(int entry)
{
    if (IsIniEntry(entry))
        return "N,N,N,SystemIni,," + IniSection(entry) + "," + IniKey(entry) + "," + Word(entry);
    return "N,N,N,RegKey,,HKEY_CURRENT_USER\\" + RegistryPackageKey(entry) + ",v" +
        std::to_string(entry) + ",";
}

// The entries from first to last (fractions of n) in one data file.
std::string DataFileText(const std::string& folder, int n, double first, double last)
{
    const int packages = n / kEntriesPerPackage;
    std::string text = "[Overall]\r\nPackages=";
    for (int p = 0; p < packages; ++p)
        text += (p ? ",p" : "p") + std::to_string(p);
    text += "\r\n";
    for (int p = 0; p < packages; ++p) {
        std::string folders;
        std::string edits;
        int count = 0;
        for (int i = 0; i < kEntriesPerPackage; ++i) {
            const int entry = p * kEntriesPerPackage + i;
            if (entry < first * n || entry >= last * n)
                continue;
            ++count;
            folders +=
                "Folder" + std::to_string(count) + "=N,N," + FolderPath(folder, entry) + "\r\n";
            edits += "SystemEdit" + std::to_string(count) + "=" + EditLine(entry) + "\r\n";
        }
        text += "[p" + std::to_string(p) + "]\r\nFolderCount=" + std::to_string(count) +
            "\r\nSystemEditCount=" + std::to_string(count) + "\r\n" + folders + edits;
    }
    return text;
}

int Layout(int n, const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string systemIni;
    for (int p = 0; p < n / kEntriesPerPackage; ++p) {
        CreateDirectoryA((folder + "\\p" + std::to_string(p)).c_str(), nullptr);
        systemIni += "[" + IniSection(p * kEntriesPerPackage) + "]\r\n";
        std::string line;
        for (int i = 0; i < kEntriesPerPackage / 2; ++i) {
            const int entry = p * kEntriesPerPackage + i;
            line += (line.empty() ? "" : " ") + Word(entry);
            if ((i + 1) % kWordsPerLine == 0) {
                systemIni += IniKey(entry) + "=" + line + "\r\n";
                line.clear();
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!CreateDirectoryA(FolderPath(folder, i).c_str(), nullptr)) {
            fprintf(stderr, "bench_edits: cannot make %s\n", FolderPath(folder, i).c_str());
            return 1;
        }
        if (!IsIniEntry(i))
            SetRegistryStringValue(HKEY_CURRENT_USER, RegistryPackageKey(i).c_str(),
                                   ("v" + std::to_string(i)).c_str(), "installed");
    }
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    if (!WriteWholeFile(std::string(windows) + "\\system.ini", systemIni) ||
        !BenchWriteDataFile(folder + "\\uninstall.inf", DataFileText(folder, n, 0.0, 0.75)) ||
        !BenchWriteDataFile(folder + "\\previous.inf", DataFileText(folder, n, 0.25, 1.0)))
        return 1;
    return 0;
}

int Run(int n, const std::string& folder)
{
    Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    Uninstall_CreateCancelLock();
    const std::string installed = folder + "\\uninstall.inf";
    const std::string previous = folder + "\\previous.inf";
    UninstPkg root;
    memset(&root, 0, sizeof root);
    const double loadStart = BenchNow();
    int code = UninstPkg_Load(&root, "Overall", installed.c_str(), nullptr);
    if (code == UNINST_OK)
        code = UninstPkg_Load(&root, "Overall", previous.c_str(), nullptr);
    const double loadEnd = BenchNow();
    uint32_t folders = 0;
    uint32_t edits = 0;
    for (uint32_t i = 0; i < root.childCount; ++i) {
        folders += root.children[i].folderCount;
        edits += root.children[i].editCount;
    }
    if (code != UNINST_OK || folders != static_cast<uint32_t>(n) ||
        edits != static_cast<uint32_t>(n)) {
        fprintf(stderr, "bench_edits: loaded %lu folders and %lu edits of %d\n",
                (unsigned long)folders, (unsigned long)edits, n);
        return 1;
    }
    UninstPkg_SetRemoveFlags(&root, 1);
    const double editsStart = BenchNow();
    UninstPkg_RemoveSystemEdits(&root);
    const double editsEnd = BenchNow();
    UninstPkg_RemoveFolders(&root);
    const double foldersEnd = BenchNow();
    UninstPkg_SetEmpty(&root);
    if (DoesRegKeyExistEx(HKEY_CURRENT_USER, kRegistryKey) ||
        GetFileAttributesA(FolderPath(folder, n - 1).c_str()) != INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "bench_edits: the removal left edits or folders behind\n");
        return 1;
    }
    printf("load %.3f\nedits %.3f\nfolders %.3f\n", loadEnd - loadStart, editsEnd - editsStart,
           foldersEnd - editsEnd);
    return 0;
}

// The folders of the trap below, inside the program folder: where a folder may go whole.
std::string TrapFolder(int entry)
{
    char base[MAX_PATH];
    GetSourcePath(nullptr, base, sizeof base);
    return std::string(base) + "\\trap\\f" + std::to_string(entry);
}

int LayoutFolders(int n, const std::string& folder, bool removeAlways)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(TrapFolder(0).substr(0, TrapFolder(0).rfind('\\')).c_str(), nullptr);
    std::string text =
        "[Overall]\r\nPackages=trap\r\n[trap]\r\nFolderCount=" + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        if (!CreateDirectoryA(TrapFolder(i).c_str(), nullptr))
            return 1;
        text += "Folder" + std::to_string(i + 1) + (removeAlways ? "=N,Y," : "=N,N,") +
            TrapFolder(i) + "\r\n";
    }
    return BenchWriteDataFile(folder + "\\uninstall.inf", text) ? 0 : 1;
}

int LayoutAlways(int n, const std::string& folder)
{
    return LayoutFolders(n, folder, true);
}

int LayoutPlain(int n, const std::string& folder)
{
    return LayoutFolders(n, folder, false);
}

int RemoveFolders(int n, const std::string& folder)
{
    UninstPkg root;
    const double start = BenchNow();
    const int code = BenchLoadTree(&root, folder, false);
    UninstPkg_SetRemoveFlags(&root, 1);
    UninstPkg_RemoveFolders(&root);
    const double end = BenchNow();
    UninstPkg_SetEmpty(&root);
    if (code != UNINST_OK ||
        GetFileAttributesA(TrapFolder(n - 1).c_str()) != INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "bench_edits: the folders were not removed\n");
        return 1;
    }
    printf("folders %.3f\n", end - start);
    return 0;
}

int ReadBigSection(int n, const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string file = folder + "\\big.ini";
    std::string text = "[rename]\r\n";
    for (int i = 0; i < n; ++i)
        text += "C:\\dest\\file" + std::to_string(i) + ".dll=C:\\src\\file" + std::to_string(i) +
            ".dll\r\n";
    if (!BenchWriteDataFile(file, text))
        return 1;
    const double start = BenchNow();
    IniSectionList* list = IniFile_ReadSection(file.c_str(), "rename");
    int lines = 0;
    for (const ListNode* p = list ? list->first : nullptr; p; p = p->next)
        ++lines;
    IniFile_FreeSectionList(&list);
    const double end = BenchNow();
    if (lines != n) {
        fprintf(stderr, "bench_edits: read %d of %d lines\n", lines, n);
        return 1;
    }
    printf("section %.3f\n", end - start);
    return 0;
}

int Floor(int n, const std::string& folder)
{
    return BenchFloor("bench_edits", "removed", n,
                      [&](int i) { return RemoveDirectoryA(FolderPath(folder, i).c_str()); });
}

// A class whose command names the program in FOLDER and whose icon a file elsewhere,
// listed last by a tree of n files: the worst case of the listed files' walk.
const int kOwnershipClasses = 200;

std::string BenchClassKey(int i)
{
    return "Software\\Classes\\DuskmereBench.Class" + std::to_string(i);
}

int Ownership(int n, const std::string& folder)
{
    Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    const std::string elsewhere = folder + "-elsewhere";
    const std::string program = folder + "\\dm.exe";
    const std::string listed = elsewhere + "\\dmicons.dll";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    if (!WriteWholeFile(program, "x") || !WriteWholeFile(listed, "x"))
        return 1;
    UninstFile* files = static_cast<UninstFile*>(calloc(n + 1, sizeof(UninstFile)));
    UninstPkg* package = static_cast<UninstPkg*>(calloc(1, sizeof(UninstPkg)));
    if (!files || !package)
        return 1;
    for (int i = 0; i < n; ++i)
        snprintf(files[i].path, sizeof files[i].path, "%s\\f%d.dll", folder.c_str(), i);
    lstrcpynA(files[n].path, listed.c_str(), sizeof files[n].path);
    package->files = files;
    package->fileCount = n + 1;
    UninstPkg root;
    memset(&root, 0, sizeof root);
    root.children = package;
    root.childCount = 1;
    UninstPkg_SetRemoveFlags(&root, 1);
    for (int i = 0; i < kOwnershipClasses; ++i) {
        const std::string key = BenchClassKey(i);
        SetRegistryStringValue(HKEY_CURRENT_USER, (key + "\\shell\\open\\command").c_str(), "",
                               ("\"" + program + "\" \"%1\"").c_str());
        SetRegistryStringValue(HKEY_CURRENT_USER, (key + "\\DefaultIcon").c_str(), "",
                               (listed + ",0").c_str());
    }
    UninstPkg_SetBasePath(folder.c_str());
    int result = UninstPkg_BeginPlan(&root) ? 0 : 1;
    SystemEdit edit;
    memset(&edit, 0, sizeof edit);
    edit.kind = SystemEdit_RegKey;
    int owned = 0;
    const double hiveStart = BenchNow();
    for (int i = 0; result == 0 && i < n; ++i) {
        snprintf(edit.section, sizeof edit.section,
                 "HKEY_CURRENT_USER\\Software\\Duskmere Bench\\p%d\\k%d", i / kEntriesPerPackage,
                 i);
        owned += SystemEdit_GetRegistryAction(&edit) == SYSTEM_EDIT_REG_DELETE_TREE;
    }
    const double hiveEnd = BenchNow();
    for (int i = 0; result == 0 && i < kOwnershipClasses; ++i) {
        snprintf(edit.section, sizeof edit.section, "HKEY_CURRENT_USER\\%s",
                 BenchClassKey(i).c_str());
        owned += SystemEdit_GetRegistryAction(&edit) == SYSTEM_EDIT_REG_DELETE_TREE;
    }
    const double classEnd = BenchNow();
    UninstPkg_EndPlan();
    UninstPkg_SetBasePath(nullptr);
    for (int i = 0; i < kOwnershipClasses; ++i)
        DeleteRegKeyTree(HKEY_CURRENT_USER, BenchClassKey(i).c_str());
    UninstPkg_SetEmpty(&root);
    DeleteFileA(program.c_str());
    DeleteFileA(listed.c_str());
    RemoveDirectoryA(elsewhere.c_str());
    RemoveDirectoryA(folder.c_str());
    if (result != 0 || owned != n + kOwnershipClasses) {
        fprintf(stderr, "bench_edits: %d of %d keys judged the installation's\n", owned,
                n + kOwnershipClasses);
        return 1;
    }
    printf("hive_key_us %.2f\nclass_key_us %.1f\n", (hiveEnd - hiveStart) * 1e6 / n,
           (classEnd - hiveEnd) * 1e6 / kOwnershipClasses);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchStep steps[] = {
        {"layout", Layout},
        {"run", Run},
        {"floor", Floor},
        {"layout-always", LayoutAlways},
        {"layout-plain", LayoutPlain},
        {"folders", RemoveFolders},
        {"section", ReadBigSection},
        {"ownership", Ownership},
    };
    return BenchRunStep("bench_edits", kEntriesPerPackage, steps, argc, argv);
}
