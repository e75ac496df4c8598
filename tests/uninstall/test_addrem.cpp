// The command texts of the add and remove flows: quoted, whole or not formed at all.
#include <gtest/gtest.h>

#include <string>

#include "Addrem.h"
#include "dmlib.h"

namespace {

// A path counts as absolute when it starts with a drive letter, a colon and a backslash, or when
// it is a network path with both a server and a share name. "C:name" and "\Dusk" fail because
// Windows completes them from the current folder or drive.
TEST(AbsolutePath, OnlyPathsThatNameAFolderWhateverTheCurrentOne)
{
    struct Case {
        const char* path;
        int expected;
    } cases[] = {
        {"C:\\", 1},
        {"c:\\Program Files\\Dusk", 1},
        {"\\\\server\\share", 1},
        {"\\\\server\\share\\dir", 1},
        {"", 0},
        {"C:", 0},
        {"C:name", 0},
        {"Dusk\\sub", 0},
        {"\\Dusk", 0},
        {".\\Dusk", 0},
        {"\\\\", 0},
        {"\\\\server", 0},
        {"\\\\server\\", 0},
        {"\\\\\\share", 0},
        {"1:\\x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Uninstall_IsAbsolutePath(c.path)) << c.path;
    // A null path is answered with 0, like an empty one.
    EXPECT_EQ(0, Uninstall_IsAbsolutePath(nullptr));
}

// "C:" alone means the current folder of that drive, so it must come out as "C:\", while a folder
// that is already absolute passes unchanged. A refused folder must leave the output empty.
TEST(AbsolutePath, AFolderGetsItsRootBackBeforeItIsJudged)
{
    struct Case {
        const char* folder;
        int ok;
        const char* out;
    } cases[] = {
        {"C:", 1, "C:\\"},
        {"C:\\Dusk", 1, "C:\\Dusk"},
        {"\\\\srv\\share", 1, "\\\\srv\\share"},
        {"", 0, ""},
        {"Dusk", 0, ""},
        {"C:Dusk", 0, ""},
    };
    for (const Case& c : cases) {
        // The buffer starts non-empty, so the refused cases show that the call itself clears it.
        char out[DM_MAX_PATH] = "x";
        EXPECT_EQ(c.ok, Uninstall_GetAbsoluteFolder(c.folder, out, sizeof out)) << c.folder;
        EXPECT_STREQ(c.out, out) << c.folder;
    }
    // "C:\" takes four bytes with its terminator, so three are too few even though the input "C:"
    // would fit.
    char small[3];
    EXPECT_EQ(0, Uninstall_GetAbsoluteFolder("C:", small, sizeof small));
}

TEST(RunOnceCommand, QuotesTheProgramSoThatABlankCannotSplitIt)
{
    char out[DM_MAX_PATH];
    ASSERT_EQ(
        1,
        Uninstall_FormatRunOnceCommand("C:\\Program Files\\Dusk\\uninstall.exe", out, sizeof out));
    EXPECT_STREQ("\"C:\\Program Files\\Dusk\\uninstall.exe\" /S", out);
}

TEST(RunOnceCommand, IsWholeOrNothing)
{
    // The quotes and " /S" take 5 characters: a 254-character path is the longest that
    // fits in 259.
    std::string path = "C:\\" + std::string(247, 'a') + ".exe";
    ASSERT_EQ(254u, path.size());
    char out[DM_MAX_PATH];
    ASSERT_EQ(1, Uninstall_FormatRunOnceCommand(path.c_str(), out, sizeof out));
    EXPECT_EQ("\"" + path + "\" /S", out);

    // One more character makes the path 255 long and the command 260, one past the 259 that fit.
    path.insert(3, "b");
    // With no terminator left in the buffer, the empty string checked below can only come from the
    // call.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(0, Uninstall_FormatRunOnceCommand(path.c_str(), out, sizeof out));
    EXPECT_STREQ("", out);

    // A relative program would run whatever that name finds at the next start.
    strcpy(out, "x");
    EXPECT_EQ(0, Uninstall_FormatRunOnceCommand("uninstall.exe", out, sizeof out));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, Uninstall_FormatRunOnceCommand("", out, sizeof out));
}

TEST(SetupCommand, QuotesSetupAndTheProgramFolder)
{
    char out[1000];
    ASSERT_EQ(1,
              Uninstall_FormatSetupCommand("D:\\Disk Set\\setup.exe", "C:\\Program Files\\Dusk",
                                           out, sizeof out));
    EXPECT_STREQ("\"D:\\Disk Set\\setup.exe\" /A \"C:\\Program Files\\Dusk\"", out);

    // "D:\setup.exe" /A "C:\Dusk" is 27 characters: it needs 28 bytes.
    char small[28];
    EXPECT_EQ(0, Uninstall_FormatSetupCommand("D:\\setup.exe", "C:\\Dusk", small, 27));
    EXPECT_STREQ("", small);
    EXPECT_EQ(1, Uninstall_FormatSetupCommand("D:\\setup.exe", "C:\\Dusk", small, 28));
    EXPECT_STREQ("\"D:\\setup.exe\" /A \"C:\\Dusk\"", small);
    // An empty setup path is refused although the buffer has ample room.
    EXPECT_EQ(0, Uninstall_FormatSetupCommand("", "C:\\Dusk", out, sizeof out));
}

}  // namespace
