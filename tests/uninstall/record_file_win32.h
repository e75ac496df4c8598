// What the tests' helper programs report back: a scratch file that a child process
// appends lines to, read by the test and removed with it.
#pragma once

#include <windows.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "test_scratch_win32.h"

// The folder of the running test program, where its helper programs are built.
inline std::string ProgramFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof path);
    *strrchr(path, '\\') = '\0';
    return path;
}

class RecordFile {
public:
    RecordFile()
    {
        char file[MAX_PATH];
        GetTempFileNameA(TempFolder().c_str(), "rec", 0, file);
        path_ = file;
    }
    ~RecordFile() { DeleteFileA(path_.c_str()); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const std::string& path() const { return path_; }
    std::string text() const
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What follows key on the first line that holds it, once the helper has written it;
    // "<KEYmissing>" when it has not within timeoutMs or the record holds failure first.
    std::string WaitForLine(const std::string& key, const char* failure, DWORD timeoutMs) const
    {
        DWORD start = GetTickCount();
        for (;;) {
            std::string record = text();
            size_t at = record.find(key);
            if (at != std::string::npos) {
                size_t end = record.find('\n', at);
                return record.substr(at + key.size(), end - at - key.size());
            }
            if (record.find(failure) != std::string::npos || GetTickCount() - start >= timeoutMs)
                return "<" + key + "missing>";
            Sleep(10);
        }
    }

private:
    std::string path_;
};
