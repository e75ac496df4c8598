// What must survive an uninstall whatever its data files say: the Programs folder named
// as the suite's Start-menu folder, a folder above the program's, the folders the R
// option must not empty; and a program folder whose name the batch must spell exactly.
#include "test_e2e_win32.h"

#include <shlobj.h>

#include "dmlib_win32.h"
#include "resource.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

std::string UniqueOf(const UninstallFixture& fixture)
{
    const std::string& folder = fixture.programFolder();
    return folder.substr(folder.rfind('-') + 1);
}

void RunCompleteUninstall(UninstallFixture& suite)
{
    Uninstaller uninstaller(suite.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    EXPECT_EQ(ProgramString(IDS_FINISHED), uninstaller.Answer(IDOK).text);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_TRUE(WaitUntilGone(suite.programFolder(), 20000));
}

TEST(EndToEnd, TheProgramsFolderNamedAsStartMenuKeepsOtherProgramsShortcuts)
{
    UninstallFixture suite(kSuiteRoot);
    const std::string programs = SpecialFolder(CSIDL_PROGRAMS);
    const std::string unique = UniqueOf(suite);
    const std::string other = programs + "\\Other " + unique + "\\Other.lnk";
    const std::string ours = programs + "\\Duskmere " + unique + ".lnk";
    ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
    ASSERT_TRUE(suite.MakeShortcut(other, std::string(kSuiteRoot) + "\\other.exe"));
    ASSERT_TRUE(suite.MakeShortcut(ours, suite.Path("saver.scr")));
    suite.Section(UninstallFixture::Installed, "Overall")
        .Set("StartMenu", programs)
        .AddFile("Base\\saver.scr", false, true);
    ASSERT_TRUE(suite.WriteDataFiles());

    ASSERT_NO_FATAL_FAILURE(RunCompleteUninstall(suite));
    EXPECT_TRUE(Exists(other));
    EXPECT_FALSE(Exists(ours)) << "the suite's own shortcut still goes";
    ScratchFolder::RemoveAll(programs + "\\Other " + unique);
}

TEST(EndToEnd, AFolderAboveTheProgramIsNeverEmptied)
{
    UninstallFixture suite(kSuiteRoot);
    const std::string canary = std::string(kSuiteRoot) + "\\canary-" + UniqueOf(suite) + ".txt";
    ASSERT_TRUE(WriteWholeFile(canary, "canary"));
    ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
    UninstallDataSection& overall = suite.Section(UninstallFixture::Installed, "Overall");
    overall.AddFile("Base\\saver.scr");
    overall.AddFolder("Base\\..", false, true);
    ASSERT_TRUE(suite.WriteDataFiles());

    ASSERT_NO_FATAL_FAILURE(RunCompleteUninstall(suite));
    EXPECT_EQ("canary", ReadWholeFile(canary));
    DeleteFileA(canary.c_str());
}

// "%OS%" would be expanded by the command interpreter, and "\xe9" must reach it in its
// own code page.
TEST(EndToEnd, TheBatchDeletesAProgramFolderNamedWithPercentAndAccentOemPath)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the folder name is written in code page 1252";
    const std::string parent = std::string(kSuiteRoot) + "\\50% of %OS% caf\xe9";
    {
        UninstallFixture suite(parent);
        ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
        suite.Section(UninstallFixture::Installed, "Overall").AddFile("Base\\saver.scr");
        ASSERT_TRUE(suite.WriteDataFiles());
        ASSERT_NO_FATAL_FAILURE(RunCompleteUninstall(suite));
        EXPECT_TRUE(WaitUntilGone("C:\\delus.bat", 10000));
    }
    RemoveDirectoryA(parent.c_str());
}

// A name with a character the OEM code page lacks cannot be written into the batch; the
// program is then left in place rather than a file of another name deleted.
TEST(EndToEnd, AProgramFolderTheBatchCannotSpellIsLeftOemPath)
{
    if (GetACP() != 1252 || GetOEMCP() == 858)
        GTEST_SKIP() << "needs code page 1252 and an OEM page without the euro sign";
    const std::string parent = std::string(kSuiteRoot) + "\\price \x80";
    {
        UninstallFixture suite(parent);
        ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
        suite.Section(UninstallFixture::Installed, "Overall").AddFile("Base\\saver.scr");
        ASSERT_TRUE(suite.WriteDataFiles());
        Uninstaller uninstaller(suite.programFolder(), "");
        ASSERT_TRUE(uninstaller.ChooseEverything());
        EXPECT_EQ(ProgramString(IDS_FINISHED), uninstaller.Answer(IDOK).text);
        ASSERT_TRUE(uninstaller.WaitForExit(10000));
        Sleep(1500);
        EXPECT_TRUE(Exists(uninstaller.program()));
        EXPECT_FALSE(Exists("C:\\delus.bat"));
        EXPECT_FALSE(Exists(suite.Path("saver.scr")));
    }
    RemoveDirectoryA(parent.c_str());
}

