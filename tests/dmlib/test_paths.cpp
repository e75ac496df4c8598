// Path text: splitting, drive parts, joining and final backslashes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "dmlib.h"
#include "test_codepage.h"

namespace {

// A path and the parts expected from it. The folder keeps its backslashes and the extension its
// dot, so in each row the four parts put end to end give the path again.
struct SplitCase {
    const char* path;
    const char* drive;
    const char* folder;
    const char* name;
    const char* extension;
};

void ExpectSplits(const SplitCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SplitCase& c = cases[i];
        // SplitPath is told no sizes, so each output gets a full path buffer.
        char drive[DM_MAX_PATH], folder[DM_MAX_PATH], name[DM_MAX_PATH], ext[DM_MAX_PATH];
        SplitPath(c.path, drive, folder, name, ext);
        EXPECT_STREQ(c.drive, drive) << "case " << i << " " << c.path;
        EXPECT_STREQ(c.folder, folder) << "case " << i << " " << c.path;
        EXPECT_STREQ(c.name, name) << "case " << i << " " << c.path;
        EXPECT_STREQ(c.extension, ext) << "case " << i << " " << c.path;
    }
}

}  // namespace

// The last dot begins the extension, so "a.b.c" gives ".c", and ".profile" is all extension with
// an empty name. For a network path, server and share together are the drive.
TEST(SplitPath, TakesDriveFolderNameAndExtensionApart)
{
    const SplitCase cases[] = {
        {"C:\\dir.d\\file", "C:", "\\dir.d\\", "file", ""},  // a dot in a folder is no extension
        {"C:\\dir\\f.txt", "C:", "\\dir\\", "f", ".txt"},
        {".profile", "", "", "", ".profile"},
        {"a.b.c", "", "", "a.b", ".c"},
        {"file.", "", "", "file", "."},
        {"\\\\srv\\shr\\dir\\f.txt", "\\\\srv\\shr", "\\dir\\", "f", ".txt"},
        {"\\\\srv\\shr", "\\\\srv\\shr", "", "", ""},
        {"C:", "C:", "", "", ""},
        {"C:\\", "C:", "\\", "", ""},
        {"C:name", "C:", "", "name", ""},
        {"dir\\", "", "dir\\", "", ""},
        {"", "", "", "", ""},
    };
    ExpectSplits(cases, sizeof cases / sizeof cases[0]);
}

