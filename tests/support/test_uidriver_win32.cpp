/*
 * Tests a driver that finds, reads and operates windows from outside, against real windows. A
 * fixture runs a small dialog on a thread of its own, because a modal dialog blocks its caller,
 * and reads the dialog's result back once that thread has ended. Further tests compare screen
 * captures with a window painted in known colours, and answer a message box of a second process,
 * which is this same executable started with an option. Waits carry a time limit, so a dialog that
 * does not appear fails its test instead of hanging it.
 */
#include "uidriver_win32.h"

#include "test_process_win32.h"
#include "test_scratch_win32.h"
#include "testpng_win32.h"

#include "test_uidriver_dialog.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <set>
#include <string>
#include <vector>

namespace {

const DWORD kWaitMs = 5000;
const char kDialogTitle[] = "Driven Dialog";
const char kQuestionCaption[] = "Question";
const char kQuestionText[] = "Remove the saved settings?";
const char kChildOption[] = "--show-message-box";
const char kChildCaption[] = "Second Process";
const char kChildText[] = "Answer me from the other process.";

INT_PTR CALLBACK DrivenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_NAME, "initial name");
        // TRUE lets the dialog manager give the focus to the first tab stop, from which the test
        // of the Tab key starts.
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDC_ASK: {
            // MessageBoxA runs its own message loop and returns only after the answer, so the
            // click that sent this command is still being handled while the box is open; the test
            // sees that as Ui_Pending.
            int answer = MessageBoxA(dialog, kQuestionText, kQuestionCaption, MB_YESNO);
            SetDlgItemTextA(dialog, IDC_ANSWER, answer == IDYES ? "Answer: Yes" : "Answer: No");
            return TRUE;
        }
        }
        break;
    }
    return FALSE;
}

// DialogBoxParamA returns only when the dialog has ended. The result is stored before the thread
// ends, so whoever has waited for the thread can read it without a lock; what RESULT points to has
// to outlive the thread.
DWORD WINAPI RunDrivenDialog(void* result)
{
    *static_cast<INT_PTR*>(result) = DialogBoxParamA(
        GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_DRIVEN), NULL, DrivenDialogProc, 0);
    return 0;
}

// The test's dialog, opened with DialogBoxParam on a thread of its own and found through
// the driver the way a test finds a dialog of the program under test.
class DrivenDialogTest : public ::testing::Test {
protected:
    void SetUp() override { OpenDialog(); }
    void TearDown() override { CloseDialog(); }

    void OpenDialog()
    {
        result_ = 0;
        thread_ = CreateThread(NULL, 0, RunDrivenDialog, &result_, 0, &threadId_);
        ASSERT_TRUE(thread_ != NULL);
        // Message boxes have the class #32770 too, so title, process and thread narrow the search
        // to this dialog.
        const UiWindowQuery query = {"#32770", kDialogTitle, GetCurrentProcessId(), threadId_, 0};
        dialog_ = Ui_FindTopWindow(&query, kWaitMs);
        ASSERT_TRUE(dialog_ != NULL) << "the dialog did not appear";
    }

    // Also copes with a dialog that has already ended itself and with a thread that was never
    // started, since TearDown runs in either case. Afterwards OpenDialog may be called again.
    void CloseDialog()
    {
        if (!thread_)
            return;
        if (IsWindow(dialog_))
            PostMessageA(dialog_, WM_CLOSE, 0, 0);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread_, kWaitMs));
        CloseHandle(thread_);
        thread_ = NULL;
    }

    // The dialog's result once its thread has ended, or -2 while it still runs.
    INT_PTR DialogResult()
    {
        // DialogBoxParamA itself fails with 0 or -1, so -2 cannot be mistaken for a result of the
        // dialog.
        if (WaitForSingleObject(thread_, kWaitMs) != WAIT_OBJECT_0)
            return -2;
        return result_;
    }

    HWND Control(int id) { return Ui_FindControl(dialog_, id, kWaitMs); }

    std::string Text(HWND window)
    {
        char text[256];
        int length = Ui_GetText(window, text, sizeof text, kWaitMs);
        EXPECT_EQ(int(strlen(text)), length);
        return text;
    }

    HANDLE thread_ = NULL;
    DWORD threadId_ = 0;
    INT_PTR result_ = 0;
    HWND dialog_ = NULL;
};

