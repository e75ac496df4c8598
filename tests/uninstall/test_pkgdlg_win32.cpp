// The package dialog in a program of its own over a tree loaded from real data files,
// worked the way a person works it: clicks in the check column and on the text of list
// items, double clicks, the buttons, Esc and the message boxes.  What the choice wrote
// into the tree is read from the program's record when the dialog has ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Pkgdlg_win32.h"
#include "Pkgsel.h"
#include "pkgdlg_runner_win32.h"
#include "dialog_runner_win32.h"
#include "record_file_win32.h"
#include "test_process_win32.h"
#include "uidriver_win32.h"
#include "uninstall_fixture_win32.h"
#include "uninstall_win32.h"
#include "window_thread_win32.h"

namespace {

const uint32_t kMB = 1048576;
const DWORD kWaitMs = 10000;

// A package of the data file: its section, its shown name and description, the sizes of
// its own files and its sub-packages.
struct DataPkg {
    std::string section;
    std::string name;
    std::vector<uint32_t> fileSizes;
    std::vector<DataPkg> children;
};

// Lays out the files and the sections of package and everything below it.
void AddPackage(UninstallFixture* fixture, const DataPkg& package)
{
    UninstallDataSection& section = fixture->Section(UninstallFixture::Installed, package.section);
    if (!package.name.empty()) {
        section.Set("Name", package.name).Set("Description", "About " + package.name);
    }
    if (!package.children.empty()) {
        std::string list;
        for (const DataPkg& child : package.children) {
            list += (list.empty() ? "" : ",") + child.section;
        }
        section.Set("Packages", list);
    }
    for (size_t i = 0; i < package.fileSizes.size(); ++i) {
        std::string path = fixture->Path(package.section + "-" + std::to_string(i) + ".bin");
        EXPECT_TRUE(fixture->MakeFile(path, std::string(package.fileSizes[i], 'x'))) << path;
        section.AddFile(path);
    }
    for (const DataPkg& child : package.children) {
        AddPackage(fixture, child);
    }
}

// "uninstall.inf" of an installation of root, in fixture.
std::string WriteDataFile(UninstallFixture* fixture, const DataPkg& root)
{
    AddPackage(fixture, root);
    EXPECT_TRUE(fixture->WriteDataFiles());
    return fixture->DataFilePath(UninstallFixture::Installed);
}

// The installation most tests work on; sizes in bytes.
// clang-format off
DataPkg Suite()
{
    return {"Overall", "", {}, {
        {"Core", "Core files", {kMB}, {}},
        {"Savers", "Screen savers", {102400}, {
            {"Skyline", "Skyline", {2 * kMB}, {}},
            {"Aquarium", "Aquarium", {kMB / 2}, {}}}},
        {"Extras", "Extras", {3 * kMB}, {}},
        {"Help", "Help", {kMB + kMB / 2}, {}},
        {"Tools", "Tools", {}, {
            {"ToolA", "Tool A", {kMB}, {}},
            {"ToolB", "Tool B", {kMB / 4}, {}}}}}};
}
// clang-format on
enum { kCore, kSavers, kExtras, kHelp, kTools };

std::string Localised(int id)
{
    char text[500];
    Uninstall_LoadStringOrFallback(id, text, sizeof text);
    return text;
}

std::string SizeText(uint64_t bytes)
{
    char text[100];
    PkgSel_FormatSize(Localised(IDS_SIZE_MB).c_str(), bytes, text, sizeof text);
    return text;
}

std::string CountText(int marked, int total)
{
    char text[200];
    PkgSel_FormatCount(Localised(IDS_ITEMS_TO_REMOVE).c_str(), marked, total, text, sizeof text);
    return text;
}

// One run of the dialog program over a data file, with what a user's hand does to it.
class PkgDlgRun {
public:
    explicit PkgDlgRun(const std::string& dataFile, const std::string& option = "")
    {
        std::string commandLine = "\"" + ProgramFolder() + "\\pkgdlg_runner.exe\" \"" + dataFile +
            "\" \"" + record_.path() + "\" " + option;
        if (!process_.Start(commandLine)) {
            return;
        }
        std::string sync = WaitForRecord("sync ");
        sync_ = reinterpret_cast<HWND>(uintptr_t(strtoul(sync.c_str(), NULL, 10)));
    }
    PkgDlgRun(const PkgDlgRun&) = delete;
    PkgDlgRun& operator=(const PkgDlgRun&) = delete;

