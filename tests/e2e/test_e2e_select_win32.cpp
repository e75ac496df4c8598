// Removing selected components: only what was picked goes, the program stays; picking
// everything is a complete uninstall; cancelling the package dialog changes nothing.
#include "test_e2e_win32.h"

#include "resource.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

// Two packages, each with a file and a folder of its own.
struct TwoPackages {
    UninstallFixture fixture{kSuiteRoot};

    // A method and not a constructor, because the fatal assertions of gtest need a function
    // returning void. They leave only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void LayOut()
    {
        ASSERT_TRUE(fixture.MakeFile(fixture.Path("Core\\saver.scr")));
        ASSERT_TRUE(fixture.MakeFile(fixture.Path("Extras\\extra.dll")));
        fixture.Section(UninstallFixture::Installed, "Overall").Set("Packages", "Core,Extras");
        UninstallDataSection& core = fixture.Section(UninstallFixture::Installed, "Core");
        // The two names differ in length, 13 characters against 15 for the extras, which lets a
        // scenario tell the list items apart by length alone.
        core.Set("Name", "Duskmere core");
        core.AddFile("Base\\Core\\saver.scr");
        core.AddFolder("Base\\Core");
        UninstallDataSection& extras = fixture.Section(UninstallFixture::Installed, "Extras");
        extras.Set("Name", "Duskmere extras");
        extras.AddFile("Base\\Extras\\extra.dll");
        extras.AddFolder("Base\\Extras");
        ASSERT_TRUE(fixture.WriteDataFiles());
    }
};

// Context for CountReads. It lives on the stack of the scenario, which stays in place while
// Ui_WaitFor runs.
struct CountText {
    HWND control;
    const char* expected;
};

// Condition for Ui_WaitFor: nonzero once the control shows exactly the expected text.
int CountReads(void* context)
{
    CountText* count = static_cast<CountText*>(context);
    // Starts empty, so a read that delivers nothing counts as no match and the wait goes on.
    char text[256] = "";
    Ui_GetText(count->control, text, sizeof text, 1000);
    return strcmp(text, count->expected) == 0;
}

TEST(EndToEnd, RemovesOnlyTheSelectedComponents)
{
    TwoPackages suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());
    // The saver has to be on before the run, or the later check that a partial removal leaves it
    // on would mean nothing.
    ASSERT_TRUE(SwitchScreenSaverOn());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_REMOVE));
    HWND packages = uninstaller.Window(kPackagesTitle);
    ASSERT_TRUE(packages);
    HWND list = Ui_FindControl(packages, IDC_PKGDLG_LIST, 2000);
    // The items stand in the order of the "Packages" list; their texts do not cross to
    // another process, their lengths do.
    const int extras = 1;
    ASSERT_EQ(2, (int)SendMessageA(list, LB_GETCOUNT, 0, 0));
    ASSERT_EQ((int)strlen("Duskmere extras"), (int)SendMessageA(list, LB_GETTEXTLEN, extras, 0));
    // Both items start out checked, so toggling the extras takes them out of the removal: 2 of 2
    // becomes 1 of 2, and Core is the one to go.
    ToggleListItem(list, extras);
    CountText count = {Ui_FindControl(packages, IDC_PKGDLG_COUNT, 2000),
                       "1 of 2 items will be removed"};
    // Waiting for the count makes sure that the toggle has taken effect before OK is clicked;
    // otherwise both packages could be removed.
    ASSERT_EQ(Ui_Ok, Ui_WaitFor(CountReads, &count, 5000));
    Ui_SaveScreenshot(packages, ScreenshotPath("select-packages").c_str(), 5000);
    ASSERT_GE(Ui_Click(Ui_FindControl(packages, IDOK, 2000), 5000), Ui_Ok);

    // The first box is already the final message: a partial removal asks for no confirmation,
    // unlike the complete one.
    UiMessageBox finished = uninstaller.Answer(IDOK);
    EXPECT_STREQ(kFinished, finished.text);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));

    // The folder itself is checked, which covers both the file and the folder entry of the
    // package.
    EXPECT_FALSE(Exists(suite.fixture.Path("Core")));
    EXPECT_TRUE(Exists(suite.fixture.Path("Extras\\extra.dll")));
    // A partial removal keeps the data files and the saver's setting, and starts no
    // self-deletion: the program is still there a while after it ended.
    EXPECT_TRUE(Exists(suite.fixture.DataFilePath(UninstallFixture::Installed)));
    EXPECT_TRUE(ScreenSaverActive());
    Sleep(1000);
    EXPECT_TRUE(Exists(uninstaller.program()));
    EXPECT_FALSE(Exists("C:\\delus.bat"));
}

