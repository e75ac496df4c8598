// The delayed moves that the platform has recorded for the next restart, as the tests of
// restart deletions and replacements read them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "test_process_win32.h"

// The recorded value whole: NUL-separated names, each source followed by its
// destination ("" for a deletion).  "" when nothing is recorded.
inline std::string ReadPendingMovesValue()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    DWORD size = 0;
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    std::string data(size, '\0');
    if (size > 0)
        RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&data[0]), &size);
    RegCloseKey(key);
    return data;
}

// The same as a list of names, source and destination in turn.
inline std::vector<std::string> ReadPendingMoves()
{
    const std::string data = ReadPendingMovesValue();
    std::vector<std::string> strings;
    for (size_t start = 0; start < data.size();) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos)
            end = data.size();
        strings.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    // The list ends in an empty string of its own after the last pair.
    while (strings.size() % 2 != 0 && !strings.empty() && strings.back().empty())
        strings.pop_back();
    return strings;
}

// Restarts the prefix as the system's start would: the delayed moves are carried out, then
// the RunOnce values run.  False when the restart did not end within a minute.
inline bool RestartPrefix()
{
    ChildProcess wineboot;
    return wineboot.Start("wineboot.exe -r") && wineboot.Wait(60000);
}