    // The dialog the program opened, once it is on the screen.
    HWND dialog()
    {
        if (!dialog_) {
            dialog_ = FindDialog(NULL);
        }
        return dialog_;
    }
    DWORD processId() const { return process_.id(); }

    // The top-level package dialog (owner null) or the nested one that owner opened, or
    // null when none appears within timeoutMs.
    HWND FindDialog(HWND owner, DWORD timeoutMs = kWaitMs) const
    {
        UiWindowQuery query = {NULL, NULL, process_.id(), 0, IDC_PKGDLG_LIST};
        query.owner = owner;
        return Ui_FindTopWindow(&query, timeoutMs);
    }

    // Returns once the dialog's thread has handled everything posted to it so far and
    // what that posted in turn (the check list's notifications).
    void Settle() const
    {
        for (int turn = 0; turn < 2; ++turn) {
            DWORD_PTR before = 0;
            DWORD_PTR now = 0;
            SendMessageTimeoutA(sync_, PKGDLG_RUNNER_GET_PINGS, 0, 0, SMTO_NORMAL, kWaitMs,
                                &before);
            PostMessageA(sync_, PKGDLG_RUNNER_PING, 0, 0);
            DWORD start = GetTickCount();
            do {
                SendMessageTimeoutA(sync_, PKGDLG_RUNNER_GET_PINGS, 0, 0, SMTO_NORMAL, kWaitMs,
                                    &now);
            } while (now == before && GetTickCount() - start < kWaitMs);
        }
    }

    // A click of the mouse on the item at position of dialog's list, in the check column
    // or on the text, and the second click of a double click when asked for.  The second
    // press comes once the first one's notification has been handled, as it does from the
    // mouse: posted messages go before input.
    enum Where { OnCheckBox, OnText };
    void Click(HWND dialog, int position, Where where, bool doubleClick = false) const
    {
        HWND list = GetDlgItem(dialog, IDC_PKGDLG_LIST);
        int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        int top = int(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        int x = where == OnCheckBox ? height / 2 : height + 10;
        int y = (position - top) * height + height / 2;
        EXPECT_EQ(Ui_Ok, Ui_ClickAt(list, x, y)) << "item " << position;
        Settle();
        if (doubleClick) {
            PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
            PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            Settle();
        }
    }

    std::string Text(HWND dialog, int id) const
    {
        char text[1000] = "";
        Ui_GetText(GetDlgItem(dialog, id), text, sizeof text, kWaitMs);
        return text;
    }
    std::string ItemText(HWND dialog, int position) const
    {
        // Another process's list box hands its text over in Unicode.
        WCHAR wide[1100] = L"";
        SendMessageW(GetDlgItem(dialog, IDC_PKGDLG_LIST), LB_GETTEXT, position, LPARAM(wide));
        char text[2200] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
        return text;
    }
    int ListCount(HWND dialog) const
    {
        return int(SendMessageA(GetDlgItem(dialog, IDC_PKGDLG_LIST), LB_GETCOUNT, 0, 0));
    }
    int DetailsEnabled(HWND dialog) const
    {
        return Ui_IsEnabled(GetDlgItem(dialog, IDC_PKGDLG_DETAILS));
    }
    int Press(HWND dialog, int id) const { return Ui_Click(GetDlgItem(dialog, id), kWaitMs); }

    // The text of the message box that dialog shows, answered with button.
    std::string Answer(HWND dialog, int button, std::string* caption = NULL) const
    {
        UiMessageBox box;
        if (Ui_FindMessageBox(process_.id(), 0, kWaitMs, &box) != Ui_Ok) {
            return "<no message box>";
        }
        EXPECT_EQ(dialog, GetWindow(box.window, GW_OWNER)) << "a box of another window";
        if (caption) {
            *caption = box.caption;
        }
        EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, button, kWaitMs));
        return box.text;
    }

    // Once the program has ended: its record line that begins with key, without the key.
    std::string Outcome(const char* key)
    {
        if (!process_.Wait(kWaitMs)) {
            return "<still running>";
        }
        return WaitForRecord(key, 0);
    }

private:
    std::string WaitForRecord(const std::string& key, DWORD timeoutMs = kWaitMs) const
    {
        return record_.WaitForLine(key, "load failed", timeoutMs);
    }

