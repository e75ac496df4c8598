// The resources in all five languages: the templates and strings read straight from
// the module for each language, and the dialogs created as the user meets them in the
// language the platform picks.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog_template_win32.h"
#include "uidriver_win32.h"
#include "uninstall_win32.h"
#include "window_thread_win32.h"

namespace {

// The expected dialogs and strings are written once, in English, and each language's version is
// derived from them by Translated, ExpectedText and ExpectedRect. One group of tests reads the
// templates and strings from the module by language id, so it covers all five languages in a
// single run. The LocalisedResources tests create real windows and load strings the ordinary way,
// so they cover just the language that LC_ALL selects. The tables are therefore shared by both
// groups, and a change to an entry affects both. kChild is kept out of the table entries and ORed
// in where control styles are compared.
const DWORD kChild = WS_CHILD | WS_VISIBLE;
// Shared by three of the four dialogs. The package dialog spells out its own style because it has
// WS_VISIBLE and no WS_SYSMENU.
const DWORD kOptionStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_SETFONT;
// The id -1 as a template's 16 bits hold it, given to controls no code needs to address. Several
// controls in one dialog share it, so it cannot be used to look up a window; such controls are
// checked by position in the template test and skipped in the live one.
const int kNone = 65535;

// In dialog units, as templates store them, with a width and height rather than the right and
// bottom edges of a Win32 RECT.
struct Rect {
    int x, y, cx, cy;
};

// One expected control. Its place in Dialog::controls counts as much as its id, because templates
// are compared item by item.
struct Control {
    int id;
    // Compared exactly with the template's spelling, but without regard to case with the class of
    // a live window.
    const char* className;
    const char* text;  // English; other languages put their marker in front
    DWORD style;       // besides WS_CHILD and WS_VISIBLE
    Rect rect;
    // Set for the texts of 302, 303, 305 and 306 in the package dialog, which stay in English
    // without a marker in every language.
    bool sameInEveryLanguage;
};

struct Dialog {
    int id;
    DWORD style;
    Rect rect;
    const char* title;
    // In the order of the template, with an entry for every control, including those that have no
    // id of their own.
    std::vector<Control> controls;
};

// A control added here must go in at its template position. In the package dialog, adding one
// ahead of the moving controls also shifts the positions listed in kPackageGeometryIndex.
const std::vector<Dialog> kDialogs = {
    {IDD_INTRO,
     kOptionStyle,
     {0, 0, 231, 114},
     "Add or Remove Duskmere Components",
     {
         {kNone, "STATIC", "Select an option:", SS_LEFT | WS_GROUP, {14, 16, 203, 11}, false},
         {101,
          "BUTTON",
          "&Add Components",
          BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
          {18, 37, 195, 10},
          false},
         {102,
          "BUTTON",
          "&Remove Selected Components",
          BS_AUTORADIOBUTTON,
          {18, 50, 195, 10},
          false},
         {103,
          "BUTTON",
          "Completely &Uninstall Duskmere",
          BS_AUTORADIOBUTTON,
          {18, 64, 196, 10},
          false},
         {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, {57, 87, 50, 14}, false},
         {IDCANCEL,
          "BUTTON",
          "Cancel",
          BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
          {123, 87, 50, 14},
          false},
     }},
    {IDD_GETSETUP,
     kOptionStyle,
     {0, 0, 210, 121},
     "Insert Setup Disk(s)",
     {
         {kNone,
          "STATIC",
          "Please insert your original setup CD-ROM or disks.",
          SS_LEFT | WS_GROUP,
          {14, 18, 182, 20},
          false},
         {kNone, "BUTTON", "", BS_GROUPBOX, {12, 43, 185, 37}, false},
         {201,
          "EDIT",
          "",
          ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP,
          {20, 56, 112, 14},
          false},
         {202,
          "BUTTON",
          "Browse...",
          BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
          {142, 56, 50, 14},
          false},
         {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, {47, 100, 50, 14}, false},
         {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {113, 100, 50, 14}, false},
     }},
    {IDD_PKGDLG,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_SETFONT,
     {0, 0, 271, 171},
     "Select Items to Uninstall",
     {
         {kNone,
          "STATIC",
          "Checked items will be removed",
          SS_LEFT | WS_GROUP,
          {8, 9, 139, 8},
          false},
         {kNone, "STATIC", "Items:", SS_LEFT | WS_GROUP, {9, 22, 135, 8}, false},
         {301,
          "LISTBOX",
          "",
          LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
          {9, 34, 135, 84},
          false},
         {kNone, "BUTTON", "Description", BS_GROUPBOX, {154, 30, 107, 88}, false},
         {302, "STATIC", "A description of the item", SS_LEFT | WS_GROUP, {160, 42, 97, 32}, true},
         {303,
          "STATIC",
          "1 of 1 components will be removed",
          SS_LEFT | WS_GROUP,
          {159, 77, 98, 16},
          true},
         {304, "BUTTON", "&Details...", BS_PUSHBUTTON | WS_TABSTOP, {215, 100, 43, 14}, false},
         {kNone, "STATIC", "Total space used:", SS_LEFT | WS_GROUP, {12, 122, 82, 8}, false},
         {kNone, "STATIC", "Space available on disk:", SS_LEFT | WS_GROUP, {12, 130, 82, 8}, false},
         {305, "STATIC", "63.8MB", SS_RIGHT | WS_GROUP, {100, 121, 46, 8}, true},
         {306, "STATIC", "962.0MB", SS_RIGHT | WS_GROUP, {102, 131, 44, 8}, true},
         {307, "BUTTON", "&Reset", BS_PUSHBUTTON | WS_TABSTOP, {216, 125, 43, 14}, false},
         {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, {90, 151, 43, 14}, false},
         {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {149, 151, 43, 14}, false},
     }},
    {IDD_PROGRESS,
     kOptionStyle,
     {22, 17, 292, 80},
     "Uninstall Progress",
     {
         {1001, "STATIC", "", SS_LEFT | WS_GROUP, {8, 7, 275, 8}, false},
         {1002, "STATIC", "", SS_LEFT | WS_GROUP, {8, 19, 275, 8}, false},
         {1003, "MSCTLS_PROGRESS32", "", WS_BORDER, {11, 36, 270, 14}, false},
         {IDCANCEL,
          "BUTTON",
          "Cancel",
          BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
          {119, 59, 53, 14},
          false},
     }},
};

// One translation, with the few places where its layout departs from the English one.
struct Language {
    const char* name;    // also the folder of its screenshots
    // Matched against the first five characters of LC_ALL. English leaves it empty and is chosen
    // only when nothing else matches.
    const char* locale;  // the Unix locale that selects it
    // The full id, sublanguage included, is used to read a resource directly; the check on the
    // running user's language compares only its primary part.
    WORD id;
    // Put in front of every translated text that is not empty, so a text that came from the wrong
    // language shows up in the comparison.
    const char* marker;
    // Dialog 300's controls 302, 303, the two space labels, 305 and 306.
    Rect packageGeometry[6];
};

// clang-format off
const Language kLanguages[] = {
    /* 0 */ {"en", "", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "", {{160, 42, 97, 32}, {159, 77, 98, 16}, {12, 122, 82, 8}, {12, 130, 82, 8}, {100, 121, 46, 8}, {102, 131, 44, 8}}},
    /* 1 */ {"de", "de_DE", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "DE: ", {{160, 42, 97, 34}, {159, 80, 98, 15}, {12, 122, 89, 8}, {12, 130, 102, 8}, {109, 121, 37, 8}, {107, 131, 39, 8}}},
    /* 2 */ {"fr", "fr_FR", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), "FR: ", {{160, 42, 97, 31}, {159, 79, 98, 16}, {12, 122, 89, 8}, {12, 130, 88, 8}, {106, 121, 40, 8}, {108, 131, 38, 8}}},
    /* 3 */ {"ja", "ja_JP", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "JP: ", {{160, 42, 97, 34}, {159, 81, 98, 17}, {10, 122, 89, 8}, {10, 130, 104, 8}, {113, 121, 37, 8}, {116, 131, 35, 8}}},
    /* 4 */ {"es", "es_ES", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), "ES: ", {{160, 42, 97, 31}, {159, 79, 98, 16}, {12, 122, 89, 8}, {12, 130, 88, 8}, {106, 121, 40, 8}, {108, 131, 38, 8}}},
};
// clang-format on