TEST_F(DrivenDialogTest, ReadsTextsStatesStylesAndClasses)
{
    EXPECT_EQ(kDialogTitle, Text(dialog_));
    EXPECT_EQ("Nothing asked yet.", Text(Control(IDC_ANSWER)));
    EXPECT_EQ("initial name", Text(Control(IDC_NAME)));
    EXPECT_EQ(BST_UNCHECKED, Ui_GetCheck(Control(IDC_KEEP), kWaitMs));

    const struct Case {
        int id;
        const char* className;
        int enabled;
        LONG buttonType;  // -1: not a button
    } cases[] = {
        /* 0 */ {IDC_ANSWER, "Static", 1, -1},
        /* 1 */ {IDC_NAME, "Edit", 1, -1},
        /* 2 */ {IDC_KEEP, "Button", 1, BS_AUTOCHECKBOX},
        /* 3 */ {IDC_LATER, "Button", 0, BS_PUSHBUTTON},
        /* 4 */ {IDOK, "Button", 1, BS_DEFPUSHBUTTON},
        /* 5 */ {IDCANCEL, "Button", 1, BS_PUSHBUTTON},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        HWND control = Control(c.id);
        ASSERT_TRUE(control != NULL) << "case " << i;
        char className[64];
        EXPECT_LT(0, Ui_GetClassName(control, className, sizeof className)) << "case " << i;
        EXPECT_STRCASEEQ(c.className, className) << "case " << i;
        EXPECT_EQ(c.enabled, Ui_IsEnabled(control)) << "case " << i;
        EXPECT_EQ(1, Ui_IsVisible(control)) << "case " << i;
        EXPECT_TRUE(Ui_GetStyle(control) & WS_CHILD) << "case " << i;
        if (c.buttonType >= 0) {
            // The button type is a number in the low four bits, not a set of flags:
            // BS_DEFPUSHBUTTON is 1 and BS_AUTOCHECKBOX is 3, which share a bit. The mask takes
            // away the style flags above it.
            EXPECT_EQ(c.buttonType, Ui_GetStyle(control) & BS_TYPEMASK) << "case " << i;
        }
    }
    EXPECT_TRUE(Ui_GetStyle(dialog_) & WS_CAPTION);
    EXPECT_TRUE(Ui_GetExStyle(dialog_) & WS_EX_DLGMODALFRAME);
}

TEST_F(DrivenDialogTest, WritesTextsAndCutsWhatItReads)
{
    HWND name = Control(IDC_NAME);
    ASSERT_EQ(Ui_Ok, Ui_SetText(name, "C:\\Program Files\\Duskmere", kWaitMs));
    EXPECT_EQ("C:\\Program Files\\Duskmere", Text(name));
    // Room for four characters and the closing NUL. The result is the number copied, 4, not the
    // text's full length of 25.
    char small[5];
    EXPECT_EQ(4, Ui_GetText(name, small, sizeof small, kWaitMs));
    EXPECT_STREQ("C:\\P", small);
}

TEST_F(DrivenDialogTest, ClicksToggleACheckBoxAndSkipADisabledButton)
{
    HWND keep = Control(IDC_KEEP);
    // The click has been handled when it returns, so the state can be read at once.
    ASSERT_EQ(Ui_Ok, Ui_Click(keep, kWaitMs));
    EXPECT_EQ(BST_CHECKED, Ui_GetCheck(keep, kWaitMs));
    ASSERT_EQ(Ui_Ok, Ui_Click(keep, kWaitMs));
    EXPECT_EQ(BST_UNCHECKED, Ui_GetCheck(keep, kWaitMs));

    EXPECT_EQ(Ui_Disabled, Ui_Click(Control(IDC_LATER), kWaitMs));
    ASSERT_EQ(Ui_Ok, Ui_Click(Control(IDOK), kWaitMs));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog_, kWaitMs));
    EXPECT_EQ(IDOK, DialogResult());
}

TEST_F(DrivenDialogTest, TabAndSpaceGoThroughTheDialogLoop)
{
    HWND name = Control(IDC_NAME), keep = Control(IDC_KEEP);
    // The first tab stop has the focus when the dialog opens.
    ASSERT_EQ(name, Ui_GetFocus(dialog_));
    ASSERT_EQ(Ui_Ok, Ui_SendKey(dialog_, VK_TAB));
    // The key may not have taken effect when Ui_SendKey returns, and a space that came while the
    // focus was still on the edit field would not tick the box, so the focus is awaited first. The
    // lambda captures nothing and gets the check box as its argument, both as the window to ask
    // and as the focus expected.
    ASSERT_EQ(
        Ui_Ok,
        Ui_WaitFor(
            [](void* k) { return int(Ui_GetFocus(static_cast<HWND>(k)) == static_cast<HWND>(k)); },
            keep, kWaitMs));
    ASSERT_EQ(Ui_Ok, Ui_SendKey(dialog_, VK_SPACE));
    EXPECT_EQ(Ui_Ok, Ui_WaitForCheck(keep, BST_CHECKED, kWaitMs));
}

