// The self-deletion batch text: its lines, the doubled "%" and the whole-or-nothing rule.
#include <gtest/gtest.h>

#include <string>

#include "Delexebf.h"
#include "dmlib.h"
#include "test_codepage.h"

namespace {

// Windows does not delete a running program's file, so the batch repeats "del" until the file is
// gone. Only then can "rmdir" succeed, as it needs an empty folder. The batch deletes itself in
// its last line, since nothing after that could be read.
TEST(DelusBatText, WaitsForTheProgramThenRemovesItsFolderAndItself)
{
    char out[2048];
    int length = DelusBat_FormatText("C:\\Dusk Mere\\uninstall.exe", "C:\\Dusk Mere",
                                     "C:\\delus.bat", out, sizeof out);
    const std::string expected = ":Repeat\r\n"
                                 "del \"C:\\Dusk Mere\\uninstall.exe\"\r\n"
                                 "if exist \"C:\\Dusk Mere\\uninstall.exe\" goto Repeat\r\n"
                                 "rmdir \"C:\\Dusk Mere\"\r\n"
                                 "del \"C:\\delus.bat\"\r\n";
    EXPECT_EQ(expected, out);
    // The returned length leaves out the terminator.
    EXPECT_EQ((int)expected.size(), length);
}

// In a batch file "%OS%" would be replaced by a variable's value, while "%%" stands for one plain
// percent sign. A null folder drops the "rmdir" line and leaves the other four.
TEST(DelusBatText, DoublesEveryPercentSignAndCanLeaveTheFolder)
{
    char out[2048];
    ASSERT_LT(0,
              DelusBat_FormatText("C:\\50%off%\\%OS%\\u.exe", nullptr, "S:\\%delus.bat", out,
                                  sizeof out));
    EXPECT_EQ(":Repeat\r\n"
              "del \"C:\\50%%off%%\\%%OS%%\\u.exe\"\r\n"
              "if exist \"C:\\50%%off%%\\%%OS%%\\u.exe\" goto Repeat\r\n"
              "del \"S:\\%%delus.bat\"\r\n",
              std::string(out));
}

TEST(DelusBatText, IsWholeOrNothing)
{
    char out[2048];
    const int whole =
        DelusBat_FormatText("C:\\D\\u.exe", "C:\\D", "C:\\delus.bat", out, sizeof out);
    ASSERT_LT(0, whole);
    // The length plus one byte for the terminator is the smallest size that works; the next call
    // gives one byte less and must fail with an empty buffer.
    EXPECT_EQ(whole, DelusBat_FormatText("C:\\D\\u.exe", "C:\\D", "C:\\delus.bat", out, whole + 1));
    memset(out, 'x', sizeof out);
    EXPECT_EQ(0, DelusBat_FormatText("C:\\D\\u.exe", "C:\\D", "C:\\delus.bat", out, whole));
    EXPECT_STREQ("", out);
    // Doubling makes the text longer than the paths: it must be counted as well.
    const int doubled =
        DelusBat_FormatText("C:\\%\\u.exe", "C:\\%", "C:\\delus.bat", out, sizeof out);
    // "%" replaces "D" in paths of the same length, so the difference comes from the doubled signs
    // alone.
    EXPECT_EQ(whole + 3, doubled);  // one "%" in each of the three lines that name it
    // The doubled text is whole + 3 characters long, so this size lacks just the terminator's
    // byte.
    EXPECT_EQ(0, DelusBat_FormatText("C:\\%\\u.exe", "C:\\%", "C:\\delus.bat", out, whole + 3));
    // Without a program path there is nothing to wait for, and no text is formed.
    EXPECT_EQ(0, DelusBat_FormatText("", "C:\\D", "C:\\delus.bat", out, sizeof out));
}

// The backslash itself is cut off too, so a program at the root of a drive gives "C:" and not
// "C:\". A bare file name has no folder and is refused.
TEST(DelusBatText, FolderIsThePathBeforeItsLastBackslash)
{
    struct Case {
        const char* path;
        int ok;
        const char* folder;
    } cases[] = {
        {"C:\\Dusk\\uninstall.exe", 1, "C:\\Dusk"},
        {"C:\\uninstall.exe", 1, "C:"},
        {"\\\\srv\\share\\u.exe", 1, "\\\\srv\\share"},
        {"uninstall.exe", 0, ""},
    };
    for (const Case& c : cases) {
        char out[DM_MAX_PATH] = "x";
        EXPECT_EQ(c.ok, DelusBat_FolderOf(c.path, out, sizeof out)) << c.path;
        EXPECT_STREQ(c.folder, out) << c.path;
    }
}

TEST(DelusBatText, FolderStepsOverDbcsCharacters)
{
    ScopedCodePage page(932);
    if (!page.active())
        GTEST_SKIP() << "the code page comes from the locale here";
    // 0x95 0x5C is one character whose second byte looks like a backslash.
    char out[DM_MAX_PATH];
    // The last real backslash is the one before "u.exe"; the one inside the character stays part
    // of the folder's name.
    ASSERT_EQ(1, DelusBat_FolderOf("C:\\a\x95\\b\\u.exe", out, sizeof out));
    EXPECT_STREQ("C:\\a\x95\\b", out);
    // Here the byte before "u.exe" belongs to the character, so the file name starts right after
    // "C:\". A plain byte search would cut the character in half and name a folder that does not
    // exist.
    ASSERT_EQ(1, DelusBat_FolderOf("C:\\a\x95\\u.exe", out, sizeof out));
    EXPECT_STREQ("C:", out);
}

// Number 0 gives the plain name and higher ones are written into it, up to DELUS_BAT_NAMES - 1,
// which is 99. DELUS_BAT_NAMES itself is refused, as is a relative path, which has no root to put
// the batch at.
TEST(DelusBatText, BatchTakesANumberedNameAtTheRootOfTheDriveOrShare)
{
    struct Case {
        const char* path;
        unsigned number;
        int ok;
        const char* batch;
    } cases[] = {
        {"C:\\Dusk\\uninstall.exe", 0, 1, "C:\\delus.bat"},
        {"C:\\Dusk\\uninstall.exe", 1, 1, "C:\\delus1.bat"},
        {"d:\\", 42, 1, "d:\\delus42.bat"},
        {"\\\\srv\\share\\Dusk\\u.exe", 0, 1, "\\\\srv\\share\\delus.bat"},
        {"C:\\Dusk\\uninstall.exe", DELUS_BAT_NAMES - 1, 1, "C:\\delus99.bat"},
        {"C:\\Dusk\\uninstall.exe", DELUS_BAT_NAMES, 0, ""},
        {"Dusk\\u.exe", 0, 0, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        char out[DM_MAX_PATH] = "x";
        EXPECT_EQ(c.ok, DelusBat_PathAtRootOf(c.path, c.number, out, sizeof out)) << "case " << i;
        EXPECT_STREQ(c.batch, out) << "case " << i;
    }
}

}  // namespace
