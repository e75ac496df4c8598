// A long removal as a user meets it: cancelled and confirmed, cancelled and taken back,
// cancelled while the data files load, and its progress window closed.
#include "test_e2e_win32.h"

#include <commctrl.h>

#include "resource.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

// Runs the uninstaller against a suite of many files and interferes midway through its windows,
// then checks what is left on disk. Each test calls LayOut before it starts the uninstaller,
// because the data files written there tell it what to remove. ProgressShowing then waits until
// the progress window names the wanted phase, and only after that is Cancel pressed or the window
// closed. The answer to the question decides whether the run stops or goes on to its finished
// message, and FilesLeft gives the count that proves it.
const char kRemovingFiles[] = "Removing files (this may take a while) ...";
const char kLoadingInstalled[] = "Loading information about installed packages...";
const char kCancelQuestion[] =
    "Are you sure you want to cancel?  The program will not be completely uninstalled and "
    "may not run correctly.";

// Enough files in enough packages that a user can press Cancel in either phase.
struct LargeSuite {
    UninstallFixture fixture{kSuiteRoot};
    int packages;
    int filesPerPackage;

    LargeSuite(int packageCount, int perPackage)
        : packages(packageCount), filesPerPackage(perPackage)
    {
    }

    // The name is relative to the program folder and serves both the file on disk and, behind
    // "Base\\", its entry in the data file. FileName(2, 7) gives P2\f7.dat in both places.
    std::string FileName(int package, int file) const
    {
        return "P" + std::to_string(package) + "\\f" + std::to_string(file) + ".dat";
    }

    // A failing ASSERT returns from this method only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void LayOut()
    {
        std::string list;
        for (int p = 0; p < packages; ++p) {
            std::string name = "Package" + std::to_string(p);
            // The comma precedes each name but the first, so three packages give
            // Package0,Package1,Package2.
            list += (p ? "," : "") + name;
            UninstallDataSection& section = fixture.Section(UninstallFixture::Installed, name);
            section.AddFolder("Base\\P" + std::to_string(p));
            for (int f = 0; f < filesPerPackage; ++f) {
                ASSERT_TRUE(fixture.MakeFile(fixture.Path(FileName(p, f)), "x"));
                section.AddFile("Base\\" + FileName(p, f));
            }
        }
        fixture.Section(UninstallFixture::Installed, "Overall").Set("Packages", list);
        // Written last, once the sections and the package list are complete.
        ASSERT_TRUE(fixture.WriteDataFiles());
    }

    // Counts on the disk afresh at each call, so two calls can be compared across the end of the
    // program.
    int FilesLeft() const
    {
        int left = 0;
        for (int p = 0; p < packages; ++p)
            for (int f = 0; f < filesPerPackage; ++f)
                left += Exists(fixture.Path(FileName(p, f)));
        return left;
    }
};

struct LineText {
    HWND control;
    const char* expected;
};

int LineReads(void* context)
{
    LineText* line = static_cast<LineText*>(context);
    // Starts empty, so a read that puts nothing here counts as "not yet" and the polling goes on.
    char text[256] = "";
    Ui_GetText(line->control, text, sizeof text, 1000);
    return strcmp(text, line->expected) == 0;
}

int BarMoved(void* bar)
{
    // A position above zero shows that the removal has got past its start.
    return SendMessageA(static_cast<HWND>(bar), PBM_GETPOS, 0, 0) > 0;
}

// The progress dialog once its first line reads text.
HWND ProgressShowing(Uninstaller& uninstaller, const char* text)
{
    HWND progress = uninstaller.Window(kProgressTitle);
    if (!progress)
        return nullptr;
    LineText line = {Ui_FindControl(progress, IDC_PROGRESS_LINE1, 2000), text};
    // Null also stands for a phase that was over before it could be seen, which is why the suites
    // have to be large.
    return Ui_WaitFor(LineReads, &line, 15000) == Ui_Ok ? progress : nullptr;
}

