// The check list worked the way a person works it, with clicks and keys, in the package
// dialog's list box shown by the runner program in a process of its own.  Item i starts
// in state i % 3: unchecked, checked, indeterminate.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dialog_runner.h"
#include "dmlib.h"
#include "testpng.h"
#include "uidriver.h"

namespace {

const DWORD kWaitMs = 5000;

class CheckListHost {
public:
    explicit CheckListHost(int items, bool disabled = false)
        : runner_("checklist " + std::to_string(items) + (disabled ? " disabled" : ""))
    {
        dialog_ = runner_.dialog();
        list_ = dialog_ ? Ui_FindControl(dialog_, 301, kWaitMs) : NULL;
        itemHeight_ = int(send(list_, LB_GETITEMHEIGHT, 0));
    }
    ~CheckListHost()
    {
        if (dialog_)
            Ui_Click(Ui_FindControl(dialog_, IDCANCEL, kWaitMs), kWaitMs);
    }

    bool ready() const { return list_ != NULL && itemHeight_ > 0; }
    HWND dialog() const { return dialog_; }
    HWND list() const { return list_; }
    int itemHeight() const { return itemHeight_; }
    // Client point of an item's row: x from the row's left, y its middle.
    int rowMiddle(int position) const { return position * itemHeight_ + itemHeight_ / 2; }

    int state(int position) const { return int(send(dialog_, CHECKLIST_GET_STATE, position)); }
    int selCount() const { return int(send(dialog_, CHECKLIST_GET_COUNT, 0)); }
    int selection() const { return int(send(list_, LB_GETCURSEL, 0)); }
    int count() const { return int(send(list_, LB_GETCOUNT, 0)); }

    // Returns once the host has handled everything posted to it so far, and what that
    // posted in turn (the check list posts its notifications).
    void settle() const
    {
        for (int round = 0; round < 2; ++round) {
            LRESULT before = send(dialog_, CHECKLIST_GET_MARKS, 0);
            PostMessageA(dialog_, CHECKLIST_MARK, 0, 0);
            DWORD start = GetTickCount();
            while (send(dialog_, CHECKLIST_GET_MARKS, 0) == before &&
                   GetTickCount() - start < kWaitMs)
                Sleep(5);
        }
    }
    // The lines of the host's record that begin with kind ("toggle" for every
    // notification, "dblclk" for every double click the list box reported), in order.
    std::string events(const char* kind = "toggle") const
    {
        std::istringstream lines(runner_.record());
        std::string line, events;
        while (std::getline(lines, line)) {
            if (line.rfind(kind, 0) == 0)
                events += line + "\n";
        }
        return events;
    }
    std::string record() const { return runner_.record(); }

private:
    static LRESULT send(HWND window, UINT message, WPARAM wParam)
    {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(window, message, wParam, 0, SMTO_NORMAL, kWaitMs, &result))
            return -100;
        return LRESULT(result);
    }

    DialogRunner runner_;
    HWND dialog_ = NULL;
    HWND list_ = NULL;
    int itemHeight_ = 0;
};

TEST(CheckList, APressTogglesInTheCheckColumnAndOnlySelectsOnTheText)
{
    CheckListHost host(3);
    ASSERT_TRUE(host.ready());
    const int h = host.itemHeight();
    struct Case {
        int position;
        int x;
        const char* events;  // what the host is told of the press
        int state;           // the item's state afterwards
    } cases[] = {
        {1, h / 2, "toggle 1 0\n", CL_Unchecked},
        {1, h / 2, "toggle 1 1\n", CL_Checked},
        // An indeterminate item is unchecked by its first toggle.
        {2, 1, "toggle 2 0\n", CL_Unchecked},
        {2, h, "toggle 2 1\n", CL_Checked},
        {0, h + 1, "", CL_Unchecked},
        {0, h + 30, "", CL_Unchecked},
        {1, h + 30, "", CL_Checked},
    };
    std::string seen = host.events();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(Ui_Ok, Ui_ClickAt(host.list(), c.x, host.rowMiddle(c.position))) << "case " << i;
        host.settle();
        std::string now = host.events();
        EXPECT_EQ(c.events, now.substr(seen.size())) << "case " << i;
        seen = now;
        EXPECT_EQ(c.position, host.selection()) << "case " << i;
        EXPECT_EQ(c.state, host.state(c.position)) << "case " << i;
    }
    EXPECT_EQ(2, host.selCount());
}

TEST(CheckList, APressBelowTheLastItemTogglesNothing)
{
    CheckListHost host(3);
    ASSERT_TRUE(host.ready());
    RECT client;
    GetClientRect(host.list(), &client);
    ASSERT_GT(client.bottom, 3 * host.itemHeight() + 2) << "no room below the items";
    ASSERT_EQ(Ui_Ok, Ui_ClickAt(host.list(), host.itemHeight() / 2, 3 * host.itemHeight() + 2));
    host.settle();
    EXPECT_EQ("", host.events());
    EXPECT_EQ(-1, host.selection());
    for (int position = 0; position < 3; ++position)
        EXPECT_EQ(position % 3, host.state(position)) << "position " << position;
}

TEST(CheckList, SpaceTogglesTheCaretItemOnlyWhileOneIsSelected)
{
    CheckListHost host(3);
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(-1, host.selection());
    ASSERT_EQ(Ui_Ok, Ui_SendKey(host.list(), VK_SPACE));
    host.settle();
    EXPECT_EQ("", host.events()) << "toggled without a selection";

    ASSERT_EQ(Ui_Ok, Ui_ClickAt(host.list(), host.itemHeight() + 30, host.rowMiddle(2)));
    host.settle();
    ASSERT_EQ(2, host.selection());
    ASSERT_EQ(Ui_Ok, Ui_SendKey(host.list(), VK_SPACE));
    host.settle();
    ASSERT_EQ(Ui_Ok, Ui_SendKey(host.list(), VK_SPACE));
    host.settle();
    EXPECT_EQ("toggle 2 0\ntoggle 2 1\n", host.events());
    EXPECT_EQ(CL_Checked, host.state(2));
}

