#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall.h"

namespace {

struct Case {
    std::vector<const char*> args;  // after the program name
    UninstallRunMode mode;
    const char* folder;
};

const Case kCases[] = {
    {{}, UninstallMode_Default, ""},
    {{"/X"}, UninstallMode_Default, ""},
    {{"/"}, UninstallMode_Default, ""},
    {{"-"}, UninstallMode_Default, ""},
    {{"S"}, UninstallMode_Default, ""},
    {{""}, UninstallMode_Default, ""},
    {{"/S"}, UninstallMode_Kill, ""},
    {{"-s"}, UninstallMode_Kill, ""},
    {{"/Sanything", "more", "args"}, UninstallMode_Kill, ""},
    {{"  \t/S  "}, UninstallMode_Kill, ""},
    {{"/RC:\\Dusk"}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    {{"/R", "C:\\Dusk"}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    {{"-r", "C:\\Dusk"}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    {{"/r   C:\\Dusk  "}, UninstallMode_CopyOnRestart, "C:\\Dusk"},
    {{"/R", "  C:\\Program Files\\Dusk mere\t"},
     UninstallMode_CopyOnRestart,
     "C:\\Program Files\\Dusk mere"},
    {{"/RC:\\a", "C:\\b"}, UninstallMode_CopyOnRestart, "C:\\a"},
    {{"/R"}, UninstallMode_Default, ""},
    {{"/R", "   "}, UninstallMode_Default, ""},
    {{"/R", "/S"}, UninstallMode_Default, ""},
    {{"/R", "-x"}, UninstallMode_Default, ""},
    {{"/R-C:\\x"}, UninstallMode_Default, ""},
};

UninstallRunMode Parse(std::vector<const char*> args, char* folder, int folderSize)
{
    args.insert(args.begin(), "uninstall.exe");
    return Uninstall_ParseCommandLine((int)args.size(), const_cast<char* const*>(args.data()),
                                      folder, folderSize);
}

TEST(CommandLine, ChoosesTheRunModeAndFolder)
{
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        char folder[260] = "left over";
        EXPECT_EQ(kCases[i].mode, Parse(kCases[i].args, folder, sizeof folder)) << "case " << i;
        EXPECT_STREQ(kCases[i].folder, folder) << "case " << i;
    }
}

TEST(CommandLine, RefusesAFolderThatWouldBeCut)
{
    std::string longest(259, 'd');
    std::string tooLong(260, 'd');
    char folder[260];

    EXPECT_EQ(UninstallMode_CopyOnRestart, Parse({"/R", longest.c_str()}, folder, sizeof folder));
    EXPECT_EQ(longest, folder);

    EXPECT_EQ(UninstallMode_Default, Parse({"/R", tooLong.c_str()}, folder, sizeof folder));
    EXPECT_STREQ("", folder);
    std::string joined = "/R" + tooLong;
    EXPECT_EQ(UninstallMode_Default, Parse({joined.c_str()}, folder, sizeof folder));

    char small[8];
    EXPECT_EQ(UninstallMode_CopyOnRestart, Parse({"/R", "C:\\abcd"}, small, sizeof small));
    EXPECT_STREQ("C:\\abcd", small);
    EXPECT_EQ(UninstallMode_Default, Parse({"/R", "C:\\abcde"}, small, sizeof small));
    EXPECT_STREQ("", small);
}

}  // namespace
