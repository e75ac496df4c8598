// What the tests' helper programs report back: a scratch file that a child process
// appends lines to, read by the test and removed with it.
#pragma once

#include <windows.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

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
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        char file[MAX_PATH];
        GetTempFileNameA(temp, "rec", 0, file);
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

private:
    std::string path_;
};
