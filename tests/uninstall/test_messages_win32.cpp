// The message services with the box captured: what would be shown, with which caption
// and buttons, and what the answer does.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall_win32.h"

namespace {

// Puts a recording function in place of the message box, so that the message services run without
// a window to answer. CaptureBox appends each call to g_boxes and returns g_answer; a test sets
// the answer before it calls a service, then looks at the recorded boxes. The fixture installs the
// capture and resets the cancel flag, the module and both globals before each test, because all of
// them outlive a single test. A NULL caption is recorded apart from an empty one, since NULL makes
// Windows use its own default.
struct Box {
    HWND owner;
    std::string text;
    bool hasCaption;
    std::string caption;
    UINT type;
};

std::vector<Box> g_boxes;
int g_answer = IDOK;

// The strings are copied, as the caller's buffers need not outlive the call. Only the caption may
// be NULL; a NULL text could not be made into a std::string.
int WINAPI CaptureBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    g_boxes.push_back({owner, text, caption != NULL, caption ? caption : "", type});
    return g_answer;
}

class MessageServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        Uninstall_InitProgramState(GetModuleHandleA(NULL));
        Uninstall_CreateCancelLock();
        Uninstall_SetCancelFlag(0);
        Uninstall_SetMessageBoxFunction(CaptureBox);
        g_boxes.clear();
        g_answer = IDOK;
    }
    // One test points the program state at another module, so it is set back here for whatever
    // runs next in this process.
    void TearDown() override
    {
        Uninstall_SetMessageBoxFunction(NULL);
        Uninstall_SetCancelFlag(0);
        Uninstall_InitProgramState(GetModuleHandleA(NULL));
    }
};

// The number in the text is that of the string that could not be loaded, here
// UNINST_ERR_SETUP_DIALOG.
const char kFallback3[] = "Couldn't load string 3.  Memory is extremely low.";

// A caller can thus pass on any result code: success, a cancel or an error already shown brings up
// no box.
TEST_F(MessageServices, ShowsNothingForCodesOfZeroAndBelow)
{
    for (int id : {0, -1, (int)UNINST_USER_CANCELLED, (int)UNINST_ALREADY_REPORTED}) {
        ErrMsg(NULL, id);
        EXPECT_TRUE(g_boxes.empty()) << "id " << id;
    }
}

TEST_F(MessageServices, FormatsTheStringOrTheFallbackForAMissingOne)
{
    // The first three ids have no string and show the fallback with their own number; the last one
    // has a string and shows it.
    struct Case {
        int id;
        const char* expected;
    } cases[] = {
        {UNINST_ERR_SETUP_DIALOG, kFallback3},
        {UNINST_ERR_SETUP_START, "Couldn't load string 4.  Memory is extremely low."},
        {207, "Couldn't load string 207.  Memory is extremely low."},
        {UNINST_ERR_NOTHING_SELECTED, "You have not selected anything to uninstall."},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        ErrMsg(NULL, c.id);
        ASSERT_EQ(1u, g_boxes.size()) << "id " << c.id;
        EXPECT_EQ(c.expected, g_boxes[0].text) << "id " << c.id;
        // No owner: the system's default error caption.
        EXPECT_FALSE(g_boxes[0].hasCaption) << "id " << c.id;
        EXPECT_EQ((UINT)MB_ICONERROR, g_boxes[0].type) << "id " << c.id;
    }

    g_boxes.clear();
    // The arguments fill the message in order, 4 as the file's number and "Graphics" as the
    // package, so their types and order must match the string's format.
    ErrMsg(NULL, UNINST_ERR_FILE_ENTRY, 4, "Graphics");
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ("Couldn't load information about file 4 in package Graphics from the uninstall "
              "data file.  UNINSTALL.INF may be corrupt. Please reinstall to get a valid "
              "version of UNINSTALL.INF.",
              g_boxes[0].text);
}

TEST_F(MessageServices, CutsALongMessageTo999Characters)
{
    // The name alone is three times the limit. The cut falls at the end, so the fixed words and
    // the start of the name survive.
    std::string name(3000, 'n');
    ErrMsg(NULL, UNINST_ERR_PACKAGE, name.c_str());
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(999u, g_boxes[0].text.size());
    EXPECT_EQ(0u, g_boxes[0].text.find("Couldn't load information about package nnn"));
}