// A program in a drive root: its self-deletion takes the program and no folder, although
// the root holds empty ones.
TEST(EndToEnd, SelfDeletionFromADriveRootTakesOnlyTheProgram)
{
    ASSERT_TRUE(Exists("S:\\")) << "the runner maps a scratch drive S:";
    ASSERT_TRUE(CreateDirectoryA("S:\\empty", nullptr) || Exists("S:\\empty"));
    {
        Uninstaller uninstaller("S:", "/S", "S:\\");
        ASSERT_TRUE(uninstaller.WaitForExit(10000));
        EXPECT_TRUE(WaitUntilGone(uninstaller.program(), 20000));
        EXPECT_TRUE(WaitUntilGone("S:\\delus.bat", 10000));
    }
    EXPECT_TRUE(Exists("S:\\empty"));
    RemoveDirectoryA("S:\\empty");
}

// What holds the batch's name at the drive root is another program's: the batch takes
// the first free name and deletes only itself; a read-only program still goes.
TEST(EndToEnd, SelfDeletionLeavesWhatHoldsTheBatchsNameAndTakesAReadOnlyProgram)
{
    ASSERT_TRUE(Exists("S:\\")) << "the runner maps a scratch drive S:";
    const std::string theirs = "S:\\delus.bat";
    ASSERT_TRUE(WriteWholeFile(theirs, "@echo theirs\r\n"));
    ASSERT_TRUE(CreateDirectoryA("S:\\delus1.bat", nullptr) || Exists("S:\\delus1.bat"));
    UninstallFixture suite(kSuiteRoot);
    const std::string program = suite.Path("uninstall.exe");
    ASSERT_TRUE(CopyFileA(Deliverable().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesA(program.c_str(), FILE_ATTRIBUTE_READONLY));
    {
        Uninstaller uninstaller(suite.programFolder(), "/S", "S:\\", false);
        ASSERT_TRUE(uninstaller.WaitForExit(10000));
        EXPECT_TRUE(WaitUntilGone(program, 20000));
        EXPECT_TRUE(WaitUntilGone(suite.programFolder(), 10000));
        EXPECT_TRUE(WaitUntilGone("S:\\delus2.bat", 10000));
    }
    EXPECT_EQ("@echo theirs\r\n", ReadWholeFile(theirs));
    EXPECT_TRUE(IsDir("S:\\delus1.bat"));
    EXPECT_FALSE(Exists("C:\\delus.bat"));
    DeleteFileA(theirs.c_str());
    RemoveDirectoryA("S:\\delus1.bat");
}

TEST(EndToEnd, RestartCompletionCopiesThenRemovesOnlyItsOwnFolder)
{
    UninstallFixture suite(kSuiteRoot);
    const std::string folder = suite.Path("R");
    const std::string destination = suite.Path("dest.dll");
    ASSERT_TRUE(suite.MakeFile(folder + "\\new.dll", "new"));
    ASSERT_TRUE(
        WriteWholeFile(folder + "\\restart.ini", "[rename]\r\n" + destination + "=new.dll\r\n"));
    // A trailing backslash is the same folder.  (Quoted, "\\\"" would be read as a quote.)
    Uninstaller uninstaller(suite.programFolder(), "/R " + folder + "\\");
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_EQ("new", ReadWholeFile(destination));
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(Exists(uninstaller.program()));
}

TEST(EndToEnd, RestartCompletionRefusesFoldersThatAreNotItsOwn)
{
    ASSERT_TRUE(Exists("S:\\")) << "the runner maps a scratch drive S:";
    UninstallFixture suite(kSuiteRoot);
    const std::string copied = suite.Path("copied.txt");
    const std::string list = "[rename]\r\n" + copied + "=canary.txt\r\n";
    ASSERT_TRUE(CreateDirectoryA("S:\\sub", nullptr) || Exists("S:\\sub"));
    for (const char* folder : {"S:", "S:\\sub"}) {
        ASSERT_TRUE(WriteWholeFile(std::string(folder) + "\\canary.txt", "canary"));
        ASSERT_TRUE(WriteWholeFile(std::string(folder) + "\\restart.ini", list));
    }
    ASSERT_TRUE(WriteWholeFile(suite.Path("canary.txt"), "canary"));
    ASSERT_TRUE(WriteWholeFile(suite.Path("restart.ini"), list));

    // Started from S:\sub, "S:" names that folder only through the current one.
    bool copy = true;
    for (const std::string& arguments :
         {std::string("/R S:\\"), std::string("/R S:"), std::string("-r sub"),
          "/R \"" + suite.programFolder() + "\"", "/R \"" + std::string(kSuiteRoot) + "\""}) {
        Uninstaller uninstaller(suite.programFolder(), arguments, "S:\\sub", copy);
        copy = false;
        ASSERT_TRUE(uninstaller.WaitForExit(10000)) << arguments;
        EXPECT_FALSE(Exists(copied)) << arguments;
        EXPECT_TRUE(Exists("S:\\canary.txt")) << arguments;
        EXPECT_TRUE(Exists("S:\\sub\\canary.txt")) << arguments;
        EXPECT_TRUE(Exists(suite.Path("canary.txt"))) << arguments;
        EXPECT_TRUE(Exists(uninstaller.program())) << arguments;
    }
    for (const char* file :
         {"S:\\sub\\canary.txt", "S:\\sub\\restart.ini", "S:\\canary.txt", "S:\\restart.ini"})
        DeleteFileA(file);
    RemoveDirectoryA("S:\\sub");
}

}  // namespace
}  // namespace e2e
