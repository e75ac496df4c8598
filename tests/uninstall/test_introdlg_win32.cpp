// The option dialog run as the program runs it, in a process of its own, and worked
// with clicks and keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_runner_win32.h"
#include "dmlib_win32.h"
#include "uidriver_win32.h"
#include "uninstall_win32.h"

namespace {

// Drives the option dialog from outside: a runner process is started with "intro", its controls
// are found by id and clicked or sent keys, and the outcome is read from the controls while the
// dialog is open and from the runner's record once it has ended. The record is therefore compared
// with a result code only after ended() has succeeded. One test needs no runner and checks
// GetCheckedRadioButton on windows of its own. The localised test loads the expected strings in
// this process and compares them with the box the other process shows.
const DWORD kWaitMs = 5000;

// The control is looked up anew on each call, so no handle is kept that could go stale between
// steps.
int CheckOf(HWND dialog, int id)
{
    return Ui_GetCheck(Ui_FindControl(dialog, id, kWaitMs), kWaitMs);
}

// Callers tell two answers apart: Ui_Ok for a click that has been dealt with, and Ui_Pending for
// one that is still being handled because it opened a box.
int Click(HWND dialog, int id)
{
    return Ui_Click(Ui_FindControl(dialog, id, kWaitMs), kWaitMs);
}

// Builds the whole record, newline included, so that an exact comparison also fails on an extra
// line.
std::string Result(int code)
{
    return "result " + std::to_string(code) + "\n";
}

TEST(OptionDialog, OpensWithAddComponentsChosen)
{
    DialogRunner runner("intro");
    HWND dialog = runner.dialog();
    ASSERT_TRUE(dialog != NULL);
    EXPECT_EQ(BST_CHECKED, CheckOf(dialog, IDC_INTRO_ADD));
    EXPECT_EQ(BST_UNCHECKED, CheckOf(dialog, IDC_INTRO_REMOVE));
    EXPECT_EQ(BST_UNCHECKED, CheckOf(dialog, IDC_INTRO_UNINSTALL));
    // The dialog manager put the focus on the first tab stop.
    EXPECT_EQ(Ui_FindControl(dialog, IDC_INTRO_ADD, kWaitMs), Ui_GetFocus(dialog));
    EXPECT_EQ(Ui_Ok, Click(dialog, IDCANCEL));
}

// The complete uninstall is not in this table because its OK asks a question before the dialog
// ends.
TEST(OptionDialog, OkEndsWithTheChosenOption)
{
    struct Case {
        int option;  // clicked before OK; 0: none
        int result;
    } cases[] = {
        {0, UNINST_INTRO_ADD},
        {IDC_INTRO_ADD, UNINST_INTRO_ADD},
        {IDC_INTRO_REMOVE, UNINST_INTRO_REMOVE},
    };
    // OK ends the process, so each case needs a runner of its own.
    for (const Case& c : cases) {
        DialogRunner runner("intro");
        HWND dialog = runner.dialog();
        ASSERT_TRUE(dialog != NULL) << "option " << c.option;
        // Zero is no control to look up; that row shows that the preselected option counts as a
        // choice without a click.
        if (c.option) {
            ASSERT_EQ(Ui_Ok, Click(dialog, c.option)) << "option " << c.option;
            EXPECT_EQ(BST_CHECKED, CheckOf(dialog, c.option)) << "option " << c.option;
        }
        EXPECT_EQ(Ui_Ok, Click(dialog, IDOK)) << "option " << c.option;
        ASSERT_TRUE(runner.ended()) << "option " << c.option;
        EXPECT_EQ(Result(c.result), runner.record()) << "option " << c.option;
    }
}

TEST(OptionDialog, CompleteUninstallEndsTheDialogOnlyAfterYes)
{
    DialogRunner runner("intro");
    HWND dialog = runner.dialog();
    ASSERT_TRUE(dialog != NULL);
    ASSERT_EQ(Ui_Ok, Click(dialog, IDC_INTRO_UNINSTALL));

    // The click cannot complete while the confirmation is open, hence Ui_Pending and not Ui_Ok.
    ASSERT_EQ(Ui_Pending, Click(dialog, IDOK));
    UiMessageBox box = {};
    ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(runner.id(), 0, kWaitMs, &box));
    EXPECT_STREQ("Confirm Complete Uninstall", box.caption);
    EXPECT_STREQ("Are you sure you want to do a complete uninstall of Duskmere?", box.text);
    ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDNO, kWaitMs));
    // No keeps the dialog open with the choice the user made.
    ASSERT_FALSE(runner.ended(500));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(BST_CHECKED, CheckOf(dialog, IDC_INTRO_UNINSTALL));
    EXPECT_EQ(BST_UNCHECKED, CheckOf(dialog, IDC_INTRO_ADD));
    // The record stays empty until the dialog ends, so No has not left a result behind.
    EXPECT_EQ("", runner.record());

    ASSERT_EQ(Ui_Pending, Click(dialog, IDOK));
    // The first box is gone after No, so the second must be found afresh before it can be
    // answered.
    ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(runner.id(), 0, kWaitMs, &box));
    ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDYES, kWaitMs));
    ASSERT_TRUE(runner.ended());
    EXPECT_EQ(Result(UNINST_INTRO_COMPLETE), runner.record());
}

