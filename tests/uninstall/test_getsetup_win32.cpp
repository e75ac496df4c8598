// The setup-disk prompt run as the program runs it, in a process of its own, over real
// folders: it ends only for a folder that holds the file "disk1" and "setup.exe".
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_runner_win32.h"
#include "dmlib_win32.h"
#include "test_scratch_win32.h"
#include "uidriver_win32.h"
#include "uninstall_win32.h"

namespace {

const DWORD kWaitMs = 5000;

// Folders of setup media, good and bad, in a scratch folder.
class SetupMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        Make("good", {"disk1", "setup.exe"}, {});
        Make("no disk", {"setup.exe"}, {});
        Make("disk folder", {"setup.exe"}, {"disk1"});
        Make("no setup", {"disk1"}, {});
    }

    void Make(const std::string& name, std::initializer_list<const char*> files,
              std::initializer_list<const char*> folders)
    {
        std::string folder = scratch / name;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL)) << folder;
        for (const char* file : files)
            ASSERT_TRUE(WriteWholeFile(folder + "\\" + file, "x")) << folder << " " << file;
        for (const char* sub : folders)
            ASSERT_TRUE(CreateDirectoryA((folder + "\\" + sub).c_str(), NULL)) << sub;
    }

    ScratchFolder scratch;
};

struct Prompt {
    explicit Prompt(const std::string& proposed) : runner("getsetup", proposed.c_str())
    {
        dialog = runner.dialog();
        edit = dialog ? Ui_FindControl(dialog, IDC_GETSETUP_PATH, kWaitMs) : NULL;
    }
    std::string text() const
    {
        char text[1024];
        return Ui_GetText(edit, text, sizeof text, kWaitMs) >= 0 ? text : "<unreadable>";
    }
    int click(int id) const { return Ui_Click(Ui_FindControl(dialog, id, kWaitMs), kWaitMs); }

    DialogRunner runner;
    HWND dialog = NULL;
    HWND edit = NULL;
};

std::string Ended(int result, const std::string& buffer)
{
    return "buffer " + buffer + "\nresult " + std::to_string(result) + "\n";
}