TEST(EndToEnd, CancelConfirmedDuringTheRemovalStopsItThere)
{
    LargeSuite suite(20, 150);
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());
    // Switched on so that the last check can tell that a cancelled run leaves it alone.
    ASSERT_TRUE(SwitchScreenSaverOn());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    HWND progress = ProgressShowing(uninstaller, kRemovingFiles);
    ASSERT_TRUE(progress);
    // The result is not checked: the wait only gives some files time to go, and the bounds on the
    // count below decide.
    Ui_WaitFor(BarMoved, Ui_FindControl(progress, IDC_PROGRESS_BAR, 2000), 5000);
    Ui_SaveScreenshot(progress, ScreenshotPath("progress-removing").c_str(), 5000);
    // Ui_Pending is the wanted result, since the click leads to a question that is still waiting
    // for its answer.
    ASSERT_EQ(Ui_Pending, Ui_Click(Ui_FindControl(progress, IDCANCEL, 2000), 5000));
    // The question holds the removal: what is left now is what stays.
    UiMessageBox question = {};
    ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(uninstaller.id(), 0, 10000, &question));
    EXPECT_STREQ(kCancelQuestion, question.text);
    EXPECT_STREQ(kProgressTitle, question.caption);
    // Lets a deletion already under way end before the count that must still hold after the exit.
    Sleep(300);
    const int left = suite.FilesLeft();
    // Between 1 and 2999 of the 3000 files must remain, or the cancel did not fall in the middle
    // of the removal.
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 20 * 150);
    ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&question, IDYES, 10000));

    ASSERT_TRUE(uninstaller.WaitForExit(30000));
    EXPECT_STREQ("", uninstaller.Answer(IDOK, 500).text) << "no message after a cancel";
    EXPECT_EQ(left, suite.FilesLeft());
    // No folder of the walk and nothing of the clean-up went.
    EXPECT_TRUE(Exists(suite.fixture.Path("P0")));
    EXPECT_TRUE(Exists(suite.fixture.DataFilePath(UninstallFixture::Installed)));
    EXPECT_TRUE(Exists(uninstaller.program()));
    EXPECT_TRUE(ScreenSaverActive());
}

TEST(EndToEnd, CancelTakenBackLetsTheRemovalFinish)
{
    LargeSuite suite(20, 150);
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    HWND progress = ProgressShowing(uninstaller, kRemovingFiles);
    ASSERT_TRUE(progress);
    ASSERT_EQ(Ui_Pending, Ui_Click(Ui_FindControl(progress, IDCANCEL, 2000), 5000));
    UiMessageBox question = uninstaller.Answer(IDNO, 10000);
    EXPECT_STREQ(kCancelQuestion, question.text);

    // Any other box, such as a second question, would fail the text check below. The long wait
    // covers the rest of the 3000 files.
    UiMessageBox finished = uninstaller.Answer(IDOK, 60000);
    EXPECT_STREQ(kFinished, finished.text);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_EQ(0, suite.FilesLeft());
    EXPECT_TRUE(WaitUntilGone(suite.fixture.programFolder(), 20000));
}

TEST(EndToEnd, CancelDuringTheLoadRemovesNothing)
{
    // Many packages of one file each make 1500 sections to read, which stretches the load rather
    // than the removal.
    LargeSuite suite(1500, 1);
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    HWND progress = ProgressShowing(uninstaller, kLoadingInstalled);
    ASSERT_TRUE(progress);
    ASSERT_EQ(Ui_Pending, Ui_Click(Ui_FindControl(progress, IDCANCEL, 2000), 5000));
    UiMessageBox question = uninstaller.Answer(IDYES, 10000);
    EXPECT_STREQ(kCancelQuestion, question.text);

    ASSERT_TRUE(uninstaller.WaitForExit(30000));
    EXPECT_STREQ("", uninstaller.Answer(IDOK, 500).text) << "no message after a cancel";
    // The full count shows that no file is removed before the load has ended.
    EXPECT_EQ(1500, suite.FilesLeft());
    EXPECT_TRUE(Exists(uninstaller.program()));
}

TEST(EndToEnd, ClosingTheProgressWindowLetsTheRemovalFinish)
{
    LargeSuite suite(20, 150);
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    HWND progress = ProgressShowing(uninstaller, kRemovingFiles);
    ASSERT_TRUE(progress);
    // What the close box sends.
    PostMessageA(progress, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Only the window has to go here; the removal must carry on without it and still report its
    // end.
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(progress, 10000));

    UiMessageBox finished = uninstaller.Answer(IDOK, 60000);
    EXPECT_STREQ(kFinished, finished.text);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_EQ(0, suite.FilesLeft());
    EXPECT_TRUE(WaitUntilGone(suite.fixture.programFolder(), 20000));
}

}  // namespace
}  // namespace e2e
