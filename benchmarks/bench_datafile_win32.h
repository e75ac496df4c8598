// Data files and other profile files for the uninstaller benchmarks, as an earlier setup
// left them.
#pragma once

#include <string>

#include <string.h>

#include "bench_harness_win32.h"
#include "package_win32.h"
#include "test_scratch_win32.h"
#include "uninstall_win32.h"

// Writes a profile file whole, and not just written.
inline bool BenchWriteDataFile(const std::string& path, const std::string& text)
{
    return WriteWholeFile(path, text) && BenchAgeFile(path);
}

// The program's state as a flow begins with it, and a zeroed root loaded from folder's
// "uninstall.inf" and, when previousToo, its "previous.inf" after it: the load's code.
inline int BenchLoadTree(UninstPkg* root, const std::string& folder, bool previousToo)
{
    Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    Uninstall_CreateCancelLock();
    memset(root, 0, sizeof *root);
    int code = UninstPkg_Load(root, "Overall", (folder + "\\uninstall.inf").c_str(), nullptr);
    if (code == UNINST_OK && previousToo)
        code = UninstPkg_Load(root, "Overall", (folder + "\\previous.inf").c_str(), nullptr);
    return code;
}