    RecordFile record_;
    ChildProcess process_;
    HWND sync_ = NULL;
    HWND dialog_ = NULL;
};

class PackageDialog : public ::testing::Test {
protected:
    void SetUp() override { Uninstall_InitProgramState(GetModuleHandleA(NULL)); }

    std::string WriteDataFile(const DataPkg& root) { return ::WriteDataFile(&fixture_, root); }

    UninstallFixture fixture_;
};

const char kAllMarked[] =
    "Overall=1 Core=1 Savers=1 Skyline=1 Aquarium=1 Extras=1 Help=1 Tools=1 ToolA=1 ToolB=1";

// The free space as the program's drive reports it, in whole megabytes.
double FreeMegabytes(const std::string& text)
{
    return atof(text.c_str());
}

TEST_F(PackageDialog, OpensOnTheFirstItemWithEverythingMarkedAndEscCancels)
{
    PkgDlgRun run(WriteDataFile(Suite()));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);

    ASSERT_EQ(5, run.ListCount(dialog));
    const char* names[] = {"Core files", "Screen savers", "Extras", "Help", "Tools"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i], run.ItemText(dialog, i)) << "item " << i;
    }
    EXPECT_EQ(0, SendMessageA(GetDlgItem(dialog, IDC_PKGDLG_LIST), LB_GETCURSEL, 0, 0));
    EXPECT_EQ("About Core files", run.Text(dialog, IDC_PKGDLG_DESCRIPTION));
    EXPECT_FALSE(run.DetailsEnabled(dialog));  // Core has no sub-packages
    EXPECT_EQ(CountText(5, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(0), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    // The drive of the program, in 64 bits: this disk has more than 4 GB free, which a
    // 32-bit product would have wrapped.
    ULARGE_INTEGER available, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA((ProgramFolder().substr(0, 2) + "\\").c_str(), &available,
                                    &total, &totalFree));
    double shown = FreeMegabytes(run.Text(dialog, IDC_PKGDLG_FREE_SPACE));
    EXPECT_NEAR(double(available.QuadPart) / kMB, shown, 200.0)
        << run.Text(dialog, IDC_PKGDLG_FREE_SPACE);

    // Selecting an item by its text shows it without changing any check.
    run.Click(dialog, kSavers, PkgDlgRun::OnText);
    EXPECT_EQ("About Screen savers", run.Text(dialog, IDC_PKGDLG_DESCRIPTION));
    EXPECT_TRUE(run.DetailsEnabled(dialog));
    EXPECT_EQ(CountText(5, 5), run.Text(dialog, IDC_PKGDLG_COUNT));

    // Space toggles the selected item, with all below it; Esc undoes none of it.
    ASSERT_EQ(Ui_Ok, Ui_SendKey(dialog, VK_SPACE));
    run.Settle();
    EXPECT_EQ(CountText(4, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(2 * kMB + kMB / 2 + 102400), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_FALSE(run.DetailsEnabled(dialog));
    run.Click(dialog, kExtras, PkgDlgRun::OnCheckBox);
    ASSERT_EQ(Ui_Ok, Ui_SendKey(dialog, VK_ESCAPE));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, kWaitMs));
    EXPECT_EQ("-20", run.Outcome("result "));
    EXPECT_EQ("Overall=1 Core=1 Savers=0 Skyline=0 Aquarium=0 Extras=0 Help=1 Tools=1 "
              "ToolA=1 ToolB=1",
              run.Outcome("flags "));
}