TEST(SplitPath, SkipsNullOutputsAndCutsLongParts)
{
    char name[DM_MAX_PATH];
    SplitPath("C:\\d\\n.e", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ("n", name);

    // 255 characters of name before an extension, 259 without one.
    const std::string longName(300, 'n');
    char ext[DM_MAX_PATH];
    // Only the copied name is cut: the extension is still found behind all 300 characters.
    SplitPath((longName + ".e").c_str(), nullptr, nullptr, name, ext);
    EXPECT_EQ(std::string(255, 'n'), name);
    EXPECT_STREQ(".e", ext);
    SplitPath(longName.c_str(), nullptr, nullptr, name, ext);
    EXPECT_EQ(std::string(259, 'n'), name);
    char folder[DM_MAX_PATH];
    // The folder is 301 characters with its backslash, so the cut to 259 loses the backslash too,
    // yet the name after it comes out whole.
    SplitPath((longName + "\\x").c_str(), nullptr, folder, name, nullptr);
    EXPECT_EQ(std::string(259, 'n'), folder);
    EXPECT_STREQ("x", name);
}

TEST(GetDriveFromPath, ReturnsTheRestAfterTheDrivePart)
{
    struct Case {
        const char* path;
        const char* drive;
        // Where the returned pointer stands in the path: for "\\srv\shr\dir" that is 2 + 3 + 1 + 3
        // = 9, the backslash before "dir".
        size_t restOffset;
    };
    const Case cases[] = {
        {"C:\\x", "C:", 2},
        {"c:", "c:", 2},
        {"\\\\srv\\shr\\dir", "\\\\srv\\shr", 9},
        {"\\\\srv", "\\\\srv", 5},  // no share: all of it, rest empty
        {"\\\\srv\\", "\\\\srv\\", 6},
        {"\\\\", "\\\\", 2},
        {"\\dir\\f", "", 0},
        {"dir", "", 0},
        {"C", "", 0},
        {"", "", 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char drive[DM_MAX_PATH];
        // A mark to be overwritten: in the rows without a drive it shows that the output is set to
        // empty and not just left alone.
        strcpy(drive, "#");
        EXPECT_EQ(cases[i].path + cases[i].restOffset, GetDriveFromPath(cases[i].path, drive))
            << "case " << i;
        EXPECT_STREQ(cases[i].drive, drive) << "case " << i;
        // Without an output for the drive the rest must be the same.
        EXPECT_EQ(cases[i].path + cases[i].restOffset, GetDriveFromPath(cases[i].path, nullptr))
            << "case " << i;
    }
}

// In this code page a lead byte takes the next byte with it. In row 1 a search by single bytes
// would end the folder at the last 0x5C and leave the name empty.
TEST(PathsDbcs, SeparatorsAreNeverFoundInsideACharacter)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // 0x95 0x5C and 0x83 0x2E have a backslash and a dot as their trail bytes.
    // clang-format off
    const SplitCase cases[] = {
        /* 0 */ {"C:\\\x95\x5C" "\\a\x83\x2E" "b", "C:", "\\\x95\x5C\\", "a\x83\x2E" "b", ""},
        /* 1 */ {"C:\\a\x95\x5C", "C:", "\\", "a\x95\x5C", ""},
        /* 2 */ {"\\\\\x95\x5C" "\\s\\f", "\\\\\x95\x5C\\s", "\\", "f", ""},
        /* 3 */ {"C:\\d\\a.\x83\x2E", "C:", "\\d\\", "a", ".\x83\x2E"},
        // Ending inside a double-byte character: the lone lead byte stays a character.
        /* 4 */ {"C:\\d\\a.\x95", "C:", "\\d\\", "a", ".\x95"},
        /* 5 */ {"\x95", "", "", "\x95", ""},
        /* 6 */ {"\\\\s\\\x95", "\\\\s\\\x95", "", "", ""},
    };
    // clang-format on
    ExpectSplits(cases, sizeof cases / sizeof cases[0]);
}

// Null and empty parts count the same. A folder gets a backslash at each end where it has none,
// and an extension its dot. Without a folder nothing goes between drive and name: "C:file.txt" is
// a file in the current folder of that drive.
TEST(MakePathName, JoinsThePartsThatAreGiven)
{
    struct Case {
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"C:", "dir", "file", "txt", "C:\\dir\\file.txt"},
        {"C:", "\\dir\\", "file", "txt", "C:\\dir\\file.txt"},
        {nullptr, "dir", nullptr, nullptr, "\\dir\\"},
        {"", "dir", "", "", "\\dir\\"},
        {"C:", "dir", "file", ".txt", "C:\\dir\\file.txt"},
        {"C:", "dir", "file", "", "C:\\dir\\file"},
        {"C:", nullptr, "file", "txt", "C:file.txt"},
        {nullptr, nullptr, nullptr, nullptr, ""},
        {"\\\\srv\\shr", "\\d", "f", nullptr, "\\\\srv\\shr\\d\\f"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char out[DM_MAX_PATH];
        MakePathName(out, cases[i].drive, cases[i].folder, cases[i].name, cases[i].extension);
        EXPECT_STREQ(cases[i].expected, out) << "case " << i;
    }
}

TEST(MakePathName, StaysWithinThePathBuffer)
{
    // Drive, backslash and folder alone need 3 + 258 = 261 characters, but the buffer holds 259
    // and the terminator. So 256 of the folder's characters are left, and name and extension drop
    // out.
    const std::string folder(258, 'd');
    // The eight bytes past the path size are there to show a write beyond it.
    char out[DM_MAX_PATH + 8];
    memset(out, '#', sizeof out);
    MakePathName(out, "C:", folder.c_str(), "name", "ext");
    EXPECT_EQ(259u, strlen(out));
    EXPECT_EQ("C:\\" + std::string(256, 'd'), out);
    for (size_t b = DM_MAX_PATH; b < sizeof out; ++b)
        EXPECT_EQ('#', out[b]) << "byte " << b;
}

// Adding does nothing where a backslash already ends the text, but turns an empty path into "\".
// Removing takes a single one, even from "C:\", which becomes "C:".
TEST(Backslashes, AddAndRemoveOneAtTheEnd)
{
    struct Case {
        const char* path;
        const char* added;
        const char* removed;
    };
    const Case cases[] = {
        {"", "\\", ""},
        {"\\", "\\", ""},
        {"C:", "C:\\", "C:"},
        {"C:\\", "C:\\", "C:"},
        {"C:\\dir", "C:\\dir\\", "C:\\dir"},
        {"C:\\dir\\\\", "C:\\dir\\\\", "C:\\dir\\"},  // one at most
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Neither call is told a size, so the buffer must have room for one character more than
        // the path.
        char buf[16];
        strcpy(buf, cases[i].path);
        AddTrailingBackslash(buf);
        EXPECT_STREQ(cases[i].added, buf) << "case " << i;
        // The path is copied again because the first call may have changed it.
        strcpy(buf, cases[i].path);
        RemoveTrailingBackslash(buf);
        EXPECT_STREQ(cases[i].removed, buf) << "case " << i;
    }
}

// The text "abc" and its terminator fill 4 bytes, so the backslash would need a fifth: the call
// returns 0 and leaves the text as it was. A text that already ends in one needs no room, so it
// gives 1 even in a full buffer.
TEST(Backslashes, BoundedAddNeedsRoomForTheTerminator)
{
    char buf[4] = "abc";
    EXPECT_EQ(0, AddTrailingBackslashBounded(buf, 4));
    EXPECT_STREQ("abc", buf);
    char room[5] = "abc";
    EXPECT_EQ(1, AddTrailingBackslashBounded(room, 5));
    EXPECT_STREQ("abc\\", room);
    EXPECT_EQ(1, AddTrailingBackslashBounded(room, 5));  // already there
    EXPECT_STREQ("abc\\", room);
}

TEST(BackslashesDbcs, ATrailByteOf0x5CIsNoBackslash)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    char buf[16] = "C:\\\x95\x5C";
    // The last character takes up bytes 3 and 4, and the result is its lead byte, not the 0x5C.
    EXPECT_EQ(buf + 3, FindLastChar(buf));
    // Nothing may go here: cutting the 0x5C would leave half a character behind.
    RemoveTrailingBackslash(buf);
    EXPECT_STREQ("C:\\\x95\x5C", buf);
    AddTrailingBackslash(buf);
    EXPECT_STREQ("C:\\\x95\x5C\\", buf);
    RemoveTrailingBackslash(buf);
    EXPECT_STREQ("C:\\\x95\x5C", buf);
    char lone[8] = "a\x95";
    EXPECT_EQ(lone + 1, FindLastChar(lone));  // a lead byte at the end is a character
}

