// Restart completion and the program folder's empty sub-folders, on real folders: what
// is copied, what goes, and every folder that must be left as it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Restart.h"
#include "dmlib_win32.h"
#include "package_win32.h"
#include "test_scratch_win32.h"
#include "uninstall_win32.h"

namespace {

// Lays out entries below root: names ending in a backslash are folders, others files
// holding their own name.
void LayOut(const std::string& root, const std::vector<std::string>& entries)
{
    // A folder must be listed before anything inside it, since each call makes a single level. A
    // file's content is its entry as written, such as "R\new1.dll", which lets a test tell which
    // source a copy came from. An ASSERT that fails here leaves only this helper, not the calling
    // test. Entries must not be empty, because back() is called on them.
    for (const std::string& entry : entries) {
        std::string path = root + "\\" + entry;
        if (entry.back() == '\\')
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        else
            ASSERT_TRUE(WriteWholeFile(path, entry)) << path;
    }
}

// The current folder belongs to the whole process, so a test that moves it would affect the ones
// after it. TearDown puts it back even when a test body stops at a failed ASSERT. Two suites share
// this fixture under their own names.
class CurrentDirectoryKept : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetCurrentDirectoryA(sizeof saved_, saved_);
        // The guard needs the program folder: the test program's own.
        Uninstall_InitProgramState(GetModuleHandleA(nullptr));
    }
    void TearDown() override { SetCurrentDirectoryA(saved_); }
    char saved_[MAX_PATH];
};

using CopyOnRestart = CurrentDirectoryKept;
using EmptyFolders = CurrentDirectoryKept;

TEST_F(CopyOnRestart, CopiesInFileOrderThenRemovesTheFolder)
{
    // With and without a trailing backslash the folder is the same.
    for (const char* suffix : {"", "\\"}) {
        // A new folder for each spelling, because the first pass removes R.
        ScratchFolder scratch;
        LayOut(scratch.path(),
               {"R\\", "R\\new1.dll", "R\\new2.dll", "R\\sub\\", "R\\sub\\deep.txt", "dest\\",
                "dest\\old.dll"});
        const std::string dest = scratch / "dest";
        // Two lines for old.dll: the later one wins.  A relative source is the R folder's.
        WriteWholeFile(scratch / "R\\restart.ini",
                       "[other]\r\n" + dest +
                           "\\never.dll=new1.dll\r\n"
                           "[rename]\r\n" +
                           dest + "\\old.dll=" + scratch.path() + "\\R\\new1.dll\r\n" + dest +
                           "\\old.dll=new2.dll\r\n" + dest +
                           "\\from-sub.txt = sub\\deep.txt \r\n"
                           "; a comment=new1.dll\r\n"
                           "no source here\r\n" +
                           dest + "\\missing.dll=nothing.dll\r\n");
        // The division binds tighter than the plus, so the suffix is added to the finished path of
        // R.
        EXPECT_EQ(UNINST_OK, Uninstall_DoCopyOnRestart((scratch / "R" + suffix).c_str()));
        // old.dll first receives new1.dll and then new2.dll, so finding new2's content shows both
        // the order of the copies and that an existing file is overwritten.
        EXPECT_EQ("R\\new2.dll", ReadWholeFile(dest + "\\old.dll")) << suffix;
        // The spaces around the equals sign and at the end of that line do not become part of
        // either name.
        EXPECT_EQ("R\\sub\\deep.txt", ReadWholeFile(dest + "\\from-sub.txt")) << suffix;
        // Its line stands in [other], and only [rename] is acted on.
        EXPECT_FALSE(Exists(dest + "\\never.dll")) << suffix;
        // A source that does not exist is passed over, and it does not keep R from being removed,
        // unlike an existing source whose copy fails.
        EXPECT_FALSE(Exists(dest + "\\missing.dll")) << suffix;
        EXPECT_FALSE(Exists(scratch / "R")) << suffix;
    }
}

TEST_F(CopyOnRestart, WithoutARenameSectionOnlyRemovesTheFolder)
{
    // In turn: a list without the section, one whose section is empty, and no restart.ini at all.
    const char* lists[] = {"[other]\r\nC:\\x.dll=y.dll\r\n", "[rename]\r\n", nullptr};
    for (const char* list : lists) {
        ScratchFolder scratch;
        LayOut(scratch.path(), {"R\\", "R\\y.dll"});
        if (list)
            WriteWholeFile(scratch / "R\\restart.ini", list);
        Uninstall_DoCopyOnRestart((scratch / "R").c_str());
        EXPECT_FALSE(Exists(scratch / "R")) << (list ? list : "no restart.ini");
        EXPECT_FALSE(Exists("C:\\x.dll"));
    }
    ScratchFolder scratch;
    Uninstall_DoCopyOnRestart((scratch / "missing").c_str());
    // With no folder to work on, the parent must not be removed in its place.
    EXPECT_TRUE(Exists(scratch.path()));
}

