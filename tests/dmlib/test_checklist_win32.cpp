// The check list worked the way a person works it, with clicks and keys, in the package
// dialog's list box shown by the runner program in a process of its own.  Item i starts
// in state i % 3: unchecked, checked, indeterminate.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "dibcanvas_win32.h"
#include "dialog_runner_win32.h"
#include "dmlib_win32.h"
#include "testpng_win32.h"
#include "uidriver_win32.h"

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

TEST(CheckList, HoldsAtMost500Items)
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

    // The last item, scrolled into view, toggles under the press like the first.
    ASSERT_EQ(Ui_Ok, Ui_ClickAt(host.list(), host.itemHeight() + 30, host.rowMiddle(0)));
    ASSERT_EQ(Ui_Ok, Ui_SendKey(host.list(), VK_END));
    host.settle();
    ASSERT_EQ(499, host.selection());
    DWORD_PTR top = 0;
    ASSERT_TRUE(SendMessageTimeoutA(host.list(), LB_GETTOPINDEX, 0, 0, SMTO_NORMAL, kWaitMs, &top));
    ASSERT_GT(int(top), 0);
    ASSERT_EQ(Ui_Ok, Ui_ClickAt(host.list(), 2, host.rowMiddle(499 - int(top))));
    host.settle();
    EXPECT_EQ("toggle 499 0\n", host.events());
    EXPECT_EQ(CL_Unchecked, host.state(499));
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

// The control's own parts, called directly on windows of the test's thread.
namespace {

const int kStripId = 32759;  // the system's strip of check boxes

struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Pixels of a bitmap, or of a part of it from left, top.
BitmapPixels ReadBitmap(HBITMAP bitmap, int left = 0, int top = 0, int width = 0, int height = 0)
{
    BitmapPixels out;
    BITMAP info = {};
    if (!GetObjectA(bitmap, sizeof info, &info))
        return out;
    out.width = width ? width : info.bmWidth;
    out.height = height ? height : info.bmHeight;
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(GetPixel(dc, left + x, top + y));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// A hidden top-level window with an owner-drawn list box in it.
class PlainList {
public:
    PlainList()
    {
        parent_ =
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
        list_ = CreateWindowExA(0, "LISTBOX", "",
                                WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0,
                                200, 150, parent_, (HMENU)301, NULL, NULL);
    }
    ~PlainList()
    {
        if (parent_)
            DestroyWindow(parent_);
    }
    HWND parent() const { return parent_; }
    HWND list() const { return list_; }
    // Destroys the windows now, as their owner would.
    void destroy()
    {
        DestroyWindow(parent_);
        parent_ = list_ = NULL;
    }

private:
    HWND parent_ = NULL;
    HWND list_ = NULL;
};

// One item drawn by the check list's handler into a bitmap of its own, as the list box
// would ask for it.
class DrawnItem {
public:
    DrawnItem(HWND list, int position, UINT itemState, int width = 200, int height = 16)
        : canvas_(width, height)
    {
        DRAWITEMSTRUCT draw = {};
        draw.CtlType = ODT_LISTBOX;
        draw.CtlID = 301;
        draw.itemID = UINT(position);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = itemState;
        draw.hwndItem = list;
        draw.hDC = canvas_.Dc();
        draw.rcItem = {0, 0, width, height};
        answered_ = CheckList_OnDrawItem(GetParent(list), &draw);
    }
    BOOL answered() const { return answered_; }
    // Pixels of the system colour in columns left to right - 1.
    int count(int colour, int left, int right) const
    {
        COLORREF c = GetSysColor(colour);
        uint32_t wanted =
            (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        int n = 0;
        const uint32_t* bits = canvas_.Bits();
        for (int y = 0; y < canvas_.Height(); ++y) {
            for (int x = left; x < right && x < canvas_.Width(); ++x)
                n += (bits[y * canvas_.Width() + x] & 0xFFFFFF) == wanted;
        }
        return n;
    }

private:
    DibCanvas canvas_;
    BOOL answered_ = FALSE;
};

}  // namespace

TEST(CheckListImages, BoxesAreCellsOfTheSystemStrip)
{
    HBITMAP strip = LoadBitmapA(NULL, MAKEINTRESOURCEA(kStripId));
    ASSERT_TRUE(strip != NULL);
    BITMAP stripInfo = {};
    GetObjectA(strip, sizeof stripInfo, &stripInfo);
    const int cellWidth = stripInfo.bmWidth / 4, cellHeight = stripInfo.bmHeight / 3;
    const BitmapPixels unchecked = ReadBitmap(strip, 0, 0, cellWidth, cellHeight);
    const BitmapPixels checked = ReadBitmap(strip, cellWidth, 0, cellWidth, cellHeight);
    DeleteObject(strip);
    ASSERT_NE(unchecked.pixels, checked.pixels);

    struct Case {
        int which;
        const BitmapPixels* cell;
    } cases[] = {{2, &unchecked}, {1, &checked}, {0, &checked}, {3, &checked}, {-1, &checked}};
    for (const Case& c : cases) {
        HBITMAP box = GetOBMCheckBoxBitmap(c.which);
        ASSERT_TRUE(box != NULL) << "which " << c.which;
        BitmapPixels pixels = ReadBitmap(box);
        DeleteObject(box);
        EXPECT_EQ(cellWidth, pixels.width) << "which " << c.which;
        EXPECT_EQ(cellHeight, pixels.height) << "which " << c.which;
        EXPECT_TRUE(pixels.pixels == c.cell->pixels) << "which " << c.which;
    }
}

TEST(CheckListImages, GrayedCopyBlackensACheckerboard)
{
    HBITMAP source = GetOBMCheckBoxBitmap(1);
    ASSERT_TRUE(source != NULL);
    HBITMAP grayed = CreateGrayedBitmap(source);
    ASSERT_TRUE(grayed != NULL);
    const BitmapPixels from = ReadBitmap(source), to = ReadBitmap(grayed);
    DeleteObject(grayed);
    DeleteObject(source);
    ASSERT_EQ(from.width, to.width);
    ASSERT_EQ(from.height, to.height);
    int wrong = 0;
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            COLORREF expected = (x + y) % 2 ? RGB(0, 0, 0) : from.at(x, y);
            wrong += to.at(x, y) != expected;
        }
    }
    EXPECT_EQ(0, wrong);
    EXPECT_TRUE(CreateGrayedBitmap(NULL) == NULL);
}