TEST_F(PackageDialog, TogglesDetailsAndAnIndeterminateItem)
{
    PkgDlgRun run(WriteDataFile(Suite()));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);

    // A leaf moves the figure by its size, both ways.
    run.Click(dialog, kExtras, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(SizeText(3 * kMB), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_EQ(CountText(4, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ("About Extras", run.Text(dialog, IDC_PKGDLG_DESCRIPTION));
    run.Click(dialog, kExtras, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(SizeText(0), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_EQ(CountText(5, 5), run.Text(dialog, IDC_PKGDLG_COUNT));

    run.Click(dialog, kExtras, PkgDlgRun::OnCheckBox);
    run.Click(dialog, kHelp, PkgDlgRun::OnCheckBox);
    const uint32_t keptLeaves = 3 * kMB + kMB + kMB / 2;
    EXPECT_EQ(SizeText(keptLeaves), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    // Details on Savers: Skyline unchecked there, then OK.
    run.Click(dialog, kSavers, PkgDlgRun::OnText);
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDC_PKGDLG_DETAILS));
    HWND nested = run.FindDialog(dialog);
    ASSERT_TRUE(nested != NULL);
    EXPECT_EQ(2, run.ListCount(nested));
    EXPECT_EQ(CountText(2, 2), run.Text(nested, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(keptLeaves), run.Text(nested, IDC_PKGDLG_TOTAL_SPACE));
    run.Click(nested, 0, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(SizeText(keptLeaves + 2 * kMB), run.Text(nested, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_EQ(Ui_Ok, run.Press(nested, IDOK));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(nested, kWaitMs));
    run.Settle();

    // Savers is indeterminate now and still counts; its own files stay too.
    EXPECT_EQ(CountText(3, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(keptLeaves + 2 * kMB + 102400), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_TRUE(run.DetailsEnabled(dialog));

    // A double click on an indeterminate item opens nothing; the button still does, and
    // Cancel there changes nothing.
    run.Click(dialog, kSavers, PkgDlgRun::OnText, true);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_EQ(NULL, run.FindDialog(dialog, 0));
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDC_PKGDLG_DETAILS));
    nested = run.FindDialog(dialog);
    ASSERT_TRUE(nested != NULL);
    EXPECT_EQ(CountText(1, 2), run.Text(nested, IDC_PKGDLG_COUNT));
    run.Click(nested, 1, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(Ui_Ok, run.Press(nested, IDCANCEL));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(nested, kWaitMs));
    run.Settle();
    EXPECT_EQ(CountText(3, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(keptLeaves + 2 * kMB + 102400), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    EXPECT_EQ(Ui_Ok, run.Press(dialog, IDOK));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, kWaitMs));
    EXPECT_EQ("0", run.Outcome("result "));
    EXPECT_EQ("Overall=0 Core=1 Savers=0 Skyline=0 Aquarium=1 Extras=0 Help=0 Tools=1 "
              "ToolA=1 ToolB=1",
              run.Outcome("flags "));
}

TEST_F(PackageDialog, DoubleClicksResetAndTheCompleteUninstallQuestion)
{
    PkgDlgRun run(WriteDataFile(Suite()));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);
    run.Click(dialog, kCore, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(SizeText(kMB), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    // A double click in the check column toggles twice and opens nothing.
    run.Click(dialog, kTools, PkgDlgRun::OnCheckBox, true);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_EQ(NULL, run.FindDialog(dialog, 0));
    EXPECT_EQ(CountText(4, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(kMB), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    // On the text of a checked item with sub-packages it opens Details.
    run.Click(dialog, kTools, PkgDlgRun::OnText, true);
    HWND nested = run.FindDialog(dialog);
    ASSERT_TRUE(nested != NULL);
    EXPECT_EQ("Tool A", run.ItemText(nested, 0));
    run.Click(nested, 0, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(Ui_Ok, run.Press(nested, IDCANCEL));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(nested, kWaitMs));
    run.Settle();
    EXPECT_EQ(CountText(4, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(kMB), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    // Reset marks everything listed again.
    run.Click(dialog, kHelp, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(Ui_Ok, run.Press(dialog, IDC_PKGDLG_RESET));
    EXPECT_EQ(SizeText(0), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_EQ(CountText(5, 5), run.Text(dialog, IDC_PKGDLG_COUNT));

    // Everything checked: OK asks first, and No keeps the dialog.
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDOK));
    std::string caption;
    EXPECT_EQ(Localised(IDS_CONFIRM_COMPLETE), run.Answer(dialog, IDNO, &caption));
    EXPECT_EQ(Localised(IDS_CONFIRM_CAPTION), caption);
    run.Settle();
    EXPECT_TRUE(IsWindow(dialog));
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDOK));
    EXPECT_EQ(Localised(IDS_CONFIRM_COMPLETE), run.Answer(dialog, IDYES));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, kWaitMs));
    EXPECT_EQ("0", run.Outcome("result "));
    EXPECT_EQ(kAllMarked, run.Outcome("flags "));
}

TEST_F(PackageDialog, OkWithNothingMarkedStaysOpenButANestedOkCloses)
{
    PkgDlgRun run(WriteDataFile(Suite()));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);

    // Nothing checked in Savers' details: the nested OK closes, Savers is unchecked.
    run.Click(dialog, kSavers, PkgDlgRun::OnText);
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDC_PKGDLG_DETAILS));
    HWND nested = run.FindDialog(dialog);
    ASSERT_TRUE(nested != NULL);
    run.Click(nested, 0, PkgDlgRun::OnCheckBox);
    run.Click(nested, 1, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(Ui_Ok, run.Press(nested, IDOK));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(nested, kWaitMs));
    run.Settle();
    EXPECT_EQ(CountText(4, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_FALSE(run.DetailsEnabled(dialog));
    EXPECT_EQ(SizeText(2 * kMB + kMB / 2 + 102400), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));

    for (int position : {kCore, kExtras, kHelp, kTools}) {
        run.Click(dialog, position, PkgDlgRun::OnCheckBox);
    }
    EXPECT_EQ(CountText(0, 5), run.Text(dialog, IDC_PKGDLG_COUNT));
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDOK));
    std::string caption;
    EXPECT_EQ(Localised(IDS_NOTHING_SELECTED), run.Answer(dialog, IDOK, &caption));
    char title[200] = "";
    Ui_GetText(dialog, title, sizeof title, kWaitMs);
    EXPECT_EQ(std::string(title), caption);
    run.Settle();
    EXPECT_TRUE(IsWindow(dialog));

    EXPECT_EQ(Ui_Ok, run.Press(dialog, IDCANCEL));
    EXPECT_EQ("-20", run.Outcome("result "));
    EXPECT_EQ("Overall=0 Core=0 Savers=0 Skyline=0 Aquarium=0 Extras=0 Help=0 Tools=0 "
              "ToolA=0 ToolB=0",
              run.Outcome("flags "));
}

TEST_F(PackageDialog, SetUpThatFailsIsReportedOnceAndChangesNothing)
{
    PkgDlgRun run(WriteDataFile(Suite()), "--list-taken");
    UiMessageBox box = {};
    ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(run.processId(), 0, kWaitMs, &box));
    EXPECT_EQ(Localised(IDS_NO_MEMORY_FOR_LIST), box.text);
    EXPECT_STREQ("Select Items to Uninstall", box.caption);
    EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDOK, kWaitMs));
    EXPECT_EQ("-30", run.Outcome("result "));
    EXPECT_EQ(kAllMarked, run.Outcome("flags "));
}

TEST_F(PackageDialog, ListsTheFirstFiveHundredAndKeepsTheRest)
{
    DataPkg root = {"Overall", "", {}, {}};
    // Two-character sections, so that all 503 fit in one list of sub-packages.
    const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 503; ++i) {
        std::string section = {kDigits[i / 36], kDigits[i % 36]};
        root.children.push_back(
            {section, "Package " + std::to_string(i + 1), {uint32_t(1000 + i)}, {}});
    }
    PkgDlgRun run(WriteDataFile(root));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);
    ASSERT_EQ(500, run.ListCount(dialog));
    EXPECT_EQ("Package 500", run.ItemText(dialog, 499));
    EXPECT_EQ(CountText(500, 500), run.Text(dialog, IDC_PKGDLG_COUNT));

    // Not every package is checked, so OK asks nothing.
    EXPECT_EQ(Ui_Ok, run.Press(dialog, IDOK));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, kWaitMs));
    EXPECT_EQ("0", run.Outcome("result "));
    std::string flags = run.Outcome("flags ");
    // Sections 0 to 499 are "00" to "DV"; "DW" to "DY" were not listed.
    EXPECT_EQ(0u, flags.find("Overall=0 00=1 01=1 ")) << flags;
    EXPECT_NE(std::string::npos, flags.find(" DV=1 DW=0 DX=0 DY=0")) << flags;
    std::string listed =
        flags.substr(strlen("Overall=0"), flags.find(" DW=") - strlen("Overall=0"));
    EXPECT_EQ(std::string::npos, listed.find("=0")) << listed;
}

