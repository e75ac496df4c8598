/*
 * Checks how the command line decides what the uninstaller does: "/S" selects the kill run, "/R"
 * with a folder the copy on restart, and the other inputs tried fall back to the default. A table
 * of argument lists goes through Parse, which calls the real parser, and both the mode and the
 * folder buffer are compared. A second test sets folder lengths against the buffer size, because a
 * folder is taken whole or not at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall.h"

namespace {

// The first argument selects the mode. A folder joined to "/R" wins over the next argument (case
// 15); without one the next argument is taken, unless it is blank or begins like a switch (cases
// 17 to 19).
struct Case {
    std::vector<const char*> args;  // after the program name
    UninstallRunMode mode;
    const char* folder;
};

// clang-format off
const Case kCases[] = {
    /*  0 */ {{}, UninstallMode_Default, ""},
    /*  1 */ {{"/X"}, UninstallMode_Default, ""},
    /*  2 */ {{"/"}, UninstallMode_Default, ""},
    /*  3 */ {{"-"}, UninstallMode_Default, ""},
    /*  4 */ {{"S"}, UninstallMode_Default, ""},
    /*  5 */ {{""}, UninstallMode_Default, ""},
    /*  6 */ {{"/S"}, UninstallMode_Kill, ""},
    /*  7 */ {{"-s"}, UninstallMode_Kill, ""},
    /*  8 */ {{"/Sanything", "more", "args"}, UninstallMode_Kill, ""},
    /*  9 */ {{"  \t/S  "}, UninstallMode_Kill, ""},
    /* 10 */ {{"/RC:\\Dusk"}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    /* 11 */ {{"/R", "C:\\Dusk"}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    /* 12 */ {{"-r", "C:\\Dusk"}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    /* 13 */ {{"/r   C:\\Dusk  "}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    /* 14 */ {{"/R", "  C:\\Program Files\\Dusk mere\t"}, UninstallMode_CopyOnRestart, "C:\\Program Files\\Dusk mere"},
    /* 15 */ {{"/RC:\\a", "C:\\b"}, UninstallMode_CopyOnRestart, "C:\\a"},
    /* 16 */ {{"/R"}, UninstallMode_Default, ""},
    /* 17 */ {{"/R", "   "}, UninstallMode_Default, ""},
    /* 18 */ {{"/R", "/S"}, UninstallMode_Default, ""},
    /* 19 */ {{"/R", "-x"}, UninstallMode_Default, ""},
    /* 20 */ {{"/R-C:\\x"}, UninstallMode_Default, ""},
};
// clang-format on

UninstallRunMode Parse(std::vector<const char*> args, char* folder, int folderSize)
{
    // The parser expects the program name at index 0, as in argv. The vector is a copy, so the
    // table stays as it is.
    args.insert(args.begin(), "uninstall.exe");
    return Uninstall_ParseCommandLine((int)args.size(), const_cast<char* const*>(args.data()),
                                      folder, folderSize);
}

TEST(CommandLine, ChoosesTheRunModeAndFolder)
{
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        // Old text in the buffer shows that modes without a folder clear it.
        char folder[260] = "left over";
        EXPECT_EQ(kCases[i].mode, Parse(kCases[i].args, folder, sizeof folder)) << "case " << i;
        EXPECT_STREQ(kCases[i].folder, folder) << "case " << i;
    }
}

TEST(CommandLine, RefusesAFolderThatWouldBeCut)
{
    // 259 characters and the terminator fill the 260 bytes exactly; one more character must be
    // refused.
    std::string longest(259, 'd');
    std::string tooLong(260, 'd');
    char folder[260];

    EXPECT_EQ(UninstallMode_CopyOnRestart, Parse({"/R", longest.c_str()}, folder, sizeof folder));
    EXPECT_EQ(longest, folder);

    EXPECT_EQ(UninstallMode_Default, Parse({"/R", tooLong.c_str()}, folder, sizeof folder));
    EXPECT_STREQ("", folder);
    std::string joined = "/R" + tooLong;
    EXPECT_EQ(UninstallMode_Default, Parse({joined.c_str()}, folder, sizeof folder));

    // "C:\abcd" is 7 characters and fits in 8 bytes, "C:\abcde" needs 9.
    char small[8];
    EXPECT_EQ(UninstallMode_CopyOnRestart, Parse({"/R", "C:\\abcd"}, small, sizeof small));
    EXPECT_STREQ("C:\\abcd", small);
    EXPECT_EQ(UninstallMode_Default, Parse({"/R", "C:\\abcde"}, small, sizeof small));
    EXPECT_STREQ("", small);
}

}  // namespace
