// Path operations that ask the file system, against real files and real short names.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "dmlib_win32.h"
#include "test_codepage.h"
#include "test_scratch_win32.h"

namespace {

// A fresh folder under C: with files and folders of long names, removed again entry by
// entry (never as a tree) when the test ends.
class LongNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = "C:\\" + UniqueTestName("dmlib long names");
        ASSERT_TRUE(MakeFolder(root_));
    }

    void TearDown() override
    {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            if (!DeleteFileA(it->c_str()))
                RemoveDirectoryA(it->c_str());
        }
    }

    bool MakeFolder(const std::string& path)
    {
        if (!CreateDirectoryA(path.c_str(), nullptr))
            return false;
        created_.push_back(path);
        return true;
    }

    bool MakeFile(const std::string& path)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        created_.push_back(path);
        return true;
    }

    static std::string ShortName(const std::string& path)
    {
        char buf[MAX_PATH];
        const DWORD len = GetShortPathNameA(path.c_str(), buf, sizeof buf);
        return len > 0 && len < sizeof buf ? std::string(buf) : std::string();
    }

    std::string root_;

private:
    std::vector<std::string> created_;
};

// Expands shortPath and checks the whole result and the name part inside it.
void ExpectExpands(const std::string& shortPath, const std::string& longPath, const char* name)
{
    char out[DM_MAX_PATH];
    char* namePart = nullptr;
    EXPECT_EQ(static_cast<int>(longPath.size()),
              GetLongPathName(shortPath.c_str(), out, sizeof out, &namePart))
        << shortPath;
    EXPECT_STREQ(longPath.c_str(), out) << shortPath;
    ASSERT_NE(nullptr, namePart) << shortPath;
    EXPECT_STREQ(name, namePart) << shortPath;
    EXPECT_EQ(out + longPath.size() - strlen(name), namePart) << shortPath;
}

}  // namespace

TEST_F(LongNames, ExpandsRealShortNamesToTheStoredLongOnes)
{
    const std::string folder = root_ + "\\Program Folder Long";
    const std::string file = folder + "\\Readme file.text";
    ASSERT_TRUE(MakeFolder(folder));
    ASSERT_TRUE(MakeFile(file));
    const std::string shortFile = ShortName(file);
    ASSERT_NE("", shortFile);
    ASSERT_NE(file, shortFile) << "the platform made no short name";

    ExpectExpands(shortFile, file, "Readme file.text");
    // A folder (without a final backslash) expands the same way; its last component is
    // the name part.
    ExpectExpands(ShortName(folder), folder, "Program Folder Long");
    // Names of the wrong case come back as stored.
    std::string upper = shortFile;
    CharUpperA(&upper[0]);
    ExpectExpands(upper, file, "Readme file.text");
}

TEST_F(LongNames, ExpandsARelativePathToTheFullLongOne)
{
    const std::string folder = root_ + "\\Relative Folder Long";
    const std::string file = folder + "\\Second long file.txt";
    ASSERT_TRUE(MakeFolder(folder));
    ASSERT_TRUE(MakeFile(file));
    const std::string shortFile = ShortName(file);
    ASSERT_NE(file, shortFile);

    char saved[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str()));
    const std::string relative = shortFile.substr(ShortName(root_).size() + 1);
    ExpectExpands(relative, file, "Second long file.txt");
    SetCurrentDirectoryA(saved);
}

TEST_F(LongNames, KeepsBlanksThatBeginAFolderName)
{
    // The top folder's name itself begins with a blank; dropping it would name a folder
    // that does not exist, or another one.
    const std::string top = "C:\\" + UniqueTestName(" dmlib blank");
    const std::string file = top + "\\Third long file.txt";
    ASSERT_TRUE(MakeFolder(top));
    ASSERT_TRUE(MakeFile(file));
    ExpectExpands(file, file, "Third long file.txt");
    ExpectExpands(ShortName(file), file, "Third long file.txt");
}

TEST_F(LongNames, CopiesTheInputWhenNothingIsFound)
{
    const std::string folder = root_ + "\\Some Folder";
    ASSERT_TRUE(MakeFolder(folder));
    ASSERT_TRUE(MakeFile(folder + "\\one file.txt"));
    const std::string cases[] = {
        root_ + "\\missing file.txt",
        "C:\\",
        folder + "\\",       // a folder path with its final backslash
        folder + "\\*.txt",  // a wildcard would name whatever matches first
        ShortName(folder) + "\\one?file.txt",
        "",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char out[DM_MAX_PATH];
        char* namePart = out;
        EXPECT_EQ(0, GetLongPathName(cases[i].c_str(), out, sizeof out, &namePart)) << "case " << i;
        EXPECT_STREQ(cases[i].c_str(), out) << "case " << i;
        EXPECT_EQ(nullptr, namePart) << "case " << i;
    }
}

