// Detection of the suite's display page and the flip to it, with the page's side
// played by windows of a test thread: a visible sheet, a hidden dialog and a window of
// another class, each counting the property-sheet messages it receives.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <string>

#include "dmlib_win32.h"
#include "record_file_win32.h"
#include "window_thread_win32.h"

namespace {

struct Seen {
    LONG volatile currentPageAsked;
    LONG volatile pageSwitches;
    LPARAM volatile switchedTo;
};

// The page window the sheet reports as current, kept in the window's user data.
LRESULT Record(HWND window, UINT message, LPARAM lParam)
{
    Seen* seen = (Seen*)GetPropA(window, "seen");
    if (!seen) {
        return 0;
    }
    if (message == PSM_GETCURRENTPAGEHWND) {
        InterlockedIncrement(&seen->currentPageAsked);
        return GetWindowLongPtrA(window, GWLP_USERDATA);
    }
    if (message == PSM_SETCURSEL) {
        InterlockedIncrement(&seen->pageSwitches);
        seen->switchedTo = lParam;
    }
    return 0;
}

INT_PTR CALLBACK SheetProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == PSM_GETCURRENTPAGEHWND || message == PSM_SETCURSEL) {
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, Record(dialog, message, lParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

LRESULT CALLBACK OtherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PSM_GETCURRENTPAGEHWND || message == PSM_SETCURSEL) {
        return Record(window, message, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateSheetLikeDialog(bool visible, Seen* seen, HWND currentPage)
{
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } empty = {{WS_POPUP | WS_CAPTION, 0, 0, 0, 0, 100, 60}, 0, 0, 0};
    HWND dialog = CreateDialogIndirectParamA(NULL, &empty.header, NULL, SheetProc, 0);
    SetPropA(dialog, "seen", seen);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, (LONG_PTR)currentPage);
    if (visible) {
        ShowWindow(dialog, SW_SHOWNA);
    }
    return dialog;
}

HWND CreateOtherWindow(Seen* seen)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OtherProc;
    windowClass.lpszClassName = "Flipper test other";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "other", WS_POPUP | WS_VISIBLE, 0,
                                  0, 50, 50, NULL, NULL, NULL, NULL);
    SetPropA(window, "seen", seen);
    return window;
}

TEST(Flipper, TheFlipperWindowMarksThePageLoaded)
{
    EXPECT_FALSE(IsDuskmerePageLoaded());
    HWND flipper = NULL;
    {
        WindowThread page([&] { flipper = CreateFlipperWindow(GetModuleHandleA(NULL)); });
        ASSERT_TRUE(flipper != NULL);
        EXPECT_TRUE(IsDuskmerePageLoaded());
        EXPECT_EQ(flipper, FindWindowA("Duskmere Flipper", NULL));
        EXPECT_EQ((LONG)WS_POPUP, GetWindowLongA(flipper, GWL_STYLE) & ~WS_CLIPSIBLINGS);
        EXPECT_FALSE(IsWindowVisible(flipper));
        char title[16] = "x";
        GetWindowTextA(flipper, title, sizeof title);
        EXPECT_STREQ("", title);
    }
    // The window goes with the page's thread.
    EXPECT_FALSE(IsDuskmerePageLoaded());
}

TEST(Flipper, FlipBringsTheVisibleSheetToThePage)
{
    HPROPSHEETPAGE const duskmerePage = (HPROPSHEETPAGE)0x5150;
    struct Case {
        const char* what;
        bool pageRecorded;
        bool sheetOnDuskmerePage;
        int expectedAsks;
        int expectedSwitches;
    } cases[] = {
        {"sheet on another page", true, false, 1, 1},
        {"sheet already on the page", true, true, 1, 0},
        {"page never recorded", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Seen sheet = {}, hidden = {}, other = {};
        HWND pageWindow = NULL;
        WindowThread page([&] {
            CreateFlipperWindow(GetModuleHandleA(NULL));
            pageWindow =
                CreateWindowExA(0, "STATIC", "page", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
            HWND otherPage = CreateWindowExA(0, "STATIC", "other page", WS_POPUP, 0, 0, 1, 1, NULL,
                                             NULL, NULL, NULL);
            CreateSheetLikeDialog(true, &sheet, c.sheetOnDuskmerePage ? pageWindow : otherPage);
            CreateSheetLikeDialog(false, &hidden, otherPage);
            CreateOtherWindow(&other);
        });
        SetDuskmerePage(c.pageRecorded ? duskmerePage : NULL);
        SetDuskmereHwnd(pageWindow);

        EXPECT_TRUE(FlipToDuskmerePage()) << c.what;
        // The flip is posted, and it posts the page switch in turn.
        page.waitTurns(2);
        EXPECT_EQ(c.expectedAsks, sheet.currentPageAsked) << c.what;
        EXPECT_EQ(c.expectedSwitches, sheet.pageSwitches) << c.what;
        if (c.expectedSwitches) {
            EXPECT_EQ((LPARAM)duskmerePage, sheet.switchedTo) << c.what;
        }
        EXPECT_EQ(0, hidden.currentPageAsked + hidden.pageSwitches) << c.what;
        EXPECT_EQ(0, other.currentPageAsked + other.pageSwitches) << c.what;
    }
    SetDuskmerePage(NULL);
    SetDuskmereHwnd(NULL);
}

// Where the flip request starts the display properties applet from.
std::string AppletPath()
{
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, sizeof folder);
    return std::string(folder) + "\\rundll32.exe";
}

// Polls until the condition holds, for at most 10 s.
template<typename Condition>
bool Eventually(Condition condition)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
        if (condition()) {
            return true;
        }
    }
    return condition();
}

TEST(Flipper, FlipFailsWhenTheAppletCannotStart)
{
    // This prefix keeps rundll32 only in the system folder, so nothing can be started
    // from the Windows folder.
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(AppletPath().c_str()));
    ASSERT_FALSE(IsDuskmerePageLoaded());
    EXPECT_FALSE(FlipToDuskmerePage());
    EXPECT_FALSE(IsDuskmerePageLoaded());
}

// The stand-in applet is placed where the real one would be, and removed again once
// it has ended.
class PlacedApplet {
public:
    PlacedApplet()
    {
        placed_ = CopyFileA((ProgramFolder() + "\\fake_display_applet.exe").c_str(),
                            AppletPath().c_str(), TRUE) != 0;
    }
    ~PlacedApplet()
    {
        if (placed_) {
            Eventually([] { return DeleteFileA(AppletPath().c_str()) != 0; });
        }
    }
    bool placed() const { return placed_; }

private:
    bool placed_ = false;
};

TEST(Flipper, FlipOpensTheSheetAndSwitchesOnceThePageIsThere)
{
    ASSERT_FALSE(IsDuskmerePageLoaded());
    PlacedApplet applet;
    ASSERT_TRUE(applet.placed());
    RecordFile record;
    SetEnvironmentVariableA("DM_APPLET_RECORD", record.path().c_str());
    BOOL flipped = FlipToDuskmerePage();
    SetEnvironmentVariableA("DM_APPLET_RECORD", NULL);

    EXPECT_TRUE(flipped);
    std::string expected =
        "\"" + AppletPath() + "\" shell32.dll,Control_RunDLL desk.cpl\nswitched to the page\n";
    EXPECT_TRUE(Eventually([&] { return record.text() == expected; })) << record.text();
    // The applet ends after the switch, and the page with it.
    EXPECT_TRUE(Eventually([] { return !IsDuskmerePageLoaded(); }));
}

}  // namespace