// The dialog manager turns Enter into the default button's command and Escape into IDCANCEL, so
// both pass through the same WM_COMMAND branch as a click.
TEST_F(DrivenDialogTest, EnterAndEscapeEndTheDialog)
{
    const struct Case {
        UINT key;
        INT_PTR result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (i > 0) {
            CloseDialog();
            OpenDialog();
        }
        ASSERT_EQ(Ui_Ok, Ui_SendKey(dialog_, cases[i].key)) << "case " << i;
        EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog_, kWaitMs)) << "case " << i;
        EXPECT_EQ(cases[i].result, DialogResult()) << "case " << i;
    }
}

TEST_F(DrivenDialogTest, AnswersTheMessageBoxThatAClickOpens)
{
    const struct Case {
        int button;
        const char* answer;
    } cases[] = {{IDYES, "Answer: Yes"}, {IDNO, "Answer: No"}};
    HWND answer = Control(IDC_ANSWER);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        ASSERT_EQ(Ui_Pending, Ui_Click(Control(IDC_ASK), kWaitMs)) << "case " << i;
        UiMessageBox box;
        ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(GetCurrentProcessId(), threadId_, kWaitMs, &box))
            << "case " << i;
        EXPECT_STREQ(kQuestionCaption, box.caption) << "case " << i;
        EXPECT_STREQ(kQuestionText, box.text) << "case " << i;
        // The dialog itself is no message box, and a box has only the buttons it shows.
        EXPECT_NE(dialog_, box.window) << "case " << i;
        // A Yes/No box has no OK button. The refusal must also leave the box open, as the next
        // step answers it.
        EXPECT_EQ(Ui_NoControl, Ui_AnswerMessageBox(&box, IDOK, kWaitMs)) << "case " << i;
        ASSERT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, cases[i].button, kWaitMs)) << "case " << i;
        // The dialog's thread writes the answer only after MessageBoxA has returned to it, so the
        // text is polled. "Answer: " is 8 characters long, and the earlier text, "Nothing asked
        // yet." or an empty one, does not begin with it.
        EXPECT_EQ(Ui_Ok,
                  Ui_WaitFor(
                      [](void* a) {
                          char text[64];
                          Ui_GetText(static_cast<HWND>(a), text, sizeof text, kWaitMs);
                          return int(strncmp(text, "Answer: ", 8) == 0);
                      },
                      answer, kWaitMs));
        EXPECT_EQ(cases[i].answer, Text(answer)) << "case " << i;
        // Cleared so that the next round cannot take the answer of this one for its own.
        ASSERT_EQ(Ui_Ok, Ui_SetText(answer, "", kWaitMs));
    }
}

// The number of different colours in a part of the picture: a drawn button shows at
// least its face, its edge and its label.
size_t ColoursIn(const TestPicture& picture, const RECT& part)
{
    std::set<DWORD> colours;
    // The right and bottom edges are exclusive, and a part that reaches beyond the picture is cut
    // there. Left and top must not be negative, since they go into the pixel index as they are.
    for (LONG y = part.top; y < part.bottom && y < LONG(picture.height); ++y)
        for (LONG x = part.left; x < part.right && x < LONG(picture.width); ++x)
            colours.insert(picture.pixels[y * picture.width + x]);
    return colours.size();
}

TEST_F(DrivenDialogTest, SavesAScreenshotOfTheWholePaintedWindow)
{
    const std::string path = UniqueScratchPath("uidriver") + ".png";
    // Taken straight after the dialog opened, before all its controls have painted.
    ASSERT_EQ(Ui_Ok, Ui_SaveScreenshot(dialog_, path.c_str(), kWaitMs));
    TestPicture picture;
    bool decoded = TestPng_Read(path.c_str(), &picture);
    DeleteFileA(path.c_str());
    ASSERT_TRUE(decoded);

    RECT window;
    ASSERT_TRUE(GetWindowRect(dialog_, &window));
    EXPECT_EQ(UINT(window.right - window.left), picture.width);
    EXPECT_EQ(UINT(window.bottom - window.top), picture.height);
    // The buttons in the last row paint last.
    for (int id : {IDOK, IDCANCEL}) {
        RECT button;
        ASSERT_TRUE(GetWindowRect(Control(id), &button));
        // From screen to picture coordinates: with the window at x 200, a button at x 230 lies at
        // 30 in the picture.
        OffsetRect(&button, -window.left, -window.top);
        EXPECT_LE(3u, ColoursIn(picture, button)) << "button " << id;
    }
}