TEST(FindLastChar, PointsAtTheLastCharacterOrTheTerminator)
{
    const char text[] = "abc";
    EXPECT_EQ(text + 2, FindLastChar(text));
    const char empty[] = "";
    // For an empty text the result points at the terminator and is not null, so it can be read
    // without a check.
    EXPECT_EQ(empty, FindLastChar(empty));
}

TEST(BuildPathFromDirAndFname, JoinsWithExactlyOneBackslash)
{
    struct Case {
        const char* dir;
        const char* fname;
        // Counts the terminator: 10 leaves room for 9 characters, so "C:\dir\file.txt" ends as
        // "C:\dir\fi", and 1 leaves room for none.
        int outSize;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\dir\\", "x", DM_MAX_PATH, "C:\\dir\\x"},
        {"C:\\dir", "x", DM_MAX_PATH, "C:\\dir\\x"},
        {"C:\\", "x", DM_MAX_PATH, "C:\\x"},
        {"C:\\dir\\\\", "x", DM_MAX_PATH, "C:\\dir\\\\x"},  // only one is removed
        {"", "x", DM_MAX_PATH, "\\x"},
        {"C:\\dir", "file.txt", 10, "C:\\dir\\fi"},
        {"C:\\dir", "x", 7, "C:\\dir"},
        {"C:\\dir", "x", 1, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // One byte more than the largest size used, so that the byte just past the buffer can be
        // checked in every row.
        char out[DM_MAX_PATH + 1];
        memset(out, '#', sizeof out);
        BuildPathFromDirAndFname(cases[i].dir, cases[i].fname, out, cases[i].outSize);
        EXPECT_STREQ(cases[i].expected, out) << "case " << i;
        EXPECT_EQ('#', out[cases[i].outSize]) << "case " << i << " wrote past the buffer";
    }
}