// A list made a check list and destroyed, many times over in one process: each time its
// three images go with it and a second start is refused.
TEST(CheckListLifecycle, GivesBackWhatItTookEveryTime)
{
    for (int cycle = 0; cycle < 300; ++cycle) {
        PlainList window;
        ASSERT_TRUE(window.list() != NULL);
        ASSERT_TRUE(CheckList_Init(window.list())) << "cycle " << cycle;
        CheckListParams* params = GetCheckListParams(window.list());
        ASSERT_TRUE(params != NULL);
        EXPECT_FALSE(CheckList_Init(window.list())) << "cycle " << cycle;
        EXPECT_EQ(params, GetCheckListParams(window.list()));
        EXPECT_EQ(window.parent(), params->hwndParent);
        BITMAP box = {};
        GetObjectA(params->hbmChecked, sizeof box, &box);
        EXPECT_EQ(box.bmWidth, params->boxWidth);
        EXPECT_EQ(box.bmHeight, params->boxHeight);
        HBITMAP images[] = {params->hbmChecked, params->hbmUnchecked, params->hbmGrayed};
        for (HBITMAP image : images)
            ASSERT_EQ(DWORD(OBJ_BITMAP), GetObjectType(image)) << "cycle " << cycle;
        EXPECT_EQ(0, CheckList_AddItem(window.list(), "one", CL_Indeterminate));
        EXPECT_EQ(1, CheckList_GetSelCount(window.list()));

        window.destroy();
        for (HBITMAP image : images)
            ASSERT_EQ(0u, GetObjectType(image)) << "cycle " << cycle;
    }
}

// Items are measured one line of the list box's own device context high.
TEST(CheckListLifecycle, MeasuresListBoxesOnly)
{
    PlainList window;
    HDC dc = GetDC(window.list());
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(window.list(), dc);
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = 301;
    ASSERT_TRUE(CheckList_OnMeasureItem(window.parent(), &measure));
    EXPECT_EQ(UINT(metrics.tmHeight + 2 * metrics.tmExternalLeading), measure.itemHeight);
    EXPECT_EQ(200u, measure.itemWidth);

    MEASUREITEMSTRUCT menu = {};
    menu.CtlType = ODT_MENU;
    EXPECT_FALSE(CheckList_OnMeasureItem(window.parent(), &menu));
    EXPECT_EQ(0u, menu.itemHeight);
}

// A list box that is no check list keeps no states and takes no items through the check
// list, and its rows are still drawn, text only, even a text longer than the check list
// would keep.
TEST(CheckListLifecycle, APlainListBoxIsLeftAsItIs)
{
    PlainList window;
    EXPECT_TRUE(GetCheckListParams(window.list()) == NULL);
    EXPECT_GT(0, CheckList_AddItem(window.list(), "refused", CL_Checked));
    EXPECT_EQ(0, int(SendMessageA(window.list(), LB_GETCOUNT, 0, 0)));
    CheckList_SetSelState(window.list(), 0, CL_Checked);
    EXPECT_EQ(CL_Unchecked, CheckList_GetItemSelState(window.list(), 0));
    EXPECT_EQ(0, CheckList_GetSelCount(window.list()));

    SendMessageA(window.list(), LB_ADDSTRING, 0, (LPARAM) "Plain");
    const std::string longText = "Long " + std::string(3000, 'W');
    SendMessageA(window.list(), LB_ADDSTRING, 0, (LPARAM)longText.c_str());
    for (int position = 0; position < 2; ++position) {
        DrawnItem item(window.list(), position, 0);
        EXPECT_TRUE(item.answered()) << position;
        EXPECT_EQ(0, item.count(COLOR_WINDOWTEXT, 0, 16)) << position << ": a box";
        EXPECT_LT(0, item.count(COLOR_WINDOWTEXT, 16, 200)) << position << ": no text";
    }
}