TEST(OptionDialog, CancelEscAndTheCloseBoxEndWithCancel)
{
    enum Way { CancelButton, EscKey, CloseBox, EnterKey };
    struct Case {
        Way way;
        const char* name;
        int result;
    } cases[] = {
        {CancelButton, "Cancel", UNINST_INTRO_CANCEL},
        {EscKey, "Esc", UNINST_INTRO_CANCEL},
        {CloseBox, "close box", UNINST_INTRO_CANCEL},
        // Enter presses the default button, OK, with the choice the user made.
        {EnterKey, "Enter", UNINST_INTRO_REMOVE},
    };
    for (const Case& c : cases) {
        DialogRunner runner("intro");
        HWND dialog = runner.dialog();
        ASSERT_TRUE(dialog != NULL) << c.name;
        // Moves the choice off the default first: Enter must then give the remove result and not
        // the add one, and the three ways to cancel must ignore the choice.
        ASSERT_EQ(Ui_Ok, Click(dialog, IDC_INTRO_REMOVE)) << c.name;
        switch (c.way) {
        case CancelButton:
            EXPECT_EQ(Ui_Ok, Click(dialog, IDCANCEL)) << c.name;
            break;
        case EscKey:
            EXPECT_EQ(Ui_Ok, Ui_SendKey(dialog, VK_ESCAPE)) << c.name;
            break;
        case CloseBox:
            EXPECT_EQ(Ui_Ok, Ui_PressCloseBox(dialog)) << c.name;
            break;
        case EnterKey:
            EXPECT_EQ(Ui_Ok, Ui_SendKey(dialog, VK_RETURN)) << c.name;
            break;
        }
        ASSERT_TRUE(runner.ended()) << c.name;
        EXPECT_EQ(Result(c.result), runner.record()) << c.name;
    }
}

// Over check boxes, which unlike a radio group can be checked several at once.
TEST(CheckedRadioButton, IsTheLastCheckedOfTheGroup)
{
    HWND parent =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(parent != NULL);
    // The ids run from 500 to 503 without a gap, as the function takes a first id and a count. The
    // three-state style lets a case set BST_INDETERMINATE, which must not count as checked.
    for (int i = 0; i < 4; ++i)
        CreateWindowExA(0, "BUTTON", "", WS_CHILD | BS_3STATE, 0, 0, 10, 10, parent,
                        (HMENU)(INT_PTR)(500 + i), NULL, NULL);
    // The position counts from 0 at the first id, and -1 means none. With 500 and 502 checked the
    // answer is 2, the later one.
    struct Case {
        UINT checks[4];
        int count;
        int position;
    } cases[] = {
        {{BST_CHECKED, 0, 0, 0}, 4, 0},
        {{0, 0, BST_CHECKED, 0}, 4, 2},
        {{BST_CHECKED, 0, BST_CHECKED, 0}, 4, 2},
        {{BST_CHECKED, BST_CHECKED, BST_CHECKED, BST_CHECKED}, 4, 3},
        {{0, 0, 0, BST_CHECKED}, 3, -1},  // beyond the group
        {{0, 0, 0, 0}, 4, -1},
        {{0, BST_INDETERMINATE, 0, 0}, 4, -1},
        {{BST_CHECKED, 0, 0, 0}, 0, -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // All four boxes are set every time, so no check is carried over from the case before.
        for (int b = 0; b < 4; ++b)
            CheckDlgButton(parent, 500 + b, cases[i].checks[b]);
        EXPECT_EQ(cases[i].position, GetCheckedRadioButton(parent, 500, cases[i].count))
            << "case " << i;
    }
    DestroyWindow(parent);
}

// Runs again under each translation: the confirmation speaks the user's language, and
// the dialog is filed as a picture for people to look at.
TEST(LocalisedOptionDialog, AsksAndShowsInTheUserLanguage)
{
    // Must come before AppLoadString, which needs to know the module that holds the strings.
    Uninstall_InitProgramState(GetModuleHandleA(NULL));
    char caption[256], question[1024];
    ASSERT_TRUE(AppLoadString(IDS_CONFIRM_CAPTION, caption, sizeof caption));
    ASSERT_TRUE(AppLoadString(IDS_CONFIRM_COMPLETE, question, sizeof question));
    std::string screenshot = LanguageScreenshotPath("option_dialog");
    ASSERT_NE("", screenshot) << "the platform did not take the language of LC_ALL";

    DialogRunner runner("intro");
    HWND dialog = runner.dialog();
    ASSERT_TRUE(dialog != NULL);
    // Taken before any click, so the picture shows the dialog as it opens.
    EXPECT_TRUE(SaveDialogScreenshot(dialog, screenshot));
    ASSERT_EQ(Ui_Ok, Click(dialog, IDC_INTRO_UNINSTALL));
    ASSERT_EQ(Ui_Pending, Click(dialog, IDOK));
    UiMessageBox box = {};
    ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(runner.id(), 0, kWaitMs, &box));
    EXPECT_STREQ(caption, box.caption);
    EXPECT_STREQ(question, box.text);
    ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDYES, kWaitMs));
    ASSERT_TRUE(runner.ended());
    EXPECT_EQ(Result(UNINST_INTRO_COMPLETE), runner.record());
}

}  // namespace
