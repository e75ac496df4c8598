// The ways a run ends without removing the suite, and the one data file it may find:
// each message with its text and owner, and nothing of the suite touched.
#include "test_e2e_win32.h"

#include "dmlib_win32.h"
#include "resource.h"
#include "test_scratch_win32.h"
#include "window_thread_win32.h"

namespace e2e {
namespace {

// Runs the uninstaller against suites that it must refuse, cancel or fail to load, and compares
// each message word for word. A scenario lays out files and data sections through the fixture,
// writes the data files, starts the program, answers its box and waits for the exit. Only then
// does it look at the disk, so that the checks see the final state. The first scenario is the
// counterpart: a complete uninstall that has just the previous data file to go by.
const char kNoDataFile[] =
    "No uninstall information file was found.  Uninstall cannot proceed without this file.  "
    "Please reinstall to get a valid version of UNINSTALL.INF.";
const char kSheetOpen[] =
    "Uninstall cannot proceed while the display properties sheet is open.  Please close the "
    "display properties sheet.";

TEST(EndToEnd, OnlyThePreviousDataFileIsEnough)
{
    UninstallFixture suite(kSuiteRoot);
    ASSERT_TRUE(suite.MakeFile(suite.Path("old\\old.dll")));
    suite.Section(UninstallFixture::Previous, "Overall").Set("Packages", "Old");
    UninstallDataSection& old = suite.Section(UninstallFixture::Previous, "Old");
    old.AddFile("Base\\old\\old.dll");
    old.AddFolder("Base\\old");
    ASSERT_TRUE(suite.WriteDataFiles());
    // With an installed data file present as well, the run would prove nothing about the previous
    // one.
    ASSERT_FALSE(Exists(suite.DataFilePath(UninstallFixture::Installed)));

    Uninstaller uninstaller(suite.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    EXPECT_STREQ(kFinished, uninstaller.Answer(IDOK).text);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    // A running program cannot delete its own image, so the folder goes only some time after the
    // exit and has to be waited for.
    EXPECT_TRUE(WaitUntilGone(suite.programFolder(), 20000));
}

TEST(EndToEnd, WithoutADataFileNothingIsTouched)
{
    UninstallFixture suite(kSuiteRoot);
    ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
    // Switched on beforehand, so that the check at the end can tell an untouched setting from one
    // the run turned off.
    ASSERT_TRUE(SwitchScreenSaverOn());

    Uninstaller uninstaller(suite.programFolder(), "");
    // The missing data file is reported only after the complete uninstall has been chosen and
    // confirmed, so the scenario has to go through both dialogs first.
    ASSERT_TRUE(uninstaller.ChooseEverything());
    UiMessageBox box = uninstaller.Answer(IDOK, 30000, "no-data-file");
    EXPECT_STREQ(kNoDataFile, box.text);
    EXPECT_STREQ("Error", box.caption) << "a box without owner";
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_TRUE(Exists(suite.Path("saver.scr")));
    EXPECT_TRUE(Exists(uninstaller.program()));
    EXPECT_TRUE(ScreenSaverActive());
}

TEST(EndToEnd, CancellingTheOptionDialogEndsTheProgram)
{
    UninstallFixture suite(kSuiteRoot);
    ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
    suite.Section(UninstallFixture::Installed, "Overall").AddFile("Base\\saver.scr");
    ASSERT_TRUE(suite.WriteDataFiles());

    Uninstaller uninstaller(suite.programFolder(), "");
    HWND intro = uninstaller.Window(kIntroTitle);
    ASSERT_TRUE(intro);
    Ui_SaveScreenshot(intro, ScreenshotPath("option-dialog").c_str(), 5000);
    // Cancel is clicked in the first dialog, before anything has been chosen, so no message box
    // has to be answered before the exit.
    ASSERT_EQ(Ui_Ok, Ui_Click(Ui_FindControl(intro, IDCANCEL, 2000), 5000));
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_TRUE(Exists(suite.Path("saver.scr")));
    EXPECT_TRUE(Exists(uninstaller.program()));
}

TEST(EndToEnd, TheOpenDisplaySheetStopsEveryMode)
{
    UninstallFixture suite(kSuiteRoot);
    ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
    suite.Section(UninstallFixture::Installed, "Overall").AddFile("Base\\saver.scr");
    ASSERT_TRUE(suite.WriteDataFiles());
    // Declared outside the loop, so the same window stays open for both runs.
    WindowThread page([] { CreateFlipperWindow(GetModuleHandleA(NULL)); });

    // An empty argument string shows the dialogs, while /S is the switch that the RunOnce command
    // also uses. Both runs must stop at the same message, before any option dialog needs an
    // answer.
    for (const char* arguments : {"", "/S"}) {
        Uninstaller uninstaller(suite.programFolder(), arguments);
        UiMessageBox box = uninstaller.Answer(IDOK);
        EXPECT_STREQ(kSheetOpen, box.text) << arguments;
        ASSERT_TRUE(uninstaller.WaitForExit(10000)) << arguments;
        // A self-deletion would do its work after the process has ended, so a check right after
        // the exit could miss it. The check also has to come before the next round, whose
        // Uninstaller copies the program into the folder again.
        Sleep(500);
        EXPECT_TRUE(Exists(uninstaller.program())) << arguments;
    }
    EXPECT_TRUE(Exists(suite.Path("saver.scr")));
    EXPECT_TRUE(Exists(suite.DataFilePath(UninstallFixture::Installed)));
}

// A data file that cannot be read whole stops the run with the loader's message over the
// progress dialog, and nothing is removed.
TEST(EndToEnd, ALoadFailureIsReportedAndRemovesNothing)
{
    struct Case {
        const char* label;
        const char* expected;
        // The lambdas capture nothing and so convert to plain function pointers; each gets the
        // suite of its own round as the argument.
        void (*write)(UninstallFixture& suite);
    } cases[] = {
        {"missing File3",
         "Couldn't load information about file 2 in package Core from the uninstall data "
         "file.  UNINSTALL.INF may be corrupt. Please reinstall to get a valid version of "
         "UNINSTALL.INF.",
         [](UninstallFixture& suite) {
             UninstallDataSection& core = suite.Section(UninstallFixture::Installed, "Core");
             core.AddFile("Base\\saver.scr");
             core.AddFile("Base\\saver.scr");
             // The count claims three files but only two were added. The message counts from zero,
             // so the absent File3 is reported as file 2.
             core.Set("FileCount", "3");
         }},
        {"malformed folder",
         "Couldn't load information about folder 0 in package Core from the uninstall data "
         "file.",
         [](UninstallFixture& suite) {
             // The raw entry goes in as it stands and has only two fields; as the first folder of
             // the package it is reported as folder 0.
             suite.Section(UninstallFixture::Installed, "Core").AddRawEntry("Folder", "N,N");
         }},
        {"kind Invalid",
         "Couldn't load information about system edit 0 in package Core from the uninstall "
         "data file.",
         [](UninstallFixture& suite) {
             suite.Section(UninstallFixture::Installed, "Core")
                 .AddSystemEdit("N,N,N,Invalid,,Desktop,Key,word");
         }},
        {"trailing comma",
         "Couldn't load information about package Overall from the uninstall data file.",
         [](UninstallFixture& suite) {
             // The comma leaves an empty name after Core. The list belongs to Overall, so the
             // message names Overall although the Core section itself is sound.
             suite.Section(UninstallFixture::Installed, "Overall").Set("Packages", "Core,");
             suite.Section(UninstallFixture::Installed, "Core").AddFile("Base\\saver.scr");
         }},
        {"cycle", "Couldn't load information about package Core from the uninstall data file.",
         [](UninstallFixture& suite) {
             UninstallDataSection& core = suite.Section(UninstallFixture::Installed, "Core");
             core.AddFile("Base\\saver.scr");
             // Core lists itself as its own subpackage, the shortest possible cycle.
             core.Set("Packages", "Core");
         }},
    };
    for (const Case& c : cases) {
        UninstallFixture suite(kSuiteRoot);
        ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
        // The trailing comma case writes the Packages list of Overall itself; the others need Core
        // listed there, or their broken section would not be reached. The label is wrapped in a
        // std::string because comparing two char pointers would compare addresses.
        if (std::string(c.label) != "trailing comma")
            suite.Section(UninstallFixture::Installed, "Overall").Set("Packages", "Core");
        c.write(suite);
        ASSERT_TRUE(suite.WriteDataFiles());

        Uninstaller uninstaller(suite.programFolder(), "");
        ASSERT_TRUE(uninstaller.ChooseEverything()) << c.label;
        UiMessageBox box = uninstaller.Answer(IDOK);
        EXPECT_STREQ(c.expected, box.text) << c.label;
        EXPECT_STREQ(kProgressTitle, box.caption) << c.label;
        ASSERT_TRUE(uninstaller.WaitForExit(10000)) << c.label;
        // One failure must give one message. Once the process has ended, a short wait is enough to
        // show that no second box follows, and an empty text is what Answer returns then.
        EXPECT_STREQ("", uninstaller.Answer(IDOK, 300).text) << c.label;
        EXPECT_TRUE(Exists(suite.Path("saver.scr"))) << c.label;
        EXPECT_TRUE(Exists(suite.DataFilePath(UninstallFixture::Installed))) << c.label;
    }
}

}  // namespace
}  // namespace e2e