TEST_F(SetupMedia, OkAcceptsOnlyAFolderWithBothFiles)
{
    const std::string good = scratch / "good";
    struct Case {
        std::string typed;
        bool accepted;
    } cases[] = {
        {good, true},
        // One backslash between the folder and the file name, as without it.
        {good + "\\", true},
        {scratch / "no disk", false},
        {scratch / "disk folder", false},
        {scratch / "no setup", false},
        {scratch / "missing", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The prompt proposes the data file's "SourcePath"; here the one to try.
        Prompt prompt(c.typed);
        ASSERT_TRUE(prompt.edit != NULL) << c.typed;
        EXPECT_EQ(c.typed, prompt.text()) << c.typed;
        EXPECT_EQ(Ui_Ok, prompt.click(IDOK)) << c.typed;
        if (c.accepted) {
            ASSERT_TRUE(prompt.runner.ended()) << c.typed;
            EXPECT_EQ(Ended(UNINST_OK, good + "\\setup.exe"), prompt.runner.record()) << c.typed;
            continue;
        }
        // Refused in silence: the dialog stays, with the user's text, and no box.
        EXPECT_FALSE(prompt.runner.ended(300)) << c.typed;
        EXPECT_EQ(c.typed, prompt.text()) << c.typed;
        UiMessageBox box;
        EXPECT_EQ(Ui_Timeout, Ui_FindMessageBox(prompt.runner.id(), 0, 0, &box)) << c.typed;
        EXPECT_EQ(Ui_Ok, prompt.click(IDCANCEL)) << c.typed;
        ASSERT_TRUE(prompt.runner.ended()) << c.typed;
        // The caller's buffer still holds what it proposed.
        EXPECT_EQ(Ended(UNINST_USER_CANCELLED, c.typed), prompt.runner.record()) << c.typed;
    }
}

TEST_F(SetupMedia, TypedFolderIsOneCharacterShortOfAPath)
{
    Prompt prompt("");
    ASSERT_TRUE(prompt.edit != NULL);
    DWORD_PTR limit = 0;
    ASSERT_TRUE(
        SendMessageTimeoutA(prompt.edit, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, kWaitMs, &limit));
    EXPECT_EQ(259u, limit);
    EXPECT_EQ(Ui_Ok, prompt.click(IDCANCEL));
}

// A folder spelled so long (here with "\." steps that lead back to it) that its joined
// paths do not fit: cut, they would name "...\dis" and "...\set", which exist too, and
// setup would be started from a file that is not setup.
TEST_F(SetupMedia, AFolderTooLongForItsPathsIsRefused)
{
    std::string folder = scratch / "long";
    // An odd length to pad with two-character steps.
    if ((255 - folder.size()) % 2)
        folder += "x";
    Make(folder.substr(scratch.path().size() + 1), {"disk1", "setup.exe", "dis", "set"}, {});
    std::string typed = folder;
    while (typed.size() < 255)
        typed += "\\.";
    ASSERT_EQ(255u, typed.size());
    ASSERT_TRUE(Exists(typed + "\\dis"));

    Prompt prompt(typed);
    ASSERT_TRUE(prompt.edit != NULL);
    EXPECT_EQ(Ui_Ok, prompt.click(IDOK));
    EXPECT_FALSE(prompt.runner.ended(300));
    EXPECT_EQ(Ui_Ok, prompt.click(IDCANCEL));
    ASSERT_TRUE(prompt.runner.ended());
    EXPECT_EQ(Ended(UNINST_USER_CANCELLED, typed), prompt.runner.record());
}

TEST_F(SetupMedia, CancelAndEscGiveUp)
{
    for (bool esc : {false, true}) {
        Prompt prompt(scratch / "good");
        ASSERT_TRUE(prompt.edit != NULL) << esc;
        if (esc)
            EXPECT_EQ(Ui_Ok, Ui_SendKey(prompt.dialog, VK_ESCAPE));
        else
            EXPECT_EQ(Ui_Ok, prompt.click(IDCANCEL));
        ASSERT_TRUE(prompt.runner.ended()) << esc;
        EXPECT_EQ(Ended(UNINST_USER_CANCELLED, scratch / "good"), prompt.runner.record()) << esc;
    }
}

// The check itself, for callers with buffers of other sizes: the path of "setup.exe"
// only when it fits whole, and nothing written otherwise.
TEST_F(SetupMedia, TheCheckWritesOnlyAWholePath)
{
    const std::string good = scratch / "good";
    const std::string setup = good + "\\setup.exe";
    struct Case {
        std::string folder;
        int outSize;
        int accepted;
    } cases[] = {
        {good, DM_MAX_PATH, 1},
        {good, int(setup.size()) + 1, 1},
        {good, int(setup.size()), 0},
        {scratch / "no disk", DM_MAX_PATH, 0},
        {good + "\\" + std::string(300, 'x'), DM_MAX_PATH, 0},
    };
    for (const Case& c : cases) {
        char out[DM_MAX_PATH + 1] = "untouched";
        EXPECT_EQ(c.accepted, IsSetupFolder(c.folder.c_str(), out, c.outSize))
            << c.folder << " in " << c.outSize;
        EXPECT_EQ(c.accepted ? setup : "untouched", out) << c.folder << " in " << c.outSize;
    }
}

// The folder picker: a top-level dialog of the runner other than the prompt.
HWND WaitForPicker(const Prompt& prompt)
{
    UiWindowQuery query = {"#32770", NULL, prompt.runner.id(), 0, 0};
    query.exclude = prompt.dialog;
    return Ui_FindTopWindow(&query, kWaitMs);
}

// The picker opens on the desktop, which is where OK picks from without a click in
// the tree.
TEST_F(SetupMedia, BrowseReplacesTheTextOnlyWithAPickedFolder)
{
    char desktop[MAX_PATH] = "";
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, desktop, sizeof desktop));
    const std::string proposed = scratch / "no disk";
    struct Case {
        int answer;
        std::string text;  // in the edit afterwards
    } cases[] = {{IDCANCEL, proposed}, {IDOK, desktop}};
    for (const Case& c : cases) {
        Prompt prompt(proposed);
        ASSERT_TRUE(prompt.edit != NULL) << c.answer;
        ASSERT_EQ(Ui_Pending, prompt.click(IDC_GETSETUP_BROWSE)) << c.answer;
        HWND picker = WaitForPicker(prompt);
        ASSERT_TRUE(picker != NULL) << c.answer;
        ASSERT_EQ(Ui_Ok, Ui_Click(Ui_FindControl(picker, c.answer, kWaitMs), kWaitMs)) << c.answer;
        ASSERT_EQ(Ui_Ok, Ui_WaitWindowGone(picker, kWaitMs)) << c.answer;
        EXPECT_EQ(c.text, prompt.text()) << c.answer;
        // Browsing only fills the edit: the prompt is still open, the caller's buffer
        // untouched.
        EXPECT_EQ(Ui_Ok, prompt.click(IDCANCEL)) << c.answer;
        ASSERT_TRUE(prompt.runner.ended()) << c.answer;
        EXPECT_EQ(Ended(UNINST_USER_CANCELLED, proposed), prompt.runner.record()) << c.answer;
    }
}

// Runs again under each translation: the prompt is filed as a picture for people to
// look at.
TEST(LocalisedSetupPrompt, ShowsInTheUserLanguage)
{
    std::string screenshot = LanguageScreenshotPath("setup_prompt");
    ASSERT_NE("", screenshot) << "the platform did not take the language of LC_ALL";
    Prompt prompt("D:\\Setup");
    ASSERT_TRUE(prompt.edit != NULL);
    EXPECT_EQ("D:\\Setup", prompt.text());
    EXPECT_TRUE(SaveDialogScreenshot(prompt.dialog, screenshot));
    EXPECT_EQ(Ui_Ok, prompt.click(IDCANCEL));
    ASSERT_TRUE(prompt.runner.ended());
}

}  // namespace
