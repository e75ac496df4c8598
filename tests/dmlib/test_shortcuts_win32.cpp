/*
 * Creates real shell links and checks that they resolve to their targets and that deleting by
 * target removes the right ones. The fixture starts COM and supplies a scratch folder for targets,
 * while one test also places links in the user's real desktop, startup and Start-menu folders and
 * in the Windows folder. Those links carry a unique tag and are deleted by the test itself, since
 * they lie outside the scratch folder.
 */
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "test_scratch_win32.h"

#include "dmlib_win32.h"

namespace {

std::string SpecialFolder(int folderId)
{
    // An empty result stands for failure, which the callers can assert on.
    char path[MAX_PATH] = "";
    if (!GetSpecialFolderPath(folderId, path, MAX_PATH))
        return "";
    return path;
}

// The shell link object needs COM on the thread.
class ShortcutTest : public ::testing::Test {
protected:
    // CoInitialize also succeeds when COM is already running on the thread, and such a call has to
    // be balanced by CoUninitialize too.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
    ScratchFolder scratch_;
};

}  // namespace

TEST_F(ShortcutTest, CreatedShortcutResolvesToItsTarget)
{
    const std::string target = scratch_ / "Saver Module.dll";
    ASSERT_TRUE(WriteWholeFile(target, "module"));
    const std::string link = scratch_ / "module.lnk";
    ASSERT_EQ(1, CreateShortcut(link.c_str(), target.c_str()));
    char out[MAX_PATH] = "junk";
    EXPECT_EQ(1, ResolveShortcut(nullptr, link.c_str(), out, MAX_PATH));
    EXPECT_EQ(0, lstrcmpiA(target.c_str(), out)) << out;

    // Unlike a registry string, a target too long for the buffer is cut and still counts as
    // success; what must hold is the terminator within the 8 bytes.
    char small[8];
    EXPECT_EQ(1, ResolveShortcut(nullptr, link.c_str(), small, sizeof small));
    EXPECT_LT(strlen(small), sizeof small);

    // Refilled so that the empty string below proves the failed call cleared it.
    strcpy(out, "junk");
    EXPECT_EQ(0, ResolveShortcut(nullptr, (scratch_ / "missing.lnk").c_str(), out, MAX_PATH));
    EXPECT_STREQ("", out);
}

