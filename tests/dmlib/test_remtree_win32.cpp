#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_scratch_win32.h"

#include "dmlib_win32.h"

namespace {

// Lays out a tree below root: names ending in a backslash are folders, others files.
void LayOut(const ScratchFolder& root, const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        std::string path = root / entry;
        if (entry.back() == '\\')
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << entry;
        else
            ASSERT_TRUE(WriteWholeFile(path, entry)) << entry;
    }
}

std::string CurrentDirectory()
{
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    return dir;
}

// Keeps a test's current directory from leaking into the next.
class RemoveTreeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = CurrentDirectory(); }
    void TearDown() override { SetCurrentDirectoryA(saved_.c_str()); }
    std::string saved_;
};

}  // namespace

TEST_F(RemoveTreeTest, RemovesADeepTreeWithHiddenSystemAndDotNamedFiles)
{
    ScratchFolder scratch;
    LayOut(scratch,
           {"t\\", "t\\a.txt", "t\\.profile", "t\\hidden.sys", "t\\1\\", "t\\1\\2\\",
            "t\\1\\2\\3\\", "t\\1\\2\\3\\4\\", "t\\1\\2\\3\\4\\5\\", "t\\1\\2\\3\\4\\5\\deep.txt",
            "t\\1\\b.txt", "t\\x\\", "t\\x\\y\\"});
    ASSERT_TRUE(SetFileAttributesA((scratch / "t\\hidden.sys").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    std::string before = CurrentDirectory();
    RemoveTree((scratch / "t").c_str());
    EXPECT_FALSE(Exists(scratch / "t"));
    EXPECT_EQ(before, CurrentDirectory());
}

TEST_F(RemoveTreeTest, StopsAboveAReadOnlyFileAndADotNamedFolder)
{
    struct Case {
        const char* label;
        std::vector<std::string> tree;
        const char* keeper;  // made read-only when it is a file
        std::vector<std::string> kept;
        std::vector<std::string> gone;
    } cases[] = {
        {"read-only file",
         {"t\\", "t\\a\\", "t\\a\\b\\", "t\\a\\b\\ro.txt", "t\\a\\b\\z.txt", "t\\a\\c\\",
          "t\\a\\c\\x.txt", "t\\d\\", "t\\d\\y.txt", "t\\top.txt"},
         "t\\a\\b\\ro.txt",
         {"t", "t\\a", "t\\a\\b", "t\\a\\b\\ro.txt"},
         {"t\\a\\b\\z.txt", "t\\a\\c", "t\\d", "t\\top.txt"}},
        {".cache folder",
         {"t\\", "t\\x\\", "t\\x\\.cache\\", "t\\x\\.cache\\f.bin", "t\\x\\g.txt", "t\\y\\",
          "t\\y\\h.txt"},
         nullptr,
         {"t", "t\\x", "t\\x\\.cache", "t\\x\\.cache\\f.bin"},
         {"t\\x\\g.txt", "t\\y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ScratchFolder scratch;
        LayOut(scratch, c.tree);
        if (c.keeper) {
            ASSERT_TRUE(SetFileAttributesA((scratch / c.keeper).c_str(), FILE_ATTRIBUTE_READONLY));
        }
        RemoveTree((scratch / "t").c_str());
        for (const std::string& kept : c.kept)
            EXPECT_TRUE(Exists(scratch / kept)) << c.label << ": " << kept;
        for (const std::string& gone : c.gone)
            EXPECT_FALSE(Exists(scratch / gone)) << c.label << ": " << gone;
    }
}

TEST_F(RemoveTreeTest, LeavesMissingPathsAndFilesAlone)
{
    ScratchFolder scratch;
    LayOut(scratch, {"file.txt"});
    RemoveTree((scratch / "missing").c_str());
    RemoveTree((scratch / "file.txt").c_str());
    EXPECT_TRUE(Exists(scratch / "file.txt"));
}

TEST_F(RemoveTreeTest, WorksWithARelativePathAndGivesTheCurrentDirectoryBack)
{
    ScratchFolder scratch;
    LayOut(scratch, {"t\\", "t\\s\\", "t\\s\\f.txt", "keep.txt"});
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.path().c_str()));
    std::string before = CurrentDirectory();
    RemoveTree("t");
    EXPECT_EQ(before, CurrentDirectory());
    EXPECT_FALSE(Exists(scratch / "t"));
    EXPECT_TRUE(Exists(scratch / "keep.txt"));
}

TEST_F(RemoveTreeTest, WorksFromACurrentDirectoryThatCannotBeEnteredAgain)
{
    // The folder that holds the current directory is renamed under the process, as the
    // folder a program was started in can move away: its old name can no longer be made
    // current.
    ScratchFolder scratch;
    LayOut(scratch, {"p\\", "p\\started\\", "t\\", "t\\a.txt", "t\\s\\", "t\\s\\b.txt"});
    ASSERT_TRUE(SetCurrentDirectoryA((scratch / "p\\started").c_str()));
    const std::string before = CurrentDirectory();
    ASSERT_TRUE(MoveFileA((scratch / "p").c_str(), (scratch / "moved").c_str()));
    ASSERT_FALSE(SetCurrentDirectoryA(before.c_str()));
    for (const char* second : {"first", "second"}) {
        RemoveTree((scratch / "t").c_str());
        EXPECT_FALSE(Exists(scratch / "t")) << second;
        EXPECT_EQ(before, CurrentDirectory()) << second;
        LayOut(scratch, {"t\\", "t\\c.txt"});
    }
    SetCurrentDirectoryA(saved_.c_str());
}

TEST_F(RemoveTreeTest, SkipsAFolderItCannotEnterAndNeverClimbsOutOfIt)
{
    // A folder named with a trailing dot can be made only through the "\\?\" form; any
    // ordinary path to it loses the dot, so it is listed but cannot be made current.
    ScratchFolder scratch;
    LayOut(scratch, {"bystander.txt", "t\\", "t\\a.txt", "t\\later\\", "t\\later\\b.txt"});
    std::string unentered = scratch / "t\\stuck.";
    std::wstring wide(unentered.begin(), unentered.end());
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + wide).c_str(), nullptr));
    HANDLE inner = CreateFileW((L"\\\\?\\" + wide + L"\\inner.txt").c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, inner);
    CloseHandle(inner);
    ASSERT_FALSE(SetCurrentDirectoryA(unentered.c_str()));

    std::string before = CurrentDirectory();
    RemoveTree((scratch / "t").c_str());
    EXPECT_EQ(before, CurrentDirectory());
    EXPECT_TRUE(Exists(scratch / "bystander.txt"));
    EXPECT_TRUE(Exists(scratch / "t"));
    EXPECT_FALSE(Exists(scratch / "t\\a.txt"));
    EXPECT_FALSE(Exists(scratch / "t\\later"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW((L"\\\\?\\" + wide + L"\\inner.txt").c_str()));
    // The scratch clean-up cannot reach it by its name either.
    DeleteFileW((L"\\\\?\\" + wide + L"\\inner.txt").c_str());
    RemoveDirectoryW((L"\\\\?\\" + wide).c_str());
}