TEST(CheckListLifecycle, DrawsTheStoredStateOfEachItem)
{
    PlainList window;
    ASSERT_TRUE(CheckList_Init(window.list()));
    ASSERT_EQ(0, CheckList_AddItem(window.list(), "Unchecked", CL_Unchecked));
    ASSERT_EQ(1, CheckList_AddItem(window.list(), "Checked", CL_Checked));
    ASSERT_EQ(2, CheckList_AddItem(window.list(), "Set later", CL_Unchecked));
    CheckList_SetSelState(window.list(), 2, CL_Checked);
    struct Case {
        int position;
        UINT itemState;
        bool checkMark;  // in the window text colour, in the check column
    } cases[] = {
        {0, 0, false},
        {1, 0, true},
        {2, 0, true},
        {1, ODS_DISABLED, false},
    };
    for (const Case& c : cases) {
        DrawnItem item(window.list(), c.position, c.itemState);
        EXPECT_EQ(c.checkMark, item.count(COLOR_WINDOWTEXT, 0, 16) > 0)
            << c.position << " state " << c.itemState;
    }
}

// An item keeps at most its first 1001 bytes, cut before a double-byte character that
// would not fit whole.  Runs again under code page 932.
TEST(CheckListText, KeepsWholeCharactersOfTheFirst1001BytesDbcs)
{
    const char* locale = getenv("LC_ALL");
    if (locale && strncmp(locale, "ja", 2) == 0) {
        ASSERT_EQ(932u, GetACP()) << "the platform did not take the locale's code page";
    }
    PlainList window;
    ASSERT_TRUE(CheckList_Init(window.list()));
    std::string hiragana;  // 0x82 0xA0 is one character in code page 932, two in 1252
    for (int i = 0; i < 750; ++i)
        hiragana += "\x82\xA0";
    struct Case {
        std::string text;
        int kept;
    } cases[] = {
        {std::string(1500, 'a'), 1001}, {std::string(1001, 'a'), 1001},
        {std::string(1000, 'a'), 1000}, {hiragana, GetACP() == 932 ? 1000 : 1001},
        {"a" + hiragana, 1001},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int position = CheckList_AddItem(window.list(), cases[i].text.c_str(), CL_Checked);
        ASSERT_EQ(int(i), position) << "case " << i;
        std::string kept(2000, '\0');
        int length = int(SendMessageA(window.list(), LB_GETTEXT, position, (LPARAM)&kept[0]));
        EXPECT_EQ(cases[i].kept, length) << "case " << i;
        EXPECT_EQ(cases[i].text.substr(0, cases[i].kept), kept.substr(0, length)) << "case " << i;
    }
}

// Items the list box holds past the 500 with states (added behind the check list's
// back) are never toggled, by Space or by a press, and nobody is told of them.
TEST(CheckListLifecycle, PositionsPast499AreNeverToggled)
{
    PlainList window;
    ASSERT_TRUE(CheckList_Init(window.list()));
    for (int i = 0; i < CL_MAX_ITEMS; ++i)
        ASSERT_EQ(i, CheckList_AddItem(window.list(), "item", CL_Unchecked));
    ASSERT_EQ(500, int(SendMessageA(window.list(), LB_ADDSTRING, 0, (LPARAM) "extra")));
    const int itemHeight = int(SendMessageA(window.list(), LB_GETITEMHEIGHT, 0, 0));

    for (int position : {499, 500}) {
        SendMessageA(window.list(), LB_SETCURSEL, position, 0);
        SendMessageA(window.list(), WM_KEYDOWN, VK_SPACE, 0);
        RECT item = {};
        SendMessageA(window.list(), LB_GETITEMRECT, position, (LPARAM)&item);
        SendMessageA(window.list(), WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(itemHeight / 2, (item.top + item.bottom) / 2));
        SendMessageA(window.list(), WM_LBUTTONUP, 0,
                     MAKELPARAM(itemHeight / 2, (item.top + item.bottom) / 2));
    }
    std::string told;
    MSG message;
    while (PeekMessageA(&message, window.parent(), CLN_SELCHANGE, CLN_SELCHANGE, PM_REMOVE))
        told += std::to_string(message.wParam) + " " + std::to_string(message.lParam) + "\n";
    // Space checks 499, the press unchecks it again; 500 never changes.
    EXPECT_EQ("499 1\n499 0\n", told);
    EXPECT_EQ(CL_Unchecked, CheckList_GetItemSelState(window.list(), 499));
    EXPECT_EQ(CL_Unchecked, CheckList_GetItemSelState(window.list(), 500));
    EXPECT_EQ(0, CheckList_GetSelCount(window.list()));
}
