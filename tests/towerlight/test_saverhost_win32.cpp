// The saver host run as its own process, as a person runs it: listing, rendering and
// playing the module that the build put beside it.
#include "test_process_win32.h"
#include "test_scratch_win32.h"
#include "testpng_win32.h"
#include "uidriver_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The initial exit code stands for a run that never started. It matches none of the codes the
// tests expect, so such a run fails their checks.
struct RunResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // standard output and error together
};

// Starts the saver host with its output on a pipe.
bool StartSaverHost(const std::string& arguments, ChildProcess* process)
{
    ChildProcess::Options options;
    options.captureOutput = true;
    // The arguments go onto the command line as they are, so callers must quote paths that may
    // contain spaces.
    return process->Start("saverhost.exe " + arguments, options);
}

// Waits for the end of the process and takes all it wrote.
RunResult Finish(ChildProcess& process)
{
    RunResult result;
    // The output is collected before the exit code is asked for: a child that fills its pipe stops
    // until somebody reads it, so waiting for its end first could hang.
    result.output = process.Output(30000);
    result.exitCode = process.ExitCode(0);
    return result;
}

// For runs that end by themselves. The window test keeps the process in its own hands instead,
// because it must act while the host is still running.
RunResult RunSaverHost(const std::string& arguments)
{
    ChildProcess process;
    if (!StartSaverHost(arguments, &process))
        return RunResult();
    return Finish(process);
}

bool Contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// Lit windows: red and green equal and bright, no blue.
int CountWindowPixels(const TestPicture& picture)
{
    int count = 0;
    for (uint32_t p : picture.pixels) {
        int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        // The comparison adds 1 or 0. 0xFFFF00 counts; 0x808080 does not, because it has blue in
        // it, and 0x404000 is just too dark at 64. A picture without pixels gives 0.
        count += red == green && red >= 65 && blue == 0;
    }
    return count;
}

// The strings are looked for as pieces of the output, so a line may be given by its beginning. The
// English entry alone spells out range, units and option.
struct Expected {
    LANGID language;
    const char* listLanguage;
    const char* lines[3];
    const char* title;
};

// What the listing says in each language of the module (labels in its code page).
const Expected kExpected[] = {
    {0x409,
     "language: 0409",
     {"1 slider \"Buildings:\" default 27 range 0..100 units \"\" option 0",
      "2 slider \"Bldg Height:\" default 34 range 5..95 units \"%\" option 2",
      "3 check box \"Flasher\" default 1"},
     "about:\r\nTowerlight\r\n"},
    {0x407,
     "language: 0407",
     {"1 slider \"Geb\xE4ude:\" default 27", "2 slider \"H\xF6he:\" default 34",
      "3 check box \"Blinken\" default 1"},
     "about:\r\nGerman: Towerlight\r\n"},
    {0x40C,
     "language: 040C",
     {"1 slider \"B\xE2timents:\" default 27", "2 slider \"Hauteur:\" default 34",
      "3 check box \"Clignotement\" default 1"},
     "about:\r\nFrench: Towerlight\r\n"},
    {0x411,
     "language: 0411",
     {"1 slider \"\xCB\xDE\xD9\xC3\xDE\xA8\xDD\xB8\xDE\" default 27",
      "2 slider \"\xCB\xDE\xD9\xC3\xDE\xA8\xDD\xB8\xDE\x82\xCC\x8D\x82\x82\xB3\" default 34",
      "3 check box \"Flasher\" default 1"},
     "about:\r\nTowerlight\r\n"},
    {0xC0A,
     "language: 0C0A",
     {"1 slider \"ES: Buildings:\" default 27", "2 slider \"ES: Bldg Height:\" default 34",
      "3 check box \"ES: Flasher\" default 1"},
     "about:\r\nSpanish: Towerlight\r\n"},
};

}  // namespace

TEST(SaverHost, ListsControlsAndAboutInTheUsersLanguage)
{
    LANGID user = GetUserDefaultUILanguage();
    // English is the fallback when the user's interface language is not one of the five. A single
    // run therefore checks one language, the one of the machine it runs on.
    const Expected* expected = &kExpected[0];
    for (const Expected& e : kExpected)
        if (e.language == user)
            expected = &e;

    RunResult r = RunSaverHost("Towerlight.dm --list");
    ASSERT_EQ(0u, r.exitCode) << r.output;
    EXPECT_TRUE(Contains(r.output, expected->listLanguage)) << r.output;
    // Only the English descriptor 4 ends the list, in every language.
    EXPECT_TRUE(Contains(r.output, "controls: 3\r\n")) << r.output;
    for (const char* line : expected->lines)
        EXPECT_TRUE(Contains(r.output, line)) << line << "\n" << r.output;
    EXPECT_TRUE(Contains(r.output, expected->title)) << r.output;
    // The percentage comes from the body of the about text, so more than its title was printed.
    EXPECT_TRUE(Contains(r.output, "95%")) << r.output;
    // Control words or font names in the output would mean that the RTF was printed raw or its
    // font table taken for text.
    EXPECT_FALSE(Contains(r.output, "\\par")) << r.output;
    EXPECT_FALSE(Contains(r.output, "Times New Roman")) << r.output;
}

