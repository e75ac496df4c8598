// The progress dialog on its own thread, driven as the user meets it: its lines and
// bar as the worker sets them, Cancel and Esc asking the question, the close box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "uidriver_win32.h"
#include "uninstall_win32.h"
#include "window_thread_win32.h"

namespace {

const char kQuestion[] =
    "Are you sure you want to cancel?  The program will not be completely uninstalled "
    "and may not run correctly.";

std::string ControlText(HWND dialog, int id)
{
    char text[1000] = "";
    Ui_GetText(Ui_FindControl(dialog, id, 1000), text, sizeof text, 2000);
    return text;
}

// The window of another thread takes the foreground only once that thread has handled
// its activation.
bool BecomesForeground(HWND window)
{
    auto isForeground = [](void* w) { return GetForegroundWindow() == (HWND)w ? 1 : 0; };
    return Ui_WaitFor(isForeground, window, 5000) == Ui_Ok;
}

void ExpectEveryOperationDoesNothing()
{
    ProgDlg_Show(TRUE);
    ProgDlg_StartOperation(IDS_LOADING_INSTALLED, -1, 100);
    ProgDlg_SetProgressRange(10);
    ProgDlg_SetProgressPos(5);
    ProgDlg_SetResText(IDS_LOADING_INSTALLED, IDS_LOADING_PREVIOUS);
    EXPECT_FALSE(ProgDlg_SetText("first", "second"));
    EXPECT_FALSE(ProgDlg_ShowProgressBar(TRUE));
    EXPECT_FALSE(IsWindow(ProgDlg_GetHandle()));
}

// Runs first in this program's order, before any test launches the dialog.
TEST(ProgressDialogUnstarted, OperationsBeforeTheLaunchDoNothing)
{
    if (ProgDlg_GetHandle() != NULL) {
        GTEST_SKIP() << "the dialog was launched by an earlier test";
    }
    ExpectEveryOperationDoesNothing();
}

class ProgressDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Uninstall_InitProgramState(GetModuleHandleA(NULL));
        Uninstall_CreateCancelLock();
        Uninstall_SetCancelFlag(0);
        ASSERT_TRUE(LaunchProgressThread());
        // The launch returns only once the dialog exists, hidden until shown.
        dialog = ProgDlg_GetHandle();
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_FALSE(IsWindowVisible(dialog));
        ProgDlg_Show(TRUE);
        UiWindowQuery query = {"#32770", "Uninstall Progress", GetCurrentProcessId(), 0, 0};
        ASSERT_EQ(dialog, Ui_FindTopWindow(&query, 5000));
        progressThread = GetWindowThreadProcessId(dialog, NULL);
    }
    void TearDown() override
    {
        if (IsWindow(dialog)) {
            PostMessageA(dialog, WM_CLOSE, 0, 0);
            EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, 5000));
        }
        Uninstall_SetCancelFlag(0);
    }

    // Presses Cancel or Esc and returns the question it raised.
    UiMessageBox Ask(bool byEscape)
    {
        if (byEscape) {
            EXPECT_EQ(Ui_Ok, Ui_SendKey(dialog, VK_ESCAPE));
        } else {
            EXPECT_EQ(Ui_Pending, Ui_Click(Ui_FindControl(dialog, IDCANCEL, 1000), 5000));
        }
        UiMessageBox box = {};
        EXPECT_EQ(Ui_Ok, Ui_FindMessageBox(GetCurrentProcessId(), progressThread, 5000, &box));
        EXPECT_STREQ(kQuestion, box.text);
        EXPECT_STREQ("Uninstall Progress", box.caption);
        return box;
    }

    HWND dialog = NULL;
    DWORD progressThread = 0;
};