// A borderless window at a known place of the screen, painted in four colours split off
// centre, so that a capture read from the wrong place, upside down or with the wrong row
// length shows.
class QuadrantWindow {
public:
    // Upside down, the split would lie at row 43 - 17 = 26 instead of 17; mirrored, at column 61 -
    // 23 = 38 instead of 23.
    static const int kX = 37, kY = 53, kWidth = 61, kHeight = 43, kSplitX = 23, kSplitY = 17;

    QuadrantWindow()
    {
        WNDCLASSA type = {};
        type.lpfnWndProc = Paint;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "UiDriverQuadrants";
        RegisterClassA(&type);
        // Without border or title the client area is the whole window, so the coordinates in Paint
        // and those in a capture are the same. Topmost keeps ordinary windows from covering it.
        window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, type.lpszClassName, "",
                                  WS_POPUP | WS_VISIBLE, kX, kY, kWidth, kHeight, nullptr, nullptr,
                                  type.hInstance, nullptr);
        UpdateWindow(window_);
    }
    ~QuadrantWindow() { DestroyWindow(window_); }
    QuadrantWindow(const QuadrantWindow&) = delete;
    QuadrantWindow& operator=(const QuadrantWindow&) = delete;

    HWND handle() const { return window_; }

    // 0xAARRGGBB, as a capture holds it.
    static uint32_t Expected(int x, int y)
    {
        // Used both for painting and for checking, so the two cannot drift apart. Top left is red,
        // top right green, bottom left blue and bottom right white.
        if (y < kSplitY)
            return x < kSplitX ? 0xFFFF0000u : 0xFF00FF00u;
        return x < kSplitX ? 0xFF0000FFu : 0xFFFFFFFFu;
    }

private:
    static LRESULT CALLBACK Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_PAINT)
            return DefWindowProcA(window, message, wParam, lParam);
        PAINTSTRUCT paint;
        // Marks the area as painted; without it WM_PAINT would keep coming, and the PeekMessageA
        // loop of the capture test would not end.
        HDC dc = BeginPaint(window, &paint);
        const RECT parts[] = {{0, 0, kSplitX, kSplitY},
                              {kSplitX, 0, kWidth, kSplitY},
                              {0, kSplitY, kSplitX, kHeight},
                              {kSplitX, kSplitY, kWidth, kHeight}};
        for (const RECT& part : parts) {
            const uint32_t argb = Expected(part.left, part.top);
            HBRUSH brush = CreateSolidBrush(RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF));
            FillRect(dc, &part, brush);
            DeleteObject(brush);
        }
        EndPaint(window, &paint);
        return 0;
    }

    HWND window_ = nullptr;
};

// Pixels of the capture that differ from what the window painted, with the first one.
std::string Mismatches(const TestPicture& picture)
{
    int count = 0;
    char first[64] = "";
    for (int y = 0; y < int(picture.height); ++y)
        for (int x = 0; x < int(picture.width); ++x) {
            const uint32_t pixel = picture.pixels[y * picture.width + x];
            if (pixel == QuadrantWindow::Expected(x, y))
                continue;
            if (count++ == 0)
                snprintf(first, sizeof first, " first at (%d, %d): %08X", x, y, unsigned(pixel));
        }
    return count ? std::to_string(count) + " pixels differ;" + first : "";
}

TEST(UiScreenCapture, ReadsTheScreenWhereTheWindowLies)
{
    QuadrantWindow window;
    ASSERT_TRUE(window.handle() != NULL);
    // The screen shows the painting once the window's thread has handed it over.
    TestPicture picture;
    // Not empty, so that a loop that never got a capture could not pass.
    std::string mismatches = "no capture";
    // The unsigned difference stays right when the tick count wraps round to 0.
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(20)) {
        MSG message;
        // A window's messages reach only the thread that made it, here the test's own, so nobody
        // else would handle a repaint while the test polls.
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        ASSERT_EQ(Ui_Ok, Ui_CaptureScreenArea(window.handle(), &picture));
        ASSERT_EQ(UINT(QuadrantWindow::kWidth), picture.width);
        ASSERT_EQ(UINT(QuadrantWindow::kHeight), picture.height);
        ASSERT_EQ(picture.width * picture.height, picture.pixels.size());
        mismatches = Mismatches(picture);
        if (mismatches.empty())
            break;
    }
    EXPECT_EQ("", mismatches);
}