TEST(CheckList, ADoubleClickInTheCheckColumnTogglesTwice)
{
    CheckListHost host(3);
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(Ui_Ok, Ui_DoubleClickAt(host.list(), host.itemHeight() / 2, host.rowMiddle(2)));
    host.settle();
    EXPECT_EQ("toggle 2 0\ntoggle 2 1\n", host.events("toggle"));
    EXPECT_EQ("dblclk 2\n", host.events("dblclk"));
    EXPECT_EQ(CL_Checked, host.state(2));
    EXPECT_EQ(2, host.selection());
}

TEST(CheckList, RefusesThe501stItem)
{
    CheckListHost host(501);
    ASSERT_TRUE(host.ready());
    EXPECT_NE(std::string::npos, host.record().find("refused 500 -1\n")) << host.record();
    EXPECT_EQ(std::string::npos, host.record().find("refused 499")) << host.record();
    EXPECT_EQ(500, host.count());
    EXPECT_EQ(CL_Checked, host.state(499));  // 499 % 3
    EXPECT_EQ(CL_Unchecked, host.state(500));
    // Positions 0 to 499 whose i % 3 is 1 or 2.
    EXPECT_EQ(333, host.selCount());
}

}  // namespace

namespace {

std::string ScreenshotPath(const char* name)
{
    CreateDirectoryA("screenshots", NULL);
    CreateDirectoryA("screenshots\\dmlib", NULL);
    return std::string("screenshots\\dmlib\\") + name + ".png";
}

// The dialog as it shows on the screen, with the origin of its list's client area in
// the picture.
struct ListPicture {
    TestPicture picture;
    POINT client = {};
};

bool TakeListPicture(HWND dialog, HWND list, const char* name, ListPicture* out)
{
    std::string path = ScreenshotPath(name);
    if (!SaveDialogScreenshot(dialog, path))
        return false;
    RECT window;
    GetWindowRect(dialog, &window);
    POINT origin = {0, 0};
    ClientToScreen(list, &origin);
    out->client.x = origin.x - window.left;
    out->client.y = origin.y - window.top;
    return TestPng_Read(path, &out->picture);
}

// Pixels of the system colour within area (list client coordinates).
int CountColour(const ListPicture& shot, const RECT& area, int systemColour)
{
    COLORREF bgr = GetSysColor(systemColour);
    uint32_t wanted = 0xFF000000u | (uint32_t(GetRValue(bgr)) << 16) |
                      (uint32_t(GetGValue(bgr)) << 8) | GetBValue(bgr);
    int count = 0;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            LONG px = x + shot.client.x, py = y + shot.client.y;
            if (px >= 0 && py >= 0 && px < LONG(shot.picture.width) &&
                py < LONG(shot.picture.height) &&
                shot.picture.pixels[size_t(py) * shot.picture.width + size_t(px)] == wanted)
                ++count;
        }
    }
    return count;
}

}  // namespace

// Item 1, checked, is selected in both lists; the second list is disabled.
TEST(CheckList, ADisabledListDrawsInactiveBoxesAndGrayTextOnTheWindowColour)
{
    ListPicture enabled, disabled;
    RECT client = {};
    int h = 0;
    {
        CheckListHost host(3);
        ASSERT_TRUE(host.ready());
        ASSERT_EQ(Ui_Ok, Ui_ClickAt(host.list(), host.itemHeight() + 30, host.rowMiddle(1)));
        host.settle();
        ASSERT_EQ(1, host.selection());
        ASSERT_TRUE(TakeListPicture(host.dialog(), host.list(), "checklist_enabled", &enabled));
    }
    {
        CheckListHost host(3, true);
        ASSERT_TRUE(host.ready());
        ASSERT_EQ(1, host.selection());
        ASSERT_TRUE(TakeListPicture(host.dialog(), host.list(), "checklist_disabled", &disabled));
        GetClientRect(host.list(), &client);
        h = host.itemHeight();
    }
    const RECT rows = {0, 0, client.right, 3 * h};
    const RECT item0Text = {h, 0, h + 50, h};
    const RECT item1Box = {0, h, h, 2 * h};
    // Past the text and inside the focus rectangle: only the row's background.
    const RECT item1Background = {h + 60, h + 3, client.right - 3, 2 * h - 3};
    struct Probe {
        const char* what;
        RECT area;
        int colour;
        bool inEnabled;
        bool inDisabled;
    } probes[] = {
        {"highlight", rows, COLOR_HIGHLIGHT, true, false},
        {"item 0 text in the window text colour", item0Text, COLOR_WINDOWTEXT, true, false},
        {"item 0 text in gray", item0Text, COLOR_GRAYTEXT, false, true},
        {"item 1 check mark in the window text colour", item1Box, COLOR_WINDOWTEXT, true, false},
        {"item 1 box filled as inactive", item1Box, COLOR_BTNFACE, false, true},
        {"item 1 on the window colour", item1Background, COLOR_WINDOW, false, true},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(p.inEnabled, CountColour(enabled, p.area, p.colour) > 0) << "enabled: " << p.what;
        EXPECT_EQ(p.inDisabled, CountColour(disabled, p.area, p.colour) > 0)
            << "disabled: " << p.what;
    }
}