TEST_F(ProgressDialog, ShowsTheWorkersLinesAndProgress)
{
    ProgDlg_StartOperation(IDS_LOADING_INSTALLED, IDS_LOADING_PREVIOUS, 100);
    EXPECT_EQ("Loading information about installed packages...",
              ControlText(dialog, IDC_PROGRESS_LINE1));
    EXPECT_EQ("Loading information about previous packages...",
              ControlText(dialog, IDC_PROGRESS_LINE2));

    // -1 keeps the second line.  70000 does not fit the bar's 16 bits: it counts in
    // steps of two, from empty to full.
    ProgDlg_StartOperation(IDS_REMOVING_FILES, -1, 70000);
    EXPECT_EQ("Removing files (this may take a while) ...",
              ControlText(dialog, IDC_PROGRESS_LINE1));
    EXPECT_EQ("Loading information about previous packages...",
              ControlText(dialog, IDC_PROGRESS_LINE2));
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    PBRANGE range = {};
    SendMessageA(bar, PBM_GETRANGE, FALSE, (LPARAM)&range);
    EXPECT_EQ(0, range.iLow);
    EXPECT_EQ(35000, range.iHigh);
    EXPECT_EQ(0, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    ProgDlg_SetProgressPos(1234);
    EXPECT_EQ(617, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    // The bar answers a new position before it draws it, with the one it had, as a bar
    // answers without the wait.
    EXPECT_EQ(617, (int)SendMessageA(bar, PBM_SETPOS, 700, 0));
    EXPECT_EQ(700, (int)SendMessageA(bar, PBM_SETPOS, 617, 0));
    ProgDlg_SetProgressPos(70000);
    EXPECT_EQ(35000, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    // A range that fits is counted one by one again.
    ProgDlg_SetProgressRange(65535);
    ProgDlg_SetProgressPos(65535);
    EXPECT_EQ(65535, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    ProgDlg_SetProgressRange(1234);
    ProgDlg_SetProgressPos(1234);
    EXPECT_EQ(1234, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));

    EXPECT_TRUE(ProgDlg_SetText(NULL, "second only"));
    EXPECT_EQ("Removing files (this may take a while) ...",
              ControlText(dialog, IDC_PROGRESS_LINE1));
    EXPECT_EQ("second only", ControlText(dialog, IDC_PROGRESS_LINE2));
    EXPECT_TRUE(ProgDlg_SetText("first only", NULL));
    EXPECT_EQ("first only", ControlText(dialog, IDC_PROGRESS_LINE1));

    // A line whose string is missing says so rather than going blank.
    ProgDlg_SetResText(-1, 207);
    EXPECT_EQ("Couldn't load string 207.  Memory is extremely low.",
              ControlText(dialog, IDC_PROGRESS_LINE2));

    ProgDlg_ShowProgressBar(FALSE);
    EXPECT_FALSE(Ui_IsVisible(bar));
    ProgDlg_ShowProgressBar(TRUE);
    EXPECT_TRUE(Ui_IsVisible(bar));
    ProgDlg_Show(FALSE);
    EXPECT_FALSE(Ui_IsVisible(dialog));
}

TEST_F(ProgressDialog, ShowingAgainBringsItBackToTheFront)
{
    // Another program's window takes the front, as when the user switches away.
    HWND other = NULL;
    WindowThread elsewhere([&] {
        other = CreateWindowExA(0, "STATIC", "elsewhere", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0,
                                200, 100, NULL, NULL, NULL, NULL);
        SetForegroundWindow(other);
    });
    ASSERT_TRUE(other != NULL);
    ASSERT_TRUE(BecomesForeground(other));

    ProgDlg_Show(TRUE);
    EXPECT_TRUE(BecomesForeground(dialog));
    EXPECT_TRUE(Ui_IsVisible(dialog));
}

TEST_F(ProgressDialog, NoKeepsGoingAndThePollWaitedForTheAnswer)
{
    UiMessageBox box = Ask(false);

    // The worker polls while the question is open; it must not get its answer before
    // the user has given one.
    LONG volatile answered = 0;
    std::thread user([&] {
        Sleep(300);
        InterlockedExchange(&answered, 1);
        EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDNO, 5000));
    });
    int polled = Uninstall_HasUserCancelled();
    LONG answeredBeforePoll = answered;
    user.join();

    EXPECT_EQ(1, answeredBeforePoll);
    EXPECT_EQ(UNINST_OK, polled);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(Ui_IsVisible(dialog));
}

TEST_F(ProgressDialog, EscAsksTheSameQuestionAndYesCancels)
{
    UiMessageBox box = Ask(true);
    ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDYES, 5000));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, 5000));
    EXPECT_EQ(UNINST_USER_CANCELLED, Uninstall_HasUserCancelled());
}

TEST_F(ProgressDialog, CancelAnsweredYesClosesTheDialog)
{
    UiMessageBox box = Ask(false);
    ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDYES, 5000));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, 5000));
    EXPECT_EQ(UNINST_USER_CANCELLED, Uninstall_HasUserCancelled());
}

TEST_F(ProgressDialog, CloseBoxClosesWithoutAQuestion)
{
    // What the close box and the system menu send.
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, 5000));
    UiMessageBox box = {};
    EXPECT_EQ(Ui_Timeout, Ui_FindMessageBox(GetCurrentProcessId(), 0, 300, &box));
    EXPECT_EQ(UNINST_OK, Uninstall_HasUserCancelled());

    ExpectEveryOperationDoesNothing();
}

}  // namespace