TEST(UiScreenCapture, RejectsAWindowWithoutAnArea)
{
    QuadrantWindow gone;
    const HWND destroyed = gone.handle();
    DestroyWindow(destroyed);
    QuadrantWindow flat;
    // The window still exists but covers no pixel, hence Ui_Failed where a handle without a window
    // gives Ui_BadWindow.
    ASSERT_TRUE(SetWindowPos(flat.handle(), NULL, 0, 0, QuadrantWindow::kWidth, 0,
                             SWP_NOMOVE | SWP_NOZORDER));
    const struct {
        const char* label;
        HWND window;
        int result;
    } cases[] = {
        {"no window", NULL, Ui_BadWindow},
        {"a destroyed window", destroyed, Ui_BadWindow},
        {"a window of no height", flat.handle(), Ui_Failed},
    };
    const std::string path = UniqueScratchPath("uidriver") + ".png";
    for (const auto& c : cases) {
        TestPicture picture;
        picture.width = 7;
        EXPECT_EQ(c.result, Ui_CaptureScreenArea(c.window, &picture)) << c.label;
        EXPECT_EQ(7u, picture.width) << c.label << ": the picture is left as it was";
        EXPECT_EQ(c.result, Ui_SaveScreenArea(c.window, path.c_str())) << c.label;
        EXPECT_FALSE(Exists(path)) << c.label;
    }
}

TEST_F(DrivenDialogTest, GivesUpWhenNothingHappens)
{
    const UiWindowQuery missing = {"#32770", "No Such Dialog", 0, 0, 0};
    EXPECT_TRUE(Ui_FindTopWindow(&missing, 50) == NULL);
    // The dialog is open under this title but on another thread, so only the thread id keeps it
    // from being found.
    const UiWindowQuery otherThread = {"#32770", kDialogTitle, 0, GetCurrentThreadId(), 0};
    EXPECT_TRUE(Ui_FindTopWindow(&otherThread, 50) == NULL);
    EXPECT_TRUE(Ui_FindControl(dialog_, 999, 50) == NULL);
    EXPECT_EQ(Ui_Timeout, Ui_WaitWindowGone(dialog_, 50));
    UiMessageBox box;
    // The open dialog has a message box's window class and must still not be taken for one.
    EXPECT_EQ(Ui_Timeout, Ui_FindMessageBox(GetCurrentProcessId(), 0, 50, &box));
    char text[16];
    EXPECT_EQ(Ui_BadWindow, Ui_GetText(NULL, text, sizeof text, 50));
    EXPECT_STREQ("", text);
    EXPECT_EQ(Ui_BadWindow, Ui_Click(NULL, 50));
}

TEST(UiDriverAcrossProcesses, AnswersAMessageBoxOfAnotherProcess)
{
    char exe[MAX_PATH];
    ASSERT_LT(0u, GetModuleFileNameA(NULL, exe, MAX_PATH));
    char commandLine[2 * MAX_PATH];
    snprintf(commandLine, sizeof commandLine, "\"%s\" %s", exe, kChildOption);
    ChildProcess child;
    ASSERT_TRUE(child.Start(commandLine));

    UiMessageBox box;
    EXPECT_EQ(Ui_Timeout, Ui_FindMessageBox(GetCurrentProcessId(), 0, 0, &box));
    // Three times the usual limit, 15 seconds, because the other process has to start first.
    ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(child.id(), 0, 3 * kWaitMs, &box));
    EXPECT_STREQ(kChildCaption, box.caption);
    EXPECT_STREQ(kChildText, box.text);
    EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDNO, kWaitMs));
    // The child's main returns what MessageBoxA gave it, so the button pressed here arrives as the
    // exit code.
    EXPECT_EQ(DWORD(IDNO), child.ExitCode(kWaitMs));
}

}  // namespace

// Started with the option, the executable plays the other process of the cross-process
// test: it shows one message box and exits with the answer.
int main(int argc, char** argv)
{
    // Has to come before the test framework starts, or the child would run the whole test program
    // again instead of showing its box.
    if (argc == 2 && strcmp(argv[1], kChildOption) == 0)
        return MessageBoxA(NULL, kChildText, kChildCaption, MB_YESNO);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