// Positions of dialog 300's controls that move with the language.
const int kPackageGeometryIndex[] = {4, 5, 7, 8, 9, 10};

// The text is compared as stored, so its %d and %s stay unformatted.
struct StringCase {
    int id;
    const char* text;
};

// Ids 3, 4 and 207 are listed so that they are checked to read as empty in each language, without
// a marker.
const StringCase kStrings[] = {
    {1, "Couldn't load string %d.  Memory is extremely low."},
    {2, "Couldn't get enough memory to build a list of items to uninstall."},
    {3, ""},
    {4, ""},
    {5, "Couldn't load information about package %s from the uninstall data file."},
    {6,
     "Couldn't load information about file %d in package %s from the uninstall data "
     "file.  UNINSTALL.INF may be corrupt. Please reinstall to get a valid version of "
     "UNINSTALL.INF."},
    {7, "Couldn't get enough memory to build the list of system files to delete on restart."},
    {8,
     "Couldn't load information about system edit %d in package %s from the uninstall "
     "data file."},
    {9,
     "Couldn't load information about folder %d in package %s from the uninstall data "
     "file."},
    {10,
     "Uninstall cannot proceed while the display properties sheet is open.  Please close "
     "the display properties sheet."},
    {11, "You have not selected anything to uninstall."},
    {12,
     "No uninstall information file was found.  Uninstall cannot proceed without this "
     "file.  Please reinstall to get a valid version of UNINSTALL.INF."},
    {200, "%d of %d items will be removed"},
    {201, "%u.%u MB"},
    {202, "Confirm Complete Uninstall"},
    {203, "Are you sure you want to do a complete uninstall of Duskmere?"},
    {204, "Uninstall"},
    {205, "Uninstall is finished!  Select OK to return to Windows."},
    {206,
     "Uninstall is finished.  In order to delete system components that are part of "
     "this product, Windows must be restarted.  Would you like to restart Windows now?"},
    {207, ""},
    {208,
     "Are you sure you want to cancel?  The program will not be completely uninstalled "
     "and may not run correctly."},
    {209, "Loading information about installed packages..."},
    {210, "Loading information about previous packages..."},
    {211, "Removing files (this may take a while) ..."},
};