TEST_F(RemoveTreeTest, NeverEntersAFolderThatANameWithTrailingDotsOrBlanksLandsIn)
{
    // Such names come from "\\?\" calls, shares and Unix file systems; an ordinary path
    // drops the dots and blanks, so " ." reaches the folder that lists it and "x." the
    // folder "x".  The walk leaves them with what they hold and removes the rest.
    const char* odd[] = {" .", "x.", "x ", "x . ."};
    for (const char* name : odd) {
        ScratchFolder scratch;
        LayOut(scratch, {"t\\", "t\\a.txt", "t\\x\\", "t\\x\\f.txt", "t\\z\\", "t\\z\\g.txt"});
        std::string folder = scratch / (std::string("t\\") + name);
        std::wstring wide = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
        ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << name;
        HANDLE canary = CreateFileW((wide + L"\\canary.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, canary) << name;
        CloseHandle(canary);

        std::string before = CurrentDirectory();
        RemoveTree((scratch / "t").c_str());
        EXPECT_EQ(before, CurrentDirectory()) << "'" << name << "'";
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((wide + L"\\canary.txt").c_str()))
            << "'" << name << "'";
        EXPECT_FALSE(Exists(scratch / "t\\a.txt")) << "'" << name << "'";
        EXPECT_FALSE(Exists(scratch / "t\\x")) << "'" << name << "'";
        EXPECT_FALSE(Exists(scratch / "t\\z")) << "'" << name << "'";
        DeleteFileW((wide + L"\\canary.txt").c_str());
        RemoveDirectoryW(wide.c_str());
    }
}

TEST_F(RemoveTreeTest, RefusesTheWindowsAndSystemFoldersHoweverTheyAreWritten)
{
    char windowsDir[MAX_PATH];
    char systemDir[MAX_PATH];
    ASSERT_NE(0u, GetWindowsDirectoryA(windowsDir, MAX_PATH));
    ASSERT_NE(0u, GetSystemDirectoryA(systemDir, MAX_PATH));
    std::string windowsLower = windowsDir;
    CharLowerA(&windowsLower[0]);
    struct Case {
        std::string path;
        std::string canaryFolder;
    } cases[] = {
        {windowsDir, windowsDir},
        {windowsLower + "\\", windowsDir},
        {std::string("\\\\?\\") + windowsDir, windowsDir},
        {std::string(systemDir) + "\\", systemDir},
        {std::string(systemDir) + "\\..\\system32", systemDir},
    };
    for (const Case& c : cases) {
        // A file of the test's own stands in for the folder's contents.
        std::string canary = c.canaryFolder + "\\" + UniqueTestName("dmlib-canary") + ".txt";
        ASSERT_TRUE(WriteWholeFile(canary, "must stay")) << c.path;
        ASSERT_NE(0, IsDir(c.path.c_str())) << c.path;
        RemoveTree(c.path.c_str());
        EXPECT_TRUE(Exists(canary)) << c.path;
        DeleteFileA(canary.c_str());
    }
}

TEST_F(RemoveTreeTest, RefusesTheRootOfAScratchDrive)
{
    // The test run maps a scratch folder as drive S: when it can; C:'s root is never
    // put at risk here.
    const char* roots[] = {"S:\\", "S:", "\\\\?\\S:\\"};
    if (!IsDir("S:\\"))
        GTEST_SKIP() << "the test run maps no scratch drive S:";
    const std::string canary = "S:\\" + UniqueTestName("dmlib-canary");
    ASSERT_TRUE(WriteWholeFile(canary, "must stay"));
    for (const char* root : roots) {
        RemoveTree(root);
        EXPECT_TRUE(Exists(canary)) << root;
    }
    DeleteFileA(canary.c_str());
}