TEST_F(CopyOnRestart, KeepsTheFolderWhenAnExistingFileCouldNotBeCopied)
{
    ScratchFolder scratch;
    LayOut(scratch.path(), {"R\\", "R\\only-copy.dll"});
    // The destination's folder does not exist, so the copy fails although the source is there.
    // Removing R would then destroy the only copy of the file.
    WriteWholeFile(scratch / "R\\restart.ini",
                   "[rename]\r\n" + scratch.path() + "\\no-such-folder\\x.dll=only-copy.dll\r\n");
    Uninstall_DoCopyOnRestart((scratch / "R").c_str());
    EXPECT_EQ("R\\only-copy.dll", ReadWholeFile(scratch / "R\\only-copy.dll"));
}

// Outside the temporary folders the R folder goes whole only when it holds nothing but
// the list and the files the list names; otherwise those go and the rest stays.
TEST_F(CopyOnRestart, OutsideTheTempFolderOnlyTheListAndItsSourcesGo)
{
    char windowsDir[MAX_PATH];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    // Directly below the root of C:, so it does not count as temporary; the unique name avoids
    // meeting a folder that is already there.
    const std::string staging = "C:\\" + UniqueTestName("dm-staging");
    ScratchFolder scratch;
    const std::string outsideSource = scratch / "outside.dll";
    WriteWholeFile(outsideSource, "outside");
    // The first pass holds only the list and its sources, so the folder goes whole. The second
    // adds theirs.txt, which must survive together with the folder. That is why the existence
    // checks below compare with the flag itself.
    for (bool withAnothersFile : {false, true}) {
        ASSERT_TRUE(CreateDirectoryA(staging.c_str(), nullptr));
        LayOut(staging, {"new.dll", "sub\\", "sub\\deep.txt"});
        if (withAnothersFile)
            LayOut(staging, {"theirs.txt"});
        // A separate destination for each pass, so copies left by the first cannot satisfy the
        // second's checks.
        const std::string dest = scratch / (withAnothersFile ? "dest2" : "dest1");
        ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
        WriteWholeFile(staging + "\\restart.ini",
                       "[rename]\r\n" + dest + "\\new.dll=new.dll\r\n" + dest +
                           "\\deep.txt=sub\\deep.txt\r\n" + dest +
                           "\\outside.dll=" + outsideSource + "\r\n");
        Uninstall_DoCopyOnRestart(staging.c_str());
        const char* label = withAnothersFile ? "with another's file" : "only the list's";
        EXPECT_EQ("new.dll", ReadWholeFile(dest + "\\new.dll")) << label;
        EXPECT_EQ("sub\\deep.txt", ReadWholeFile(dest + "\\deep.txt")) << label;
        // The list names this source too, but it lies outside the staging folder, so it is copied
        // and not deleted.
        EXPECT_TRUE(Exists(outsideSource)) << label;
        EXPECT_EQ(withAnothersFile, Exists(staging)) << label;
        EXPECT_EQ(withAnothersFile, Exists(staging + "\\theirs.txt")) << label;
        EXPECT_FALSE(Exists(staging + "\\new.dll")) << label;
        EXPECT_FALSE(Exists(staging + "\\sub\\deep.txt")) << label;
        EXPECT_FALSE(Exists(staging + "\\restart.ini")) << label;
        // Clears what the second pass leaves behind, so that the folder does not stay on C:.
        RemoveTree(staging.c_str());
    }
}

// Each folder below would be emptied whole if it were taken; a canary in it and a copy
// its restart.ini asks for must both be as before.
TEST_F(CopyOnRestart, RefusesRootsRelativeFormsAndFoldersThatHoldOthers)
{
    ASSERT_TRUE(Exists("S:\\")) << "the runner maps a scratch drive S:";
    ScratchFolder scratch;
    // The root is given without a backslash because LayOut adds one, which gives S:\sub and not a
    // path relative to the drive's current folder.
    LayOut("S:", {"sub\\", "sub\\canary.txt", "canary.txt"});
    const std::string copied = scratch / "copied.txt";
    const std::string list = "[rename]\r\n" + copied + "=canary.txt\r\n";
    // The same list lies in both folders, and each has its own canary.txt as the source, so taking
    // either one would create copied.txt.
    WriteWholeFile("S:\\restart.ini", list);
    WriteWholeFile("S:\\sub\\restart.ini", list);
    char windowsDir[MAX_PATH];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    std::string windowsCanary = std::string(windowsDir) + "\\dm-canary.txt";
    WriteWholeFile(windowsCanary, "canary");

    // The current folder of S: is S:\sub, so "S:" and "sub" name folders only through it.
    ASSERT_TRUE(SetCurrentDirectoryA("S:\\sub"));
    std::string userProfile(MAX_PATH, '\0');
    // The call returns the length without the terminator, and the resize cuts the buffer down to
    // it.
    userProfile.resize(GetEnvironmentVariableA("USERPROFILE", &userProfile[0], MAX_PATH));
    // "S:." and "." lead to S:\sub through the current folder, "\sub" depends on the current
    // drive, and "S:\sub\.." is the root spelled differently. The last entry climbs two levels
    // above the scratch folder, to a folder that holds other things.
    for (const std::string& folder :
         {std::string("S:\\"), std::string("S:"), std::string("S:."), std::string("."),
          std::string("sub"), std::string("\\sub"), std::string("S:\\sub\\.."),
          std::string(windowsDir), std::string(windowsDir) + "\\system32", userProfile,
          scratch.path() + "\\..\\.."}) {
        Uninstall_DoCopyOnRestart(folder.c_str());
        EXPECT_FALSE(Exists(copied)) << folder;
        EXPECT_TRUE(Exists("S:\\canary.txt")) << folder;
        EXPECT_TRUE(Exists("S:\\sub\\canary.txt")) << folder;
        EXPECT_TRUE(Exists(windowsCanary)) << folder;
    }
    // Has to come before the cleanup, as Windows does not remove a folder that is a process's
    // current one.
    SetCurrentDirectoryA(saved_);
    DeleteFileA(windowsCanary.c_str());
    for (const char* file :
         {"S:\\sub\\canary.txt", "S:\\sub\\restart.ini", "S:\\canary.txt", "S:\\restart.ini"})
        DeleteFileA(file);
    // Comes last because RemoveDirectoryA takes only an empty folder.
    RemoveDirectoryA("S:\\sub");
}