std::string Translated(const Language& language, const char* english)
{
    // "Cancel" becomes "DE: Cancel" in German and stays "Cancel" in English, whose marker is
    // empty. An empty text stays empty instead of turning into a bare marker. The marker goes in
    // front of any ampersand too, as in "DE: &Reset".
    return english[0] ? language.marker + std::string(english) : std::string();
}

std::string ExpectedText(const Language& language, const Control& control)
{
    // The German expectation for control 304 is "DE: &Details...", while 305 is still plain
    // "63.8MB".
    return control.sameInEveryLanguage ? control.text : Translated(language, control.text);
}

Rect ExpectedRect(const Language& language, const Dialog& dialog, size_t index)
{
    if (dialog.id == IDD_PKGDLG) {
        for (int i = 0; i < 6; ++i) {
            // Here i is the slot in packageGeometry and index the position in the dialog. For
            // German, position 8 is found at slot 3 and gives {12, 130, 102, 8}, 20 units wider
            // than the English label's 82.
            if (kPackageGeometryIndex[i] == (int)index) {
                return language.packageGeometry[i];
            }
        }
    }
    // Reached for the other three dialogs, and for the package dialog's controls that stay put in
    // every language.
    return dialog.controls[index].rect;
}

// Each side is checked with EXPECT, so one run reports every side that differs. The label is
// needed because a failure is reported at a line in this helper, which does not tell which dialog
// or control was being compared.
void ExpectRect(const Rect& expected, int x, int y, int cx, int cy, const std::string& where)
{
    EXPECT_EQ(expected.x, x) << where;
    EXPECT_EQ(expected.y, y) << where;
    EXPECT_EQ(expected.cx, cx) << where;
    EXPECT_EQ(expected.cy, cy) << where;
}