TEST(EndToEnd, SelectingNothingIsRefusedOverThePackageDialog)
{
    TwoPackages suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_REMOVE));
    HWND packages = uninstaller.Window(kPackagesTitle);
    ASSERT_TRUE(packages);
    HWND list = Ui_FindControl(packages, IDC_PKGDLG_LIST, 2000);
    ToggleListItem(list, 0);
    // Two toggles clear both checks, from 2 of 2 to 0 of 2.
    ToggleListItem(list, 1);
    CountText count = {Ui_FindControl(packages, IDC_PKGDLG_COUNT, 2000),
                       "0 of 2 items will be removed"};
    ASSERT_EQ(Ui_Ok, Ui_WaitFor(CountReads, &count, 5000));
    ASSERT_GE(Ui_Click(Ui_FindControl(packages, IDOK, 2000), 5000), Ui_Ok);
    UiMessageBox refused = uninstaller.Answer(IDOK);
    EXPECT_STREQ("You have not selected anything to uninstall.", refused.text);
    // The caption is that of the package dialog, which shows that the refusal belongs to it and
    // not to a later step.
    EXPECT_STREQ(kPackagesTitle, refused.caption);
    // The dialog stays for another choice.
    EXPECT_TRUE(IsWindowVisible(packages));
    // The run has to be ended by hand here, since the refusal leaves the program waiting in its
    // dialog.
    ASSERT_GE(Ui_Click(Ui_FindControl(packages, IDCANCEL, 2000), 5000), Ui_Ok);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_TRUE(Exists(suite.fixture.Path("Core\\saver.scr")));
    EXPECT_TRUE(Exists(suite.fixture.Path("Extras\\extra.dll")));
}

TEST(EndToEnd, SelectingEverythingIsACompleteUninstall)
{
    TwoPackages suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());
    ASSERT_TRUE(SwitchScreenSaverOn());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_REMOVE));
    HWND packages = uninstaller.Window(kPackagesTitle);
    ASSERT_TRUE(packages);
    // Nothing is toggled: the items start out checked, so OK at once selects everything.
    ASSERT_GE(Ui_Click(Ui_FindControl(packages, IDOK, 2000), 5000), Ui_Ok);
    // Selecting all packages leads to the same confirmation as the complete option, and IDYES lets
    // the removal begin.
    UiMessageBox confirm = uninstaller.Answer(IDYES);
    EXPECT_STREQ("Confirm Complete Uninstall", confirm.caption);
    UiMessageBox finished = uninstaller.Answer(IDOK);
    EXPECT_STREQ(kFinished, finished.text);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));

    EXPECT_TRUE(WaitUntilGone(suite.fixture.programFolder(), 20000));
    // The counterpart of the partial removal, which keeps the saver on: a complete uninstall
    // switches it off.
    EXPECT_FALSE(ScreenSaverActive());
}

TEST(EndToEnd, CancellingThePackageDialogChangesNothing)
{
    TwoPackages suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());
    ASSERT_TRUE(SwitchScreenSaverOn());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_REMOVE));
    HWND packages = uninstaller.Window(kPackagesTitle);
    ASSERT_TRUE(packages);
    ASSERT_GE(Ui_Click(Ui_FindControl(packages, IDCANCEL, 2000), 5000), Ui_Ok);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    // The process has ended by now, so half a second is enough to show that no box is left. Answer
    // records no failure for an absent box, which is why the empty text is checked here.
    EXPECT_STREQ("", uninstaller.Answer(IDOK, 500).text) << "no message after a cancel";

    EXPECT_TRUE(Exists(suite.fixture.Path("Core\\saver.scr")));
    EXPECT_TRUE(Exists(suite.fixture.Path("Extras\\extra.dll")));
    // Checked along with both packages, since a cancelled run must not start the self-deletion
    // either.
    EXPECT_TRUE(Exists(uninstaller.program()));
    EXPECT_TRUE(ScreenSaverActive());
}

}  // namespace
}  // namespace e2e