TEST_F(ShortcutTest, DeletesTheShortcutsToAFileInTheSearchedFoldersOnly)
{
    const std::string tag = UniqueTestName("dmlib");
    const std::string target = scratch_ / "Saver Module.dll";
    const std::string other = scratch_ / "Other Module.dll";
    ASSERT_TRUE(WriteWholeFile(target, "module"));
    ASSERT_TRUE(WriteWholeFile(other, "other"));

    char windowsDir[MAX_PATH];
    ASSERT_NE(0u, GetWindowsDirectoryA(windowsDir, MAX_PATH));
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    const std::string startup = SpecialFolder(CSIDL_STARTUP);
    const std::string programs = SpecialFolder(CSIDL_PROGRAMS);
    ASSERT_NE("", desktop);
    ASSERT_NE("", startup);
    ASSERT_NE("", programs);
    // The suite's own Start-menu folder, with a sub-folder that is not searched.
    const std::string startMenu = programs + "\\" + tag;
    ASSERT_TRUE(CreateDirectoryA(startMenu.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((startMenu + "\\Sub").c_str(), nullptr));

    // Only the Start-menu folder is passed to the call. The links in the Windows, desktop and
    // startup folders must be found without being named, while one with another target, one in a
    // sub-folder and a broken one must stay.
    struct Shortcut {
        std::string link;
        const std::string* target;  // null: a file that is no valid shortcut
        bool deleted;
    } shortcuts[] = {
        {std::string(windowsDir) + "\\" + tag + ".lnk", &target, true},
        {desktop + "\\" + tag + ".lnk", &target, true},
        {startup + "\\" + tag + ".lnk", &target, true},
        {startMenu + "\\Saver.lnk", &target, true},
        {startMenu + "\\Other.lnk", &other, false},
        {startMenu + "\\Sub\\Saver.lnk", &target, false},
        {startMenu + "\\Broken.lnk", nullptr, false},
    };
    for (const Shortcut& s : shortcuts) {
        if (s.target) {
            ASSERT_EQ(1, CreateShortcut(s.link.c_str(), s.target->c_str())) << s.link;
        } else {
            ASSERT_TRUE(WriteWholeFile(s.link, "not a shell link")) << s.link;
        }
    }

    std::string otherCase = target;
    // The target is handed over in capitals, so the match has to ignore case.
    CharUpperA(&otherCase[0]);
    DeleteShortcutsToFile(startMenu.c_str(), otherCase.c_str());

    for (const Shortcut& s : shortcuts) {
        EXPECT_EQ(!s.deleted, Exists(s.link)) << s.link;
        // Clears whatever the call rightly left, as RemoveDirectoryA below removes only empty
        // folders, and Sub has to go before its parent.
        DeleteFileA(s.link.c_str());
    }
    RemoveDirectoryA((startMenu + "\\Sub").c_str());
    RemoveDirectoryA(startMenu.c_str());
}

namespace {

std::wstring LongPathForm(const std::string& path)
{
    // Widens byte by byte, which fits ASCII paths. The prefix lifts the usual length limit of the
    // file calls.
    return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

}  // namespace

// A shortcut whose whole path does not fit a path buffer would be read and deleted under
// its cut path, which names another file.
TEST_F(ShortcutTest, AShortcutWhosePathWouldBeCutIsPassedOver)
{
    const std::string target = scratch_ / "Saver Module.dll";
    ASSERT_TRUE(WriteWholeFile(target, "module"));
    std::string folder = scratch_ / "links";
    // Pads the folder path to exactly 150 characters, so it must not be longer than that
    // beforehand.
    folder += std::string(150 - folder.size(), 'f');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    const size_t wholeLength = DM_MAX_PATH + 3;  // cut to DM_MAX_PATH - 1 characters
    // Takes off the folder, one backslash and the 4 characters of ".lnk", so the whole path comes
    // out at exactly wholeLength.
    const std::string name = std::string(wholeLength - folder.size() - 1 - 4, 'n') + ".lnk";
    const std::string whole = folder + "\\" + name;
    // The cut drops 4 characters, which are exactly ".lnk", and so names a different file in the
    // same folder.
    const std::string cut = whole.substr(0, DM_MAX_PATH - 1);
    // The file at the cut path is a working shortcut to the same target. If the search used the
    // cut path, it would resolve, match and be deleted, and the check below would fail.
    ASSERT_EQ(1, CreateShortcut(cut.c_str(), target.c_str()));
    ASSERT_TRUE(CopyFileW(LongPathForm(cut).c_str(), LongPathForm(whole).c_str(), TRUE));

    DeleteShortcutsInFolder(folder.c_str(), target.c_str());
    EXPECT_TRUE(Exists(cut)) << "another file than the shortcut found";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(LongPathForm(whole).c_str()));
    DeleteFileW(LongPathForm(whole).c_str());
    DeleteFileA(cut.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(ShortcutTest, SpecialFoldersHaveRealPaths)
{
    const int folders[] = {CSIDL_STARTUP, CSIDL_DESKTOPDIRECTORY};
    for (int folderId : folders) {
        std::string path = SpecialFolder(folderId);
        EXPECT_NE(0, IsDir(path.c_str())) << folderId << ": " << path;
    }
    // Room for three characters and the terminator: a longer path is cut and still reported as
    // success.
    char out[4] = "xyz";
    EXPECT_EQ(1, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, out, sizeof out));
    EXPECT_EQ(3u, strlen(out)) << "cut to the buffer";
    // An id without a folder gives 0.
    EXPECT_EQ(0, GetSpecialFolderPath(0x7fff, out, sizeof out));
}