TEST_F(PackageDialog, FlatOverallOpensEmptyAndOkAsksForTheCompleteUninstall)
{
    PkgDlgRun run(WriteDataFile({"Overall", "", {4096, 8192}, {}}));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);
    EXPECT_EQ(0, run.ListCount(dialog));
    EXPECT_EQ("", run.Text(dialog, IDC_PKGDLG_DESCRIPTION));
    EXPECT_FALSE(run.DetailsEnabled(dialog));
    EXPECT_EQ(CountText(0, 0), run.Text(dialog, IDC_PKGDLG_COUNT));
    EXPECT_EQ(SizeText(0), run.Text(dialog, IDC_PKGDLG_TOTAL_SPACE));
    EXPECT_EQ(Ui_Ok, run.Press(dialog, IDC_PKGDLG_RESET));

    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDOK));
    EXPECT_EQ(Localised(IDS_CONFIRM_COMPLETE), run.Answer(dialog, IDYES));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, kWaitMs));
    EXPECT_EQ("0", run.Outcome("result "));
    EXPECT_EQ("Overall=1", run.Outcome("flags "));
}

// Under each user language: an indeterminate item, shown for people to look at.
TEST(LocalisedPackageDialog, ShowsAnIndeterminateItem)
{
    Uninstall_InitProgramState(GetModuleHandleA(NULL));
    UninstallFixture fixture;
    PkgDlgRun run(WriteDataFile(&fixture, Suite()));
    HWND dialog = run.dialog();
    ASSERT_TRUE(dialog != NULL);

    run.Click(dialog, kSavers, PkgDlgRun::OnText);
    ASSERT_EQ(Ui_Pending, run.Press(dialog, IDC_PKGDLG_DETAILS));
    HWND nested = run.FindDialog(dialog);
    ASSERT_TRUE(nested != NULL);
    run.Click(nested, 0, PkgDlgRun::OnCheckBox);
    EXPECT_EQ(Ui_Ok, run.Press(nested, IDOK));
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(nested, kWaitMs));
    run.Click(dialog, kHelp, PkgDlgRun::OnCheckBox);
    run.Click(dialog, kSavers, PkgDlgRun::OnText);
    EXPECT_EQ(CountText(4, 5), run.Text(dialog, IDC_PKGDLG_COUNT));

    std::string screenshot = LanguageScreenshotPath("package_dialog_indeterminate");
    ASSERT_FALSE(screenshot.empty()) << "the platform did not take the user language";
    EXPECT_TRUE(SaveDialogScreenshot(dialog, screenshot)) << screenshot;

    EXPECT_EQ(Ui_Ok, run.Press(dialog, IDCANCEL));
    EXPECT_EQ("-20", run.Outcome("result "));
}