TEST(Resources, EveryLanguageCarriesTheFourDialogTemplates)
{
    HMODULE module = GetModuleHandleA(NULL);
    for (const Language& language : kLanguages) {
        for (const Dialog& dialog : kDialogs) {
            std::string where = std::string(language.name) + " dialog " + std::to_string(dialog.id);
            // Asks for this exact language id, so the result does not depend on the locale the
            // test runs under.
            DialogTemplate found = ReadDialogTemplate(module, dialog.id, language.id);
            ASSERT_TRUE(found.found) << where;
            EXPECT_EQ(dialog.style, found.style) << where;
            ExpectRect(dialog.rect, found.x, found.y, found.cx, found.cy, where);
            EXPECT_EQ(Translated(language, dialog.title), found.title) << where;
            EXPECT_EQ(8, found.pointSize) << where;
            EXPECT_EQ("MS Sans Serif", found.font) << where;
            // Has to stop the test on a mismatch: the loop below runs over the items found and
            // uses the same index into the expected controls, so a longer template would read past
            // their end.
            ASSERT_EQ(dialog.controls.size(), found.items.size()) << where;
            for (size_t i = 0; i < found.items.size(); ++i) {
                const Control& control = dialog.controls[i];
                const TemplateItem& item = found.items[i];
                // Labelled by position rather than id, since the controls with kNone could not be
                // told apart by id.
                std::string at = where + " control " + std::to_string(i);
                EXPECT_EQ(control.id, item.id) << at;
                EXPECT_EQ(control.className, item.className) << at;
                // The whole style must match here, border and scroll bar bits included. The live
                // test checks less.
                EXPECT_EQ(kChild | control.style, item.style) << at;
                EXPECT_EQ(ExpectedText(language, control), item.text) << at;
                ExpectRect(ExpectedRect(language, dialog, i), item.x, item.y, item.cx, item.cy, at);
            }
        }
    }
}

TEST(Resources, EveryLanguageCarriesTheStringTable)
{
    HMODULE module = GetModuleHandleA(NULL);
    for (const Language& language : kLanguages) {
        for (const StringCase& s : kStrings) {
            // A mismatch does not stop the loops, so one run lists every wrong string in all five
            // languages.
            EXPECT_EQ(Translated(language, s.text), ReadResourceString(module, s.id, language.id))
                << language.name << " string " << s.id;
        }
    }
}

TEST(Resources, CarryAnEnglishVersionResource)
{
    char path[MAX_PATH];
    // The path of the test program itself: the version resource examined is the one linked into
    // this executable, even though it names uninstall.exe.
    GetModuleFileNameA(NULL, path, sizeof path);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    // A size of zero means there is no version resource to read, and the calls below need a filled
    // buffer.
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    char* value = NULL;
    UINT length = 0;
    // The key names the US English block (0409) with code page 1252 (04E4 in hexadecimal). The
    // pointer returned leads into info, so info has to outlive its use.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904E4\\OriginalFilename",
                               (void**)&value, &length));
    EXPECT_STREQ("uninstall.exe", value);
}

// The language this run's locale selects; English when no translation is asked for.
const Language& ExpectedUserLanguage()
{
    const char* locale = getenv("LC_ALL");
    for (const Language& language : kLanguages) {
        // Five characters cover language and country, so "de_DE.UTF-8" selects German, while a
        // bare "de" matches nothing and falls through to English. An unset LC_ALL is a null
        // pointer and must be tested before strncmp.
        if (locale && language.locale[0] && strncmp(locale, language.locale, 5) == 0) {
            return language;
        }
    }
    // Relies on English being the first entry of kLanguages. The reference stays valid because the
    // table lives as long as the program.
    return kLanguages[0];
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // TRUE for WM_INITDIALOG lets the dialog manager set the initial focus, and FALSE for the rest
    // leaves them to its default handling. Nothing here changes a text or style, so the test sees
    // the dialog as its template built it.
    return message == WM_INITDIALOG;
}