TEST_F(EmptyFolders, RemovesOnlyEmptyDirectSubFolders)
{
    ScratchFolder scratch;
    LayOut(scratch.path(),
           {"P\\", "P\\empty\\", "P\\full\\", "P\\full\\f.txt", "P\\nest\\", "P\\nest\\inner\\",
            "P\\.dot\\", "P\\top.txt"});
    // Only one level is looked at: nest stays because it holds inner, and inner stays although it
    // is empty itself. The empty .dot stays because of its leading dot.
    RemoveEmptyFolders((scratch / "P").c_str());
    EXPECT_FALSE(Exists(scratch / "P\\empty"));
    for (const char* kept : {"P\\full\\f.txt", "P\\nest\\inner", "P\\.dot", "P\\top.txt"})
        EXPECT_TRUE(Exists(scratch / kept)) << kept;
}

TEST_F(EmptyFolders, KeepsWhatAPackageThatStaysStillLists)
{
    ScratchFolder scratch;
    LayOut(scratch.path(), {"P\\", "P\\Kept\\", "P\\Removed\\", "P\\Loose\\"});
    UninstDir keptDir = {};
    keptDir.exists = 1;
    // Spelled otherwise than the folder itself: case and a trailing backslash.
    lstrcpyA(keptDir.path, (scratch / "p\\KEPT\\").c_str());
    UninstDir removedDir = {};
    removedDir.exists = 1;
    lstrcpyA(removedDir.path, (scratch / "P\\Removed").c_str());
    // Zeroed, so every count and pointer not set below is zero. The packages only point at the
    // folder records, which must stay alive until the call returns.
    UninstPkg children[2] = {};
    children[0].folders = &keptDir;
    children[0].folderCount = 1;
    children[0].remove = 0;
    children[1].folders = &removedDir;
    children[1].folderCount = 1;
    children[1].remove = 1;
    UninstPkg root = {};
    root.children = children;
    root.childCount = 2;

    // The package tree is optional; the other tests call this without it. Kept is empty as well
    // and stays only because a package with remove 0 lists it. A listing by a package that is
    // being removed gives no protection, and Loose is listed by none.
    RemoveEmptyFolders((scratch / "P").c_str(), &root);
    EXPECT_TRUE(Exists(scratch / "P\\Kept"));
    EXPECT_FALSE(Exists(scratch / "P\\Removed"));
    EXPECT_FALSE(Exists(scratch / "P\\Loose"));
}

TEST_F(EmptyFolders, LeavesAProtectedFolderAlone)
{
    // An empty direct sub-folder, just what the function removes elsewhere, so it would vanish if
    // the root of S: were accepted. The one in the Windows folder serves the same purpose.
    ASSERT_TRUE(CreateDirectoryA("S:\\empty-at-root", nullptr));
    char windowsDir[MAX_PATH];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    std::string windowsEmpty = std::string(windowsDir) + "\\dm-empty";
    ASSERT_TRUE(CreateDirectoryA(windowsEmpty.c_str(), nullptr));
    // Covers a root, a drive without a backslash, the Windows folder and an empty path.
    const char* folders[] = {"S:\\", "S:", windowsDir, ""};
    for (const char* folder : folders)
        RemoveEmptyFolders(folder);
    EXPECT_TRUE(Exists("S:\\empty-at-root"));
    EXPECT_TRUE(Exists(windowsEmpty));
    RemoveDirectoryA("S:\\empty-at-root");
    RemoveDirectoryA(windowsEmpty.c_str());
}

}  // namespace
