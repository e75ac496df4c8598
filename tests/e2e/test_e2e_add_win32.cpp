// Adding components: the setup-disk prompt proposes the recorded source, refuses a folder
// that is no setup disk, and starts setup with the program folder while the uninstaller
// ends; a setup that cannot be started is reported.
#include "test_e2e_win32.h"

#include "resource.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

// Lays out the installed suite together with the folder its setup is started from. The fixture
// must stay the first member, because the initializer of the disk path uses it.
struct SetupDisk {
    UninstallFixture fixture{kSuiteRoot};
    std::string disk = fixture.Path("Setup Disk");

    // A disk with "disk1" and a "setup.exe" that is the recorder, or text when broken.
    void LayOut(bool brokenSetup)
    {
        // The prompt accepts a folder as a setup disk by this file; "not a disk" below is made
        // without it.
        ASSERT_TRUE(fixture.MakeFile(disk + "\\disk1", "1"));
        if (brokenSetup)
            ASSERT_TRUE(fixture.MakeFile(disk + "\\setup.exe", "not a program"));
        else
            ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\e2e_setup_recorder.exe").c_str(),
                                  (disk + "\\setup.exe").c_str(), FALSE));
        ASSERT_TRUE(fixture.MakeFolder(fixture.Path("not a disk")));
        // This is the path the prompt proposes, so it is set before the data files are written.
        fixture.Section(UninstallFixture::Installed, "Overall").Set("SourcePath", disk);
        ASSERT_TRUE(fixture.WriteDataFiles());
    }
};

std::string EditText(HWND prompt)
{
    // Starts out empty, so a failed read compares as an empty text and not as leftover bytes.
    char text[MAX_PATH] = "";
    Ui_GetText(Ui_FindControl(prompt, IDC_GETSETUP_PATH, 2000), text, sizeof text, 2000);
    return text;
}

TEST(EndToEnd, AddingComponentsStartsSetupWithTheProgramFolder)
{
    SetupDisk suite;
    // A failed assertion inside LayOut only returns from LayOut; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(suite.LayOut(false));

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_ADD));
    HWND prompt = uninstaller.Window(kSetupTitle);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(suite.disk, EditText(prompt));
    Ui_SaveScreenshot(prompt, ScreenshotPath("setup-prompt").c_str(), 5000);

    // A folder without "disk1" is refused: the prompt stays.
    HWND edit = Ui_FindControl(prompt, IDC_GETSETUP_PATH, 2000);
    ASSERT_EQ(Ui_Ok, Ui_SetText(edit, suite.fixture.Path("not a disk").c_str(), 2000));
    ASSERT_EQ(Ui_Ok, Ui_Click(Ui_FindControl(prompt, IDOK, 2000), 5000));
    EXPECT_TRUE(IsWindow(prompt));
    EXPECT_FALSE(uninstaller.WaitForExit(300));

    // The trailing backslash must not be doubled: the command line expected below has a single one
    // before "setup.exe".
    ASSERT_EQ(Ui_Ok, Ui_SetText(edit, (suite.disk + "\\").c_str(), 2000));
    ASSERT_GE(Ui_Click(Ui_FindControl(prompt, IDOK, 2000), 5000), Ui_Ok);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    const std::string record = suite.disk + "\\command.txt";
    const DWORD start = GetTickCount();
    // Setup is a process of its own and may write its record after the uninstaller has ended. The
    // unsigned difference of tick counts stays right even when the counter wraps.
    while (!Exists(record) && GetTickCount() - start < 10000)
        Sleep(50);
    // The recorder creates its file first and writes the command line afterwards, so the file can
    // exist while still empty.
    Sleep(200);
    EXPECT_EQ("\"" + suite.disk + "\\setup.exe\" /A \"" + suite.fixture.programFolder() + "\"",
              ReadWholeFile(record));
    // Adding components must leave the uninstaller itself in place.
    EXPECT_TRUE(Exists(uninstaller.program()));
}

TEST(EndToEnd, ASetupThatCannotStartIsReported)
{
    SetupDisk suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut(true));

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_ADD));
    HWND prompt = uninstaller.Window(kSetupTitle);
    ASSERT_TRUE(prompt);
    // The proposed disk is accepted unchanged; it has "disk1" and so passes as a setup disk, but
    // its "setup.exe" is plain text that cannot be started.
    ASSERT_GE(Ui_Click(Ui_FindControl(prompt, IDOK, 2000), 5000), Ui_Ok);
    UiMessageBox box = uninstaller.Answer(IDOK);
    EXPECT_STREQ("Couldn't load string 4.  Memory is extremely low.", box.text);
    EXPECT_STREQ("Error", box.caption);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
}

TEST(EndToEnd, CancellingTheSetupPromptEndsQuietly)
{
    SetupDisk suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut(false));

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_ADD));
    HWND prompt = uninstaller.Window(kSetupTitle);
    ASSERT_TRUE(prompt);
    ASSERT_GE(Ui_Click(Ui_FindControl(prompt, IDCANCEL, 2000), 5000), Ui_Ok);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    // An empty text stands for no message box having turned up.
    EXPECT_STREQ("", uninstaller.Answer(IDOK, 300).text);
    // The recorder writes this file beside itself when it runs, so its absence shows that setup
    // was not started.
    EXPECT_FALSE(Exists(suite.disk + "\\command.txt"));
}

}  // namespace
}  // namespace e2e
