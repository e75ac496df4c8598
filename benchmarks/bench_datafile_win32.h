// Data files and other profile files for the uninstaller benchmarks, as an earlier setup
// left them.
#pragma once

#include <string>

#include "bench_harness_win32.h"
#include "test_scratch_win32.h"

// Writes a profile file whole, and not just written.
inline bool BenchWriteDataFile(const std::string& path, const std::string& text)
{
    return WriteWholeFile(path, text) && BenchAgeFile(path);
}
