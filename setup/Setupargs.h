// Setup's command line, as the start-up code split it into arguments:
//   setup.exe [/S] [/D folder] [/P package,package] [/A folder]
// "/" or "-", either case; a value follows its letter directly, after "=" or ":", or
// as the next argument.
#pragma once

#include <string>

struct SetupArgs {
    bool silent = false;
    bool add = false;      // /A: add packages to the installation in folder
    std::string folder;    // /D or /A
    std::string packages;  // /P, comma-separated names or sections
    bool hasPackages = false;
};

// false for an argument it does not know or a value that is missing.
bool SetupArgs_Parse(int argc, const char* const* argv, SetupArgs* args);