TEST(SaverHost, RendersFramesIntoAPng)
{
    ScratchFolder folder;
    std::string png = folder / "skyline.png";
    // The path is quoted because the scratch folder's name may contain spaces.
    RunResult r = RunSaverHost("Towerlight.dm --render \"" + png +
                               "\" --frames 400 --size 200x150 --value 1=12 --value 2=80");
    ASSERT_EQ(0u, r.exitCode) << r.output;
    EXPECT_TRUE(Contains(r.output, "rendered 400 frames of 200x150")) << r.output;
    TestPicture picture;
    ASSERT_TRUE(TestPng_Read(png, &picture));
    EXPECT_EQ(200u, picture.width);
    EXPECT_EQ(150u, picture.height);
    EXPECT_GT(CountWindowPixels(picture), 20);

    // No buildings: stars only (and too few frames for a meteor, whose fireball is yellow).
    r = RunSaverHost("Towerlight.dm --render \"" + png +
                     "\" --frames 50 --size 200x150 --value 1=0");
    // The second run writes to the same file, so without this check a failed run could leave the
    // first picture to be examined in its place.
    ASSERT_EQ(0u, r.exitCode) << r.output;
    ASSERT_TRUE(TestPng_Read(png, &picture));
    EXPECT_EQ(0, CountWindowPixels(picture));
}

TEST(SaverHost, RefusesWhatItCannotRun)
{
    // Exit code 2 is for a command line that cannot be used, and 1 for a valid one whose module or
    // output file fails. version.dll is a real library, so it gets past loading and is turned down
    // for not being a display module.
    const struct {
        const char* arguments;
        DWORD exitCode;
        const char* says;
    } cases[] = {
        {"", 2, "usage:"},
        {"Towerlight.dm --play --fps 0", 2, "bad or repeated argument"},
        {"Towerlight.dm --render", 2, "bad or repeated argument"},
        {"NoSuchModule.dm --list", 1, "cannot load NoSuchModule.dm"},
        {"C:\\windows\\system32\\version.dll --list", 1, "is not a display module"},
        {"Towerlight.dm --render C:\\no\\such\\folder\\x.png --frames 1", 1, "cannot write"},
    };
    for (const auto& c : cases) {
        RunResult r = RunSaverHost(c.arguments);
        EXPECT_EQ(c.exitCode, r.exitCode) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(Contains(r.output, c.says)) << c.arguments << "\n" << r.output;
    }
}

TEST(SaverHost, PlaysInAWindowUntilClosed)
{
    ChildProcess process;
    ASSERT_TRUE(
        StartSaverHost("Towerlight.dm --play --size 320x240 --fps 30 --value 1=40", &process));
    // The process identifier ties the search to the host started here, so a window of another
    // running host is not taken for it.
    UiWindowQuery query = {"DuskmereSaverHost", "Towerlight.dm - saver host", process.id(), 0, 0};
    HWND window = Ui_FindTopWindow(&query, 15000);
    // Not a fatal check, so that the test goes on to terminate the process and collect its output
    // below.
    EXPECT_NE(nullptr, window);
    if (window) {
        RECT client;
        GetClientRect(window, &client);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height. The
        // requested size is that of the picture area, without the window's frame.
        EXPECT_EQ(320, client.right);
        EXPECT_EQ(240, client.bottom);
        // Wait until the skyline shows its first lit windows, then keep a picture of it.
        char path[MAX_PATH];
        GetFullPathNameA("saverhost-play.png", sizeof path, path, nullptr);
        TestPicture shot;
        // The empty picture counts 0, so at least one screenshot is taken. The pauses alone allow
        // ten seconds for 20 lit pixels to appear; each attempt overwrites the file, so the last
        // one remains for inspection.
        for (int attempt = 0; attempt < 100 && CountWindowPixels(shot) < 20; ++attempt) {
            Sleep(100);
            ASSERT_EQ(Ui_Ok, Ui_SaveScreenshot(window, path, 5000));
            ASSERT_TRUE(TestPng_Read(path, &shot));
        }
        EXPECT_GE(CountWindowPixels(shot), 20) << "no lit windows in " << path;
        // Posting returns at once, before the host has handled the message, so the wait that
        // follows is what shows that the window closed.
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(window, 10000));
    }
    // With no window there is nothing to send the close message to, and the host would go on
    // playing while Finish waits for it.
    if (!window)
        process.Terminate();
    RunResult r = Finish(process);
    // The exit code and the closing report mean something only when the host ended by itself, not
    // when it was terminated above.
    if (window) {
        EXPECT_EQ(0u, r.exitCode) << r.output;
        EXPECT_TRUE(Contains(r.output, "asked for 30 frames a second")) << r.output;
    }
}