TEST_F(MessageServices, TakesTheOwnersTitleAsCaption)
{
    HWND owner = CreateWindowExA(0, "STATIC", "Uninstall Progress", WS_POPUP, 0, 0, 10, 10, NULL,
                                 NULL, NULL, NULL);
    ASSERT_TRUE(owner != NULL);
    // The window is alive for this call and destroyed before the next, which is given the same
    // handle.
    ErrMsg(owner, UNINST_ERR_NO_DATA_FILE);
    DestroyWindow(owner);
    // A window that is gone owns nothing: the box must still appear.
    ErrMsg(owner, UNINST_ERR_NO_DATA_FILE);

    ASSERT_EQ(2u, g_boxes.size());
    EXPECT_EQ(owner, g_boxes[0].owner);
    EXPECT_TRUE(g_boxes[0].hasCaption);
    EXPECT_EQ("Uninstall Progress", g_boxes[0].caption);
    EXPECT_TRUE(g_boxes[1].owner == NULL);
    EXPECT_FALSE(g_boxes[1].hasCaption);
}

TEST_F(MessageServices, ConfirmsACompleteUninstallOnlyOnYes)
{
    struct Case {
        int answer;
        int confirmed;
    } cases[] = {{IDYES, 1}, {IDNO, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        g_answer = c.answer;
        EXPECT_EQ(c.confirmed, Uninstall_ConfirmCompleteUninstall(NULL) != 0) << c.answer;
        ASSERT_EQ(1u, g_boxes.size());
        EXPECT_EQ("Are you sure you want to do a complete uninstall of Duskmere?", g_boxes[0].text);
        EXPECT_EQ("Confirm Complete Uninstall", g_boxes[0].caption);
        EXPECT_EQ((UINT)(MB_ICONQUESTION | MB_YESNO), g_boxes[0].type);
    }
}

// The function returns the flag it has just set, and the poll turns that into a result code. No
// follows Yes without a reset in between, so the second case also shows that No clears a flag of
// 1.
TEST_F(MessageServices, CancelQuestionSetsTheFlagToTheAnswer)
{
    struct Case {
        int answer;
        int flag;
        int poll;
    } cases[] = {{IDYES, 1, UNINST_USER_CANCELLED}, {IDNO, 0, UNINST_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        g_answer = c.answer;
        EXPECT_EQ(c.flag, Uninstall_VerifyUserCancel(NULL, "Uninstall Progress"));
        EXPECT_EQ(c.poll, Uninstall_HasUserCancelled());
        ASSERT_EQ(1u, g_boxes.size());
        EXPECT_EQ("Are you sure you want to cancel?  The program will not be completely "
                  "uninstalled and may not run correctly.",
                  g_boxes[0].text);
        EXPECT_EQ("Uninstall Progress", g_boxes[0].caption);
        EXPECT_EQ((UINT)(MB_ICONERROR | MB_YESNO), g_boxes[0].type);
    }
}

TEST_F(MessageServices, LoadsStringsCutToTheBuffer)
{
    // Nine characters and the terminator: "Uninstall" just fits, while the longer string is cut to
    // "You have " and still counts as loaded.
    char text[10] = "xxxxxxxxx";
    EXPECT_EQ(1, AppLoadString(IDS_UNINSTALL_CAPTION, text, sizeof text));
    EXPECT_STREQ("Uninstall", text);
    EXPECT_EQ(1, AppLoadString(IDS_NOTHING_SELECTED, text, sizeof text));
    EXPECT_STREQ("You have ", text);
    // A missing string empties the buffer, so the text of the call before cannot be taken for it.
    EXPECT_EQ(0, AppLoadString(207, text, sizeof text));
    EXPECT_STREQ("", text);
    // With a size of 0 there is no room even for the terminator, so the call must fail.
    EXPECT_EQ(0, AppLoadString(IDS_UNINSTALL_CAPTION, text, 0));
}

TEST_F(MessageServices, KeepsAFallbackWhenTheModuleHasNoStrings)
{
    // ntdll carries no string table: every string is missing, string 1 included.
    Uninstall_InitProgramState(GetModuleHandleA("ntdll.dll"));
    char text[100];
    // Confirms the premise: the text of the fallback cannot be loaded from this module either, so
    // ErrMsg has to get it from somewhere other than the string table.
    ASSERT_EQ(0, AppLoadString(IDS_CANT_LOAD_STRING, text, sizeof text));
    ErrMsg(NULL, UNINST_ERR_SETUP_DIALOG);
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(kFallback3, g_boxes[0].text);
}

TEST_F(MessageServices, KnowsTheProgramFolderWithoutItsBackslash)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, sizeof path);
    *strrchr(path, '\\') = '\0';
    // The expected folder is the module's path cut at its last backslash, so the returned folder
    // ends without one.
    EXPECT_STREQ(path, Uninstall_GetProgramFolder());
    EXPECT_EQ(GetModuleHandleA(NULL), Uninstall_GetInstance());
}

}  // namespace