std::string ScreenshotPath(const Language& language, int dialogId)
{
    std::string folder = "screenshots";
    CreateDirectoryA(folder.c_str(), NULL);
    folder += "\\uninstall";
    CreateDirectoryA(folder.c_str(), NULL);
    folder += std::string("\\") + language.name;
    CreateDirectoryA(folder.c_str(), NULL);
    return folder + "\\dialog_" + std::to_string(dialogId) + ".png";
}

// The language is settled when the fixture is constructed, before SetUp compares it with what the
// system reports. A failed ASSERT in SetUp keeps the test body from running.
class LocalisedResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        Uninstall_InitProgramState(GetModuleHandleA(NULL));
        // Without the generated locale Wine silently falls back to English, which
        // would let every check below pass for the wrong reason.
        ASSERT_EQ(PRIMARYLANGID(language.id), PRIMARYLANGID(GetUserDefaultUILanguage()))
            << "LC_ALL=" << (getenv("LC_ALL") ? getenv("LC_ALL") : "");
    }
    const Language& language = ExpectedUserLanguage();
};

TEST_F(LocalisedResources, DialogsShowTheUserLanguage)
{
    // Registers the progress bar's window class; without it the progress dialog could not be
    // created, as its template contains such a control.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    for (const Dialog& expected : kDialogs) {
        std::string where = std::string(language.name) + " dialog " + std::to_string(expected.id);
        HWND dialog = NULL;
        // The dialog belongs to this other thread, and the test thread reads it from outside. The
        // assertion on dialog just below relies on the lambda having run by the time the
        // constructor returns. Being declared inside the loop, each owner ends before the next
        // dialog is created.
        WindowThread owner([&] {
            dialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(expected.id), NULL,
                                        PlainDialogProc, 0);
            // Three of the four templates lack WS_VISIBLE and would otherwise stay hidden.
            ShowWindow(dialog, SW_SHOW);
        });
        ASSERT_TRUE(dialog != NULL) << where;
        char text[1000];
        ASSERT_GE(Ui_GetText(dialog, text, sizeof text, 2000), 0) << where;
        EXPECT_EQ(Translated(language, expected.title), text) << where;

        for (const Control& control : expected.controls) {
            // The lookup below goes by id, which these controls share; their texts and places are
            // covered by the template test.
            if (control.id == kNone) {
                continue;
            }
            std::string at = where + " control " + std::to_string(control.id);
            HWND window = Ui_FindControl(dialog, control.id, 1000);
            ASSERT_TRUE(window != NULL) << at;
            char className[64];
            Ui_GetClassName(window, className, sizeof className);
            // The system reports the name as the class was registered, for example "Button" where
            // the template says "BUTTON".
            EXPECT_EQ(0, lstrcmpiA(control.className, className)) << at << ": " << className;
            // Once created, a control manages its border (drawn as an edge) and its
            // scroll bar (shown only when needed) itself; the template test above checks
            // those bits as written.
            DWORD wanted = (kChild | control.style) & ~(WS_BORDER | WS_VSCROLL);
            // Only the bits asked for must be set; further bits that a control has gained are
            // accepted.
            EXPECT_EQ(wanted, (DWORD)Ui_GetStyle(window) & wanted) << at;
            // Zero is a valid length here, since controls such as the edit field 201 have no text.
            ASSERT_GE(Ui_GetText(window, text, sizeof text, 2000), 0) << at;
            EXPECT_EQ(ExpectedText(language, control), text) << at;
        }
        EXPECT_EQ(Ui_Ok,
                  Ui_SaveScreenshot(dialog, ScreenshotPath(language, expected.id).c_str(), 5000))
            << where;
    }
}

TEST_F(LocalisedResources, StringsFollowTheUserLanguage)
{
    for (const StringCase& s : kStrings) {
        char text[1000];
        // The buffer starts uninitialised, so the comparison for the empty strings holds only if
        // AppLoadString writes a terminator for them as well.
        AppLoadString(s.id, text, sizeof text);
        EXPECT_EQ(Translated(language, s.text), text) << language.name << " string " << s.id;
    }
    if (PRIMARYLANGID(language.id) == LANG_JAPANESE) {
        // The texts are read through the ANSI functions, which convert to the active code page, so
        // a Japanese run needs 932, the Japanese one.
        EXPECT_EQ(932u, GetACP());
    }
}

}  // namespace