const UINT kEcho = WM_APP + 5;

LRESULT CALLBACK EchoingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == kEcho ? LRESULT(wParam) : DefWindowProcA(window, message, wParam, lParam);
}

TEST(PackageDialogBinding, AttachSubclassesTheWindowAndItsDestructionDetaches)
{
    HWND window = NULL;
    WindowThread owner([&] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = EchoingProc;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = "PkgDlgBindingTest";
        RegisterClassA(&windowClass);
        window = CreateWindowA("PkgDlgBindingTest", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                               GetModuleHandleA(NULL), NULL);
    });
    ASSERT_TRUE(window != NULL);
    const LONG ownProc = LONG(reinterpret_cast<LONG_PTR>(EchoingProc));

    PkgDlg object;
    ASSERT_TRUE(object.Attach(window));
    EXPECT_EQ(&object, GetPropA(window, "PkgDlg:ThisPtr"));
    EXPECT_NE(ownProc, GetWindowLongA(window, GWL_WNDPROC));
    EXPECT_EQ(4321, SendMessageA(window, kEcho, 4321, 0));  // passed on to the old procedure
    object.Detach();
    EXPECT_EQ(NULL, GetPropA(window, "PkgDlg:ThisPtr"));
    EXPECT_EQ(ownProc, GetWindowLongA(window, GWL_WNDPROC));
    EXPECT_EQ(NULL, object.hwndDlg);

    ASSERT_TRUE(object.Attach(window));
    SendMessageA(window, WM_CLOSE, 0, 0);  // destroys it on its own thread
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(NULL, object.hwndDlg);
    EXPECT_EQ(NULL, object.prevWndProc);
}

TEST(PackageDialogBinding, ModuleWithoutTheTemplateGivesMinusOne)
{
    UninstPkg root;
    memset(&root, 0, sizeof root);
    EXPECT_EQ(-1, PkgDlg_Run(GetModuleHandleA("ntdll.dll"), NULL, &root, 0, 0, NULL));
}

}  // namespace