TEST_F(LongNames, CutsTheResultToTheBufferButLooksUpTheWholePath)
{
    const std::string file = root_ + "\\A long enough name.txt";
    ASSERT_TRUE(MakeFile(file));
    const std::string shortFile = ShortName(file);
    ASSERT_NE("", shortFile);

    const int size = static_cast<int>(root_.size()) + 6;
    std::vector<char> out(size + 4, '#');
    char* namePart = nullptr;
    EXPECT_EQ(size - 1, GetLongPathName(shortFile.c_str(), out.data(), size, &namePart));
    EXPECT_EQ(file.substr(0, size - 1), out.data());
    EXPECT_STREQ("A lo", namePart);
    EXPECT_EQ('#', out[size]);

    // No room left for the name at all: it begins, empty, at the terminator.
    const int tight = static_cast<int>(root_.size()) + 1;
    EXPECT_EQ(tight - 1, GetLongPathName(shortFile.c_str(), out.data(), tight, &namePart));
    EXPECT_EQ(out.data() + tight - 1, namePart);
}

TEST_F(LongNames, LongPathDbcsKeepsTrailBytesOfBackslash)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // Folder and file names with characters whose trail byte is 0x5C (no valid character
    // of this code page has the trail byte 0x2E, so the file system cannot store one).
    const std::string folder = root_ + "\\\x95\x5C folder long";
    const std::string file = folder + "\\\x83\x5C long file.txt";
    ASSERT_TRUE(MakeFolder(folder));
    ASSERT_TRUE(MakeFile(file));
    const std::string shortFile = ShortName(file);
    ASSERT_NE("", shortFile);
    ASSERT_NE(file, shortFile);

    ExpectExpands(shortFile, file, "\x83\x5C long file.txt");
}

TEST(IsPathNameValid, RejectsForbiddenCharactersInNames)
{
    struct Case {
        const char* path;
        int expected;
    };
    const Case cases[] = {
        {"C:\\dir\\file.txt", 1},
        {"C:\\no such folder\\no such file", 1},  // need not exist
        {"relative\\file.txt", 1},
        {"C:\\dir\\fi*le.txt", 0},
        {"C:\\dir\\file?.txt", 0},
        {"C:\\di|r\\file", 0},
        {"C:\\dir\\<file>", 0},
        {"C:\\dir\\\"file\"", 0},
        {"C:\\dir\\a:b", 0},
        {"\\\\.\\pipe\\x", 0},  // the type of that root cannot be determined
        {"", 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].expected, IsPathNameValid(cases[i].path))
            << "case " << i << " " << cases[i].path;
}

TEST(IsPathNameValid, AcceptsADriveLetterWithoutAVolume)
{
    char root[] = "?:\\";
    for (char letter = 'Z'; letter >= 'D'; --letter) {
        root[0] = letter;
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            break;
    }
    ASSERT_EQ(static_cast<UINT>(DRIVE_NO_ROOT_DIR), GetDriveTypeA(root))
        << "every letter has a volume";
    const std::string path = std::string(root) + "folder\\file.txt";
    EXPECT_EQ(1, IsPathNameValid(path.c_str()));
    EXPECT_EQ(0, IsPathNameValid((path + "*").c_str()));
}

TEST(IsPathNameValidDbcs, TrailBytesAreNotForbiddenCharacters)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // 0x95 0x7C has the trail byte '|'.
    EXPECT_EQ(1, IsPathNameValid("C:\\dir\\\x95\x7C.txt"));
    EXPECT_EQ(1, IsPathNameValid("C:\\\x95\x5C\\file"));
    EXPECT_EQ(0, IsPathNameValid("C:\\\x95\x5C\\fi|le"));
}

TEST(GetSourcePath, GivesTheFolderOfTheModuleWithItsBackslash)
{
    char out[DM_MAX_PATH];
    const int len = GetSourcePath(nullptr, out, sizeof out);
    EXPECT_EQ(static_cast<int>(strlen(out)), len);
    ASSERT_GT(len, 0);
    EXPECT_EQ('\\', out[len - 1]);
    const std::string self = std::string(out) + "dmlib_tests_win32.exe";
    const DWORD attributes = GetFileAttributesA(self.c_str());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes) << self;

    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, sizeof system), 0u);
    EXPECT_GT(GetSourcePath(GetModuleHandleA("kernel32.dll"), out, sizeof out), 0);
    EXPECT_EQ(0, lstrcmpiA((std::string(system) + "\\").c_str(), out)) << out;

    // A handle that names no module gives nothing rather than some other folder.
    strcpy(out, "#");
    EXPECT_EQ(0, GetSourcePath(reinterpret_cast<HMODULE>(0x10), out, sizeof out));
    EXPECT_STREQ("", out);

    char small[3];
    EXPECT_EQ(2, GetSourcePath(nullptr, small, sizeof small));
    EXPECT_EQ(std::string(self, 0, 2), small);
}
