// The screen saver as Windows runs it: Duskmere.scr started as its own process from a
// folder of its own with its modules beside it, its windows driven by the UI driver, its
// settings read back from the registry and through a module that records what it got.
#include "saver_resource.h"
#include "skyline_pixels_win32.h"
#include "test_process_win32.h"
#include "test_scratch_win32.h"
#include "testpng_win32.h"
#include "uidriver_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kSaverKey[] = "Software\\Duskmere\\Saver";
const char kSuiteKey[] = "Software\\Duskmere";
const char kSuiteUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Duskmere";
const char kSaverClass[] = "WindowsScreenSaverClass";
const char kOldText[] = "Old module says hello";

std::string BinFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool Contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

template<typename Condition>
bool Eventually(Condition condition, DWORD timeoutMs = 10000)
{
    for (DWORD waited = 0;; waited += 50) {
        if (condition())
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep(50);
    }
}

// The language tag of the screenshots: the saver's texts follow the user's language.
std::string LanguageTag()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN ? "de" : "en";
}

std::string ScreenshotPath(const std::string& name)
{
    CreateDirectoryA((BinFolder() + "screenshots").c_str(), nullptr);
    CreateDirectoryA((BinFolder() + "screenshots\\saver").c_str(), nullptr);
    return BinFolder() + "screenshots\\saver\\" + name + "-" + LanguageTag() + ".png";
}

// Lit windows of the skyline in what the screen shows of the window, kept as a PNG and
// counted from the file, so that the picture people look at is the one checked.
int LitWindowPixels(HWND window, const std::string& path)
{
    TestPicture picture;
    if (Ui_SaveScreenArea(window, path.c_str()) != Ui_Ok || !TestPng_Read(path, &picture))
        return -1;
    return SkylineLitPixels(picture);
}

// A saver installed in a fresh folder: Duskmere.scr and whatever the test puts beside it.
class Installation {
public:
    Installation() { Add("Duskmere.scr"); }
    // A file of the build's bin folder, copied under the given name (default: its own).
    void Add(const std::string& fromBin, std::string as = "")
    {
        if (as.empty())
            as = fromBin.substr(fromBin.find_last_of('\\') + 1);
        EXPECT_TRUE(CopyFileA((BinFolder() + fromBin).c_str(), Path(as).c_str(), FALSE)) << fromBin;
    }
    void AddFolder(const std::string& name) { CreateDirectoryA(Path(name).c_str(), nullptr); }
    std::string Path(const std::string& name) const { return folder_ / name; }
    const std::string& Folder() const { return folder_.path(); }

private:
    ScratchFolder folder_;
};

// The saver as its own process; one still running at the end of a test is ended.
class SaverProcess {
public:
    SaverProcess(const Installation& installation, const std::string& arguments)
    {
        std::string scr = installation.Path("Duskmere.scr");
        ChildProcess::Options options;
        options.application = scr.c_str();
        options.folder = installation.Folder().c_str();
        process_.Start("\"" + scr + "\" " + arguments, options);
    }
    bool Started() const { return process_.started(); }
    DWORD Id() const { return process_.id(); }
    bool Running() const { return process_.Running(); }
    // The exit code, or ~0u when the process is still running after the timeout.
    DWORD WaitForExit(DWORD timeoutMs = 10000) const { return process_.ExitCode(timeoutMs); }
    HWND FindWindowOfClass(const char* className, DWORD timeoutMs = 15000) const
    {
        UiWindowQuery query = {className, nullptr, process_.id(), 0, 0};
        return Ui_FindTopWindow(&query, timeoutMs);
    }

private:
    ChildProcess process_;
};

// A test window on a thread of its own, as the display settings hold the preview: the
// saver draws into a child of it.
class PreviewParent {
public:
    PreviewParent()
    {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(ready_, 10000);
    }
    ~PreviewParent()
    {
        if (IsWindow(window_))
            PostMessageA(window_, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    HWND Window() const { return window_; }
    // Ends the window the way the display settings end it when their page closes.
    void Close() { PostMessageA(window_, WM_CLOSE, 0, 0); }
    std::string Handle() const { return std::to_string(reinterpret_cast<uintptr_t>(window_)); }
    HWND FindPreview(DWORD timeoutMs = 15000) const
    {
        HWND preview = nullptr;
        Eventually(
            [&] {
                return (preview = FindWindowExA(window_, nullptr, kSaverClass, nullptr)) != nullptr;
            },
            timeoutMs);
        return preview;
    }

private:
    static DWORD WINAPI Run(void* context)
    {
        auto* self = static_cast<PreviewParent*>(context);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = "DmsaverTestParent";
        RegisterClassA(&wc);
        RECT frame = {0, 0, 320, 240};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        self->window_ = CreateWindowA(wc.lpszClassName, "preview parent",
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                      nullptr, wc.hInstance, nullptr);
        SetEvent(self->ready_);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return 0;
    }
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_DESTROY)
            PostQuitMessage(0);
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
};

// A key that ends the saver: the saver may be gone before the key's release reaches it,
// which the driver reports as a failure to post.
void PressToEnd(HWND window, UINT key)
{
    int result = Ui_SendKey(window, key);
    EXPECT_TRUE(result == Ui_Ok || !IsWindow(window)) << "key " << key << ": " << result;
}

std::string WindowText(HWND window)
{
    char text[512];
    return Ui_GetText(window, text, sizeof text, 2000) >= 0 ? text : "<no text>";
}

// Every test starts from a user who never set the saver up, and leaves none behind.
// Nor a suite recorded as installed: a test that wants one lays it out.
class SaverTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        SHDeleteKeyA(HKEY_CURRENT_USER, kSaverKey);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kSuiteKey);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kSuiteUninstallKey);
    }

    static void SetString(const char* subKey, const char* name, const std::string& value)
    {
        ASSERT_EQ(ERROR_SUCCESS,
                  SHSetValueA(HKEY_CURRENT_USER, subKey, name, REG_SZ, value.c_str(),
                              static_cast<DWORD>(value.size() + 1)));
    }
    static void SetDword(const char* subKey, const char* name, DWORD value)
    {
        ASSERT_EQ(ERROR_SUCCESS,
                  SHSetValueA(HKEY_CURRENT_USER, subKey, name, REG_DWORD, &value, sizeof value));
    }
    static bool GetDword(const char* subKey, const char* name, DWORD* value)
    {
        DWORD type = 0, size = sizeof *value;
        return SHGetValueA(HKEY_CURRENT_USER, subKey, name, &type, value, &size) == ERROR_SUCCESS &&
            type == REG_DWORD;
    }
    static std::string GetString(const char* subKey, const char* name)
    {
        char value[MAX_PATH] = "";
        DWORD type = 0, size = sizeof value;
        if (SHGetValueA(HKEY_CURRENT_USER, subKey, name, &type, value, &size) != ERROR_SUCCESS)
            return "<missing>";
        return value;
    }
    static void ChooseModule(const std::string& path) { SetString(kSaverKey, "Module", path); }
};

// Plays the recording module full screen until it has drawn, then lets INPUT end it; the
// module's record of the run comes back.
std::string RecordedRun(const Installation& saver, void (*input)(HWND, const SaverProcess&))
{
    SaverProcess process(saver, "/s");
    EXPECT_TRUE(process.Started());
    HWND window = process.FindWindowOfClass(kSaverClass);
    EXPECT_NE(nullptr, window);
    if (!window)
        return "<no window>";
    std::string log = saver.Path("recorder.dm.log");
    EXPECT_TRUE(Eventually([&] { return Contains(ReadWholeFile(log), "initialize"); }));
    Sleep(600);  // a few steps, even on a slow machine
    input(window, process);
    EXPECT_EQ(0u, process.WaitForExit()) << "the saver did not end";
    return ReadWholeFile(log);
}

void PressKey(HWND window, const SaverProcess&)
{
    PressToEnd(window, VK_SPACE);
}

void Click(HWND window, const SaverProcess&)
{
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
}

void PostMove(HWND window, int dx, int dy, POINT start)
{
    RECT frame;
    GetWindowRect(window, &frame);
    PostMessageA(window, WM_MOUSEMOVE, 0,
                 MAKELPARAM(start.x + dx - frame.left, start.y + dy - frame.top));
}

int Occurrences(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

int RecordedFrames(const std::string& record)
{
    int frames = -1;
    const char* end = strstr(record.c_str(), "end after ");
    if (end)
        sscanf(end, "end after %d frames", &frames);
    return frames;
}

// A hand resting on the mouse must not end the saver; a real move must.
void MoveTheMouse(HWND window, const SaverProcess& process)
{
    POINT start;
    GetCursorPos(&start);
    PostMove(window, 1, 0, start);
    PostMove(window, 1, 1, start);
    PostMove(window, 0, -1, start);
    Sleep(700);
    EXPECT_TRUE(process.Running()) << "a move of one pixel ended the saver";
    PostMove(window, 12, 3, start);
}

}  // namespace

TEST_F(SaverTest, ScreenRunPlaysUntilAKeyAClickOrAMoveBeyondAFewPixels)
{
    const struct {
        const char* name;
        void (*input)(HWND, const SaverProcess&);
    } cases[] = {{"key", PressKey}, {"click", Click}, {"mouse move", MoveTheMouse}};
    for (const auto& c : cases) {
        Installation saver;
        saver.Add("saver-fixtures\\recorder.dm");
        std::string log = RecordedRun(saver, c.input);
        int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        // The whole screen, the descriptors' defaults, and End after the steps.
        EXPECT_TRUE(Contains(log,
                             "initialize values 27 34 1 0 size " + std::to_string(width) + "x" +
                                 std::to_string(height)))
            << c.name << "\n"
            << log;
        EXPECT_GT(RecordedFrames(log), 0) << c.name << "\n" << log;
    }
}

TEST_F(SaverTest, ScreenRunPlaysTowerlight)
{
    Installation saver;
    saver.Add("Towerlight.dm");
    SaverProcess process(saver, "/s");
    HWND window = process.FindWindowOfClass(kSaverClass);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    std::string shot = ScreenshotPath("screen");
    // The skyline lights its windows within the first seconds.
    EXPECT_TRUE(Eventually([&] { return LitWindowPixels(window, shot) >= 20; }, 15000))
        << "no lit windows in " << shot;
    // The picture for people is taken once more windows have come on.
    Sleep(3000);
    EXPECT_EQ(Ui_Ok, Ui_SaveScreenArea(window, shot.c_str())) << shot;
    PressToEnd(window, VK_ESCAPE);
    EXPECT_EQ(0u, process.WaitForExit());
}

// Wine shows nothing of what a process draws into a child window of another process, so
// the preview's drawing is followed through the recording module: it is started with the
// preview's size and steps until the preview's window goes.
TEST_F(SaverTest, PreviewPlaysInTheGivenWindowUntilItGoes)
{
    Installation saver;
    saver.Add("saver-fixtures\\recorder.dm");
    PreviewParent parent;
    ASSERT_NE(nullptr, parent.Window());
    SaverProcess process(saver, "/P:" + parent.Handle());
    HWND preview = parent.FindPreview();
    ASSERT_NE(nullptr, preview);
    RECT parentArea, previewArea;
    GetClientRect(parent.Window(), &parentArea);
    GetClientRect(preview, &previewArea);
    EXPECT_EQ(parentArea.right, previewArea.right);
    EXPECT_EQ(parentArea.bottom, previewArea.bottom);
    std::string log = saver.Path("recorder.dm.log");
    EXPECT_TRUE(Eventually([&] { return Contains(ReadWholeFile(log), "initialize"); }));
    // Keys and the mouse in a preview belong to the settings page, not to the saver.
    PostMessageA(preview, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(200, 100));
    Sleep(500);
    EXPECT_TRUE(process.Running());
    // The settings dialog saves while the preview plays: the module starts again with the
    // new value.
    const std::string moduleKey = std::string(kSaverKey) + "\\recorder.dm";
    SetDword(moduleKey.c_str(), "Control1", 60);
    EXPECT_TRUE(Eventually([&] {
        return Contains(ReadWholeFile(log), "initialize values 60 34 1 0 size 320x240");
    })) << ReadWholeFile(log);
    parent.Close();
    EXPECT_EQ(0u, process.WaitForExit());
    std::string record = ReadWholeFile(log);
    EXPECT_EQ(0u, record.find("initialize values 27 34 1 0 size 320x240")) << record;
    EXPECT_GT(RecordedFrames(record), 0) << record;
    EXPECT_EQ(2, Occurrences(record, "initialize")) << record;
    EXPECT_EQ(2, Occurrences(record, "end after")) << "one End for each Initialize\n" << record;
}

namespace {

struct ExpectedControl {
    const char* label;
    int minimum, maximum, position;  // a check box: position is its state
    const char* value;               // the slider's value as shown; null for a check box
};

struct ExpectedDialog {
    WORD language;
    ExpectedControl controls[3];
    const char* aboutTitle;
    const char* frameTitle;
    const char* besideTheSaver;  // after a module's name in the picker
};

const ExpectedDialog kDialogs[] = {
    {LANG_ENGLISH,
     {{"Buildings:", 0, 100, 27, "27"},
      {"Bldg Height:", 5, 95, 34, "34%"},
      {"Flasher", 0, 1, BST_CHECKED, nullptr}},
     "Towerlight",
     "Settings of the module",
     "  (beside the saver)"},
    {LANG_GERMAN,
     {{"Geb\xE4ude:", 0, 100, 27, "27"},
      {"H\xF6he:", 5, 95, 34, "34%"},
      {"Blinken", 0, 1, BST_CHECKED, nullptr}},
     "German: Towerlight",
     "DE: Settings of the module",
     "  (DE: beside the saver)"},
};

HWND Control(HWND dialog, int id)
{
    return Ui_FindControl(dialog, id, 5000);
}

int SliderPosition(HWND dialog, int index)
{
    HWND slider = Control(dialog, IDC_CONTROL_INPUT(index));
    return static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
}

}  // namespace

TEST_F(SaverTest, SettingsShowTowerlightsControlsInTheUsersLanguage)
{
    const ExpectedDialog* expected = &kDialogs[0];
    for (const ExpectedDialog& d : kDialogs)
        if (d.language == PRIMARYLANGID(GetUserDefaultUILanguage()))
            expected = &d;
    Installation saver;
    saver.Add("Towerlight.dm");
    SaverProcess process(saver, "/c");
    HWND dialog = process.FindWindowOfClass("#32770");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(std::string("Towerlight.dm") + expected->besideTheSaver,
              WindowText(Control(dialog, IDC_MODULE)));
    EXPECT_EQ(expected->frameTitle, WindowText(Control(dialog, IDC_CONTROLS)));
    EXPECT_EQ("30", WindowText(Control(dialog, IDC_STEPS)));
    EXPECT_EQ("", WindowText(Control(dialog, IDC_MESSAGE)));
    for (int i = 0; i < 3; ++i) {
        const ExpectedControl& c = expected->controls[i];
        HWND input = Control(dialog, IDC_CONTROL_INPUT(i));
        ASSERT_NE(nullptr, input) << "control " << i;
        if (!c.value) {
            EXPECT_EQ(c.label, WindowText(input)) << "control " << i;
            EXPECT_EQ(c.position, Ui_GetCheck(input, 2000)) << "control " << i;
            continue;
        }
        EXPECT_EQ(c.label, WindowText(Control(dialog, IDC_CONTROL_LABEL(i)))) << "control " << i;
        EXPECT_EQ(c.minimum, SendMessageA(input, TBM_GETRANGEMIN, 0, 0)) << "control " << i;
        EXPECT_EQ(c.maximum, SendMessageA(input, TBM_GETRANGEMAX, 0, 0)) << "control " << i;
        EXPECT_EQ(c.position, SliderPosition(dialog, i)) << "control " << i;
        EXPECT_EQ(c.value, WindowText(Control(dialog, IDC_CONTROL_VALUE(i)))) << "control " << i;
    }
    EXPECT_EQ(nullptr, GetDlgItem(dialog, IDC_CONTROL_INPUT(3)));
    std::string about = WindowText(Control(dialog, IDC_ABOUT));
    EXPECT_EQ(0u, about.find(expected->aboutTitle)) << about;
    EXPECT_TRUE(Contains(about, "from 5% to 95%")) << about;
    EXPECT_FALSE(Contains(about, "\\par")) << about;

    EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDCANCEL), 5000));
    EXPECT_EQ(0u, process.WaitForExit());
    // Cancel keeps nothing.
    EXPECT_EQ("<missing>", GetString(kSaverKey, "Module"));
}

TEST_F(SaverTest, SettingsSavedInTheDialogReachTheModuleOnTheNextRun)
{
    Installation saver;
    saver.Add("saver-fixtures\\recorder.dm");
    {
        SaverProcess process(saver, "/c");
        HWND dialog = process.FindWindowOfClass("#32770");
        ASSERT_NE(nullptr, dialog);
        HWND buildings = Control(dialog, IDC_CONTROL_INPUT(0));
        ASSERT_NE(nullptr, buildings);
        SendMessageA(buildings, TBM_SETPOS, TRUE, 55);
        HWND flasher = Control(dialog, IDC_CONTROL_INPUT(2));
        EXPECT_EQ(Ui_Ok, Ui_Click(flasher, 5000));
        EXPECT_EQ(BST_UNCHECKED, Ui_GetCheck(flasher, 2000));
        EXPECT_EQ(Ui_Ok, Ui_SetText(Control(dialog, IDC_STEPS), "20", 2000));
        EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDOK), 5000));
        EXPECT_EQ(0u, process.WaitForExit());
    }
    const std::string moduleKey = std::string(kSaverKey) + "\\recorder.dm";
    const struct {
        const char* name;
        DWORD value;
    } stored[] = {{"Control1", 55}, {"Control2", 34}, {"Control3", 0}};
    for (const auto& s : stored) {
        DWORD value = 12345;
        EXPECT_TRUE(GetDword(moduleKey.c_str(), s.name, &value)) << s.name;
        EXPECT_EQ(s.value, value) << s.name;
    }
    DWORD steps = 0;
    EXPECT_TRUE(GetDword(kSaverKey, "StepsPerSecond", &steps));
    EXPECT_EQ(20u, steps);
    // By name, so that the choice survives a move of the saver.
    EXPECT_EQ("recorder.dm", GetString(kSaverKey, "Module"));

    std::string log = RecordedRun(saver, PressKey);
    EXPECT_TRUE(Contains(log, "initialize values 55 34 0 0 ")) << log;
}

TEST_F(SaverTest, DamagedStoredValuesAreBroughtIntoRange)
{
    Installation saver;
    saver.Add("saver-fixtures\\recorder.dm");
    const std::string moduleKey = std::string(kSaverKey) + "\\recorder.dm";
    SetDword(moduleKey.c_str(), "Control1", 5000);
    SetDword(moduleKey.c_str(), "Control2", static_cast<DWORD>(-7));
    SetString(moduleKey.c_str(), "Control3", "0");  // of the wrong type: the default holds
    SetDword(kSaverKey, "StepsPerSecond", 100000);

    std::string log = RecordedRun(saver, PressKey);
    EXPECT_TRUE(Contains(log, "initialize values 100 5 1 0 ")) << log;

    SaverProcess process(saver, "");  // no argument opens the settings too
    HWND dialog = process.FindWindowOfClass("#32770");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(100, SliderPosition(dialog, 0));
    EXPECT_EQ(5, SliderPosition(dialog, 1));
    EXPECT_EQ("100", WindowText(Control(dialog, IDC_STEPS)));
    EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDCANCEL), 5000));
    EXPECT_EQ(0u, process.WaitForExit());
}

namespace {

// The bridge beside the saver, as the README has it installed, and old modules in a
// folder of their own: the test module that reports its values in its text, and one
// that carries no descriptors.
void InstallBridge(Installation* saver, bool soundLibrary)
{
    saver->Add("relic32.dll");
    saver->Add("relic16.dll");
    if (soundLibrary)
        saver->Add("bridge-fixtures\\snd-good\\dm_snd.dll");
    saver->AddFolder("old");
    saver->Add("bridge-fixtures\\module-text\\legacy_module.dll", "old\\legacy_module.dll");
    saver->Add("bridge-fixtures\\module\\legacy_module.dll", "old\\plain_module.dll");
}

}  // namespace

TEST_F(SaverTest, OldModulePlaysThroughTheBridgeAndItsTextIsShown)
{
    Installation saver;
    InstallBridge(&saver, true);
    ChooseModule(saver.Path("old\\legacy_module.dll"));
    const std::string moduleKey = std::string(kSaverKey) + "\\legacy_module.dll";
    SetDword(moduleKey.c_str(), "Control1", 70);

    SaverProcess process(saver, "/s");
    HWND window = process.FindWindowOfClass(kSaverClass);
    ASSERT_NE(nullptr, window);
    // The module's own descriptors give the defaults of the values not saved.
    std::string expected = std::string(kOldText) + ": 70 34 1 0";
    EXPECT_TRUE(Eventually([&] { return WindowText(window) == expected; }))
        << expected << ": " << WindowText(window);
    std::string shot = ScreenshotPath("old-module");
    EXPECT_EQ(Ui_Ok, Ui_SaveScreenArea(window, shot.c_str())) << shot;
    // Saved while it plays: the bridge hands the module the new values.
    SetDword(moduleKey.c_str(), "Control3", 0);
    expected = std::string(kOldText) + ": 70 34 0 0";
    EXPECT_TRUE(Eventually([&] { return WindowText(window) == expected; }))
        << expected << ": " << WindowText(window);
    PressToEnd(window, VK_SPACE);
    EXPECT_EQ(0u, process.WaitForExit());
}

TEST_F(SaverTest, OldModuleThatCannotStartIsReported)
{
    Installation saver;
    InstallBridge(&saver, false);  // no old module starts without the sound library
    ChooseModule(saver.Path("old\\legacy_module.dll"));
    SaverProcess process(saver, "/s");
    HWND window = process.FindWindowOfClass(kSaverClass);
    ASSERT_NE(nullptr, window);
    const std::string expected =
        "The old module did not start: legacy_module.dll: Unable to load dm_snd.dll";
    EXPECT_TRUE(Eventually([&] { return WindowText(window) == expected; })) << WindowText(window);
    PressToEnd(window, VK_SPACE);
    EXPECT_EQ(0u, process.WaitForExit());
}

TEST_F(SaverTest, SettingsOfOldModulesShowWhatTheModuleShows)
{
    Installation saver;
    saver.Add("Towerlight.dm");
    InstallBridge(&saver, true);
    saver.Add("relic16.dll", "old\\relic16.dll");  // the bridge's own file is no module

    SaverProcess process(saver, "/c");
    HWND dialog = process.FindWindowOfClass("#32770");
    ASSERT_NE(nullptr, dialog);
    HWND picker = Control(dialog, IDC_MODULE);
    EXPECT_EQ(1, SendMessageA(picker, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(Ui_Ok,
              Ui_SetText(Control(dialog, IDC_MODULE_FOLDER), saver.Path("old").c_str(), 2000));
    EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDC_LIST_FOLDER), 5000));
    EXPECT_EQ(3, SendMessageA(picker, CB_GETCOUNT, 0, 0));
    EXPECT_EQ("Towerlight.dm  (beside the saver)", WindowText(picker));
    const std::string inOld = "  (in " + saver.Path("old") + "\\)";
    auto pick = [&](int index) {
        SendMessageA(picker, CB_SETCURSEL, index, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MODULE, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(picker));
    };

    pick(2);
    EXPECT_EQ("plain_module.dll (old)" + inOld, WindowText(picker));
    EXPECT_EQ("plain_module.dll has no settings.", WindowText(Control(dialog, IDC_MESSAGE)));
    EXPECT_EQ(nullptr, GetDlgItem(dialog, IDC_CONTROL_INPUT(0)));

    // The module hides its second control and plays sound: the volume and the mute
    // follow its own controls.
    pick(1);
    EXPECT_EQ("legacy_module.dll (old)" + inOld, WindowText(picker));
    EXPECT_EQ("", WindowText(Control(dialog, IDC_MESSAGE)));
    const char* const labels[] = {"Buildings:", nullptr, "Volume:", nullptr};
    const char* const checks[] = {nullptr, "Flasher", nullptr, "Sound off"};
    for (int i = 0; i < 4; ++i) {
        HWND input = Control(dialog, IDC_CONTROL_INPUT(i));
        ASSERT_NE(nullptr, input) << "row " << i;
        if (labels[i])
            EXPECT_EQ(labels[i], WindowText(Control(dialog, IDC_CONTROL_LABEL(i))));
        else
            EXPECT_EQ(checks[i], WindowText(input));
    }
    EXPECT_EQ(nullptr, GetDlgItem(dialog, IDC_CONTROL_INPUT(4)));
    HWND volume = Control(dialog, IDC_CONTROL_INPUT(2));
    EXPECT_EQ(100, SendMessageA(volume, TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(100, SliderPosition(dialog, 2));
    EXPECT_EQ(BST_UNCHECKED, Ui_GetCheck(Control(dialog, IDC_CONTROL_INPUT(3)), 2000));
    SendMessageA(volume, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDC_CONTROL_INPUT(3)), 5000));
    EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDOK), 5000));
    EXPECT_EQ(0u, process.WaitForExit());

    // A module of the folder the settings name is kept by its full path.
    EXPECT_EQ(saver.Path("old\\legacy_module.dll"), GetString(kSaverKey, "Module"));
    EXPECT_EQ(saver.Path("old"), GetString(kSaverKey, "ModuleFolder"));
    const std::string moduleKey = std::string(kSaverKey) + "\\legacy_module.dll";
    const struct {
        const char* key;
        const char* name;
        DWORD value;
    } stored[] = {
        {moduleKey.c_str(), "Control1", 27},
        {moduleKey.c_str(), "Control2", 34},  // hidden, kept at its default
        {moduleKey.c_str(), "Control3", 1},
        {moduleKey.c_str(), "Volume", 40},
        {moduleKey.c_str(), "Mute", 1},
    };
    for (const auto& v : stored) {
        DWORD value = 12345;
        EXPECT_TRUE(GetDword(v.key, v.name, &value)) << v.name;
        EXPECT_EQ(v.value, value) << v.name;
    }
}

TEST_F(SaverTest, ModuleFaultsAreShownInThePreviewAndInTheDialog)
{
    const struct {
        const char* moduleFile;  // copied beside the saver; null for none
        const char* chosen;      // the Module value; empty for the default choice
        const char* message;     // begins with this, after the chosen path
    } cases[] = {
        {"saver-fixtures\\damaged.dm", "", "The control descriptions of %s are damaged."},
        {nullptr, "", "No display module was found in %s."},
        // Gone, and none of its name anywhere; not a module at all: nothing to play.
        {nullptr, "gone.dm", "No display module was found in %s."},
        {nullptr, "C:\\windows\\system32\\version.dll", "No display module was found in %s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Installation saver;
        std::string path;
        if (c.moduleFile) {
            saver.Add(c.moduleFile);
            path = saver.Path("damaged.dm");
        }
        if (c.chosen[0])
            SetString(kSaverKey, "Module",
                      strchr(c.chosen, '\\') ? c.chosen : saver.Path(c.chosen));
        if (!c.moduleFile)
            path = saver.Folder() + "\\";
        char message[512];
        snprintf(message, sizeof message, c.message, path.c_str());

        {
            PreviewParent parent;
            SaverProcess process(saver, "/p " + parent.Handle());
            HWND preview = parent.FindPreview();
            ASSERT_NE(nullptr, preview) << message;
            EXPECT_EQ(message, WindowText(preview));
            parent.Close();
            EXPECT_EQ(0u, process.WaitForExit()) << message;
        }
        SaverProcess process(saver, "/c");
        HWND dialog = process.FindWindowOfClass("#32770");
        ASSERT_NE(nullptr, dialog) << message;
        EXPECT_EQ(message, WindowText(Control(dialog, IDC_MESSAGE)));
        EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDCANCEL), 5000));
        EXPECT_EQ(0u, process.WaitForExit()) << message;
        SHDeleteKeyA(HKEY_CURRENT_USER, kSaverKey);
    }
}

TEST_F(SaverTest, PasswordAndUnknownCommandsAreAnsweredInAMessage)
{
    const struct {
        const char* arguments;
        const char* text;
        DWORD exitCode;
    } cases[] = {
        {"/a 1", "This screen saver has no password of its own.", 0},
        {"/x", "Unknown command line. Use /s, /p window, /c or /a window.", 2},
        {"/p", "Unknown command line. Use /s, /p window, /c or /a window.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Installation saver;
        SaverProcess process(saver, c.arguments);
        UiMessageBox box;
        ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(process.Id(), 0, 15000, &box)) << c.arguments;
        EXPECT_EQ(c.text, std::string(box.text)) << c.arguments;
        EXPECT_EQ("Duskmere", std::string(box.caption)) << c.arguments;
        EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDOK, 5000));
        EXPECT_EQ(c.exitCode, process.WaitForExit()) << c.arguments;
    }
}

namespace {

// The picker's entries as the user reads them.
std::vector<std::string> PickerItems(HWND dialog)
{
    HWND picker = Ui_FindControl(dialog, IDC_MODULE, 5000);
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageA(picker, CB_GETCOUNT, 0, 0));
    // Wide across processes: Wine hands an ANSI caller of another process the wide text.
    for (int i = 0; i < count; ++i) {
        wchar_t item[2 * MAX_PATH];
        char narrow[4 * MAX_PATH];
        if (SendMessageW(picker, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(2 * MAX_PATH) &&
            SendMessageW(picker, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item)) >= 0 &&
            WideCharToMultiByte(CP_ACP, 0, item, -1, narrow, sizeof narrow, nullptr, nullptr))
            items.push_back(narrow);
    }
    return items;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string all;
    for (const std::string& item : items)
        all += item + "\n";
    return all;
}

void SetMachineString(const char* subKey, const char* name, const std::string& value)
{
    ASSERT_EQ(ERROR_SUCCESS,
              SHSetValueA(HKEY_LOCAL_MACHINE, subKey, name, REG_SZ, value.c_str(),
                          static_cast<DWORD>(value.size() + 1)));
}

// Opens the settings, waits for the dialog and hands it to check; then cancels.
template<typename Check>
void InSettings(const Installation& saver, Check check)
{
    SaverProcess process(saver, "/c");
    HWND dialog = process.FindWindowOfClass("#32770");
    ASSERT_NE(nullptr, dialog);
    check(dialog, process);
    if (IsWindow(dialog)) {
        EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDCANCEL), 5000));
    }
    EXPECT_EQ(0u, process.WaitForExit());
}

}  // namespace

// The usual install puts the saver in the system folder and the suite, with its modules,
// where setup put it; both ways setup may have recorded the suite are tried.
TEST_F(SaverTest, ModulesAreFoundInTheSuitesFolderWhenTheSaverIsInTheSystemFolder)
{
    const struct {
        const char* key;
        const char* name;
    } records[] = {{kSuiteKey, "InstallDir"}, {kSuiteUninstallKey, "InstallLocation"}};
    char system[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectoryA(system, sizeof system));
    const std::string scr = std::string(system) + "\\Duskmere.scr";
    for (const auto& record : records) {
        Installation saver;  // its copy of the saver plays no part here
        Installation suite;
        suite.Add("saver-fixtures\\recorder.dm");
        ASSERT_TRUE(CopyFileA(saver.Path("Duskmere.scr").c_str(), scr.c_str(), FALSE));
        SetMachineString(record.key, record.name, suite.Folder());  // no trailing backslash
        {
            ChildProcess process;
            ChildProcess::Options options;
            options.application = scr.c_str();
            process.Start("\"" + scr + "\" /s", options);
            std::string log = suite.Path("recorder.dm.log");
            EXPECT_TRUE(Eventually([&] { return Contains(ReadWholeFile(log), "initialize"); }))
                << record.name;
            UiWindowQuery query = {kSaverClass, nullptr, process.id(), 0, 0};
            HWND window = Ui_FindTopWindow(&query, 10000);
            ASSERT_NE(nullptr, window) << record.name;
            PressToEnd(window, VK_SPACE);
            EXPECT_EQ(0u, process.ExitCode(10000)) << record.name;
        }
        EXPECT_TRUE(DeleteFileA(scr.c_str()));
        Clean();
    }
}

TEST_F(SaverTest, ThePickerListsEachPlaceOnceAndSaysWhereEachModuleLies)
{
    Installation saver;
    saver.Add("Towerlight.dm");
    Installation suite;
    suite.Add("Towerlight.dm");
    suite.Add("saver-fixtures\\recorder.dm");
    Installation more;
    // A new module among old ones is a new module: its exports say so, not its folder.
    more.Add("saver-fixtures\\recorder.dm", "newmod.dm");
    more.Add("bridge-fixtures\\module\\legacy_module.dll", "oldmod.dll");
    more.Add("relic16.dll");  // the bridge's own file is no module
    SetMachineString(kSuiteKey, "InstallDir", suite.Folder());
    // The folder the settings name is the saver's own under another spelling, with the
    // bridge's second folder after it: each is searched once.
    char shortFolder[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(saver.Folder().c_str(), shortFolder, sizeof shortFolder));
    CharLowerA(shortFolder);
    SetString(kSaverKey, "ModuleFolder", shortFolder);
    InSettings(saver, [&](HWND dialog, const SaverProcess&) {
        const std::vector<std::string> expected = {
            "Towerlight.dm  (beside the saver)",
            "recorder.dm  (in the suite's folder)",
            "Towerlight.dm  (in the suite's folder)",
        };
        EXPECT_EQ(Joined(expected), Joined(PickerItems(dialog)));
        EXPECT_EQ(Ui_Ok,
                  Ui_SetText(Control(dialog, IDC_MODULE_FOLDER), more.Folder().c_str(), 2000));
        EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDC_LIST_FOLDER), 5000));
        const std::string inMore = "  (in " + more.Folder() + "\\)";
        const std::vector<std::string> withMore = {
            expected[0],
            expected[1],
            expected[2],
            "newmod.dm" + inMore,
            "oldmod.dll (old)" + inMore,
        };
        EXPECT_EQ(Joined(withMore), Joined(PickerItems(dialog)));
    });
}

// Settings stored a full path before; the saver and its modules have moved since (or
// were first tried from another folder and then installed).
TEST_F(SaverTest, TheChosenModuleIsFoundAgainAfterTheSaverMoves)
{
    Installation before;
    Installation after;
    after.Add("Towerlight.dm");
    after.Add("saver-fixtures\\recorder.dm");
    ChooseModule(before.Path("recorder.dm"));  // gone from there
    std::string log = RecordedRun(after, PressKey);
    EXPECT_TRUE(Contains(log, "initialize values 27 34 1 0 ")) << log;
    InSettings(after, [&](HWND dialog, const SaverProcess&) {
        EXPECT_EQ("recorder.dm  (beside the saver)", WindowText(Control(dialog, IDC_MODULE)));
        EXPECT_EQ(2u, PickerItems(dialog).size()) << Joined(PickerItems(dialog));
        EXPECT_EQ("", WindowText(Control(dialog, IDC_MESSAGE)));
    });
}

// With nothing chosen the first module that plays is played, not the first by name.
TEST_F(SaverTest, WithNothingChosenTheFirstModuleThatPlaysIsPlayed)
{
    Installation saver;
    saver.Add("saver-fixtures\\damaged.dm");  // before recorder.dm by name
    saver.Add("saver-fixtures\\recorder.dm");
    std::string log = RecordedRun(saver, PressKey);
    EXPECT_TRUE(Contains(log, "initialize")) << log;
    InSettings(saver, [&](HWND dialog, const SaverProcess&) {
        EXPECT_EQ("recorder.dm  (beside the saver)", WindowText(Control(dialog, IDC_MODULE)));
    });
}

namespace {

// An old module that cannot play as the dialog shows it, and the question OK asks.
struct UnplayableCase {
    const char* label;
    const char* soundVariant;  // folder below bridge-fixtures; null for none
    const char* relic16;       // "" the real one, "-" none, else a fixture folder
    bool withBridge;           // relic32.dll beside the saver
    const char* reason;        // %s: the saver's folder
};

// clang-format off
const UnplayableCase kUnplayable[] = {
    /* 0 */ {"no sound library", nullptr, "", true, "The old module did not start: legacy_module.dll: Unable to load dm_snd.dll"},
    /* 1 */ {"sound library too old", "snd-old", "", true, "The old module did not start: legacy_module.dll: Incorrect version of dm_snd.dll"},
    /* 2 */ {"relic16.dll missing", "snd-good", "-", true, "Old modules cannot be played: %srelic16.dll is missing or damaged."},
    /* 3 */ {"relic16.dll of another thunk", "snd-good", "relic16-badsum", true, "Old modules cannot be played: %srelic16.dll is missing or damaged."},
    /* 4 */ {"relic32.dll missing", "snd-good", "", false, "Old modules cannot be played: %srelic32.dll is missing or damaged."},
};
// clang-format on

void InstallUnplayable(Installation* saver, const UnplayableCase& c)
{
    if (c.withBridge)
        saver->Add("relic32.dll");
    if (!c.relic16[0])
        saver->Add("relic16.dll");
    else if (strcmp(c.relic16, "-") != 0)
        saver->Add(std::string("bridge-fixtures\\") + c.relic16 + "\\relic16.dll", "relic16.dll");
    if (c.soundVariant)
        saver->Add(std::string("bridge-fixtures\\") + c.soundVariant + "\\dm_snd.dll");
    saver->Add("bridge-fixtures\\module-text\\legacy_module.dll");
}

std::string Reason(const UnplayableCase& c, const Installation& saver)
{
    char reason[512];
    snprintf(reason, sizeof reason, c.reason, (saver.Folder() + "\\").c_str());
    return reason;
}

}  // namespace

TEST_F(SaverTest, ChoosingAModuleThatCannotPlaySaysWhyAndOkAsksFirst)
{
    for (const UnplayableCase& c : kUnplayable) {
        Installation saver;
        InstallUnplayable(&saver, c);
        ChooseModule("legacy_module.dll");
        const std::string reason = Reason(c, saver);
        SaverProcess process(saver, "/c");
        HWND dialog = process.FindWindowOfClass("#32770");
        ASSERT_NE(nullptr, dialog) << c.label;
        EXPECT_EQ(reason, WindowText(Control(dialog, IDC_MESSAGE))) << c.label;
        // OK asks; No keeps the dialog, Yes keeps the choice.
        for (int answer : {IDNO, IDYES}) {
            EXPECT_EQ(Ui_Pending, Ui_Click(Control(dialog, IDOK), 5000)) << c.label;
            UiMessageBox box;
            ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(process.Id(), 0, 10000, &box)) << c.label;
            EXPECT_TRUE(Contains(box.text, "legacy_module.dll cannot play:\n" + reason))
                << c.label << ": " << box.text;
            EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, answer, 5000)) << c.label;
            if (answer == IDNO) {
                Sleep(300);
                EXPECT_TRUE(IsWindow(dialog)) << c.label;
            }
        }
        EXPECT_EQ(0u, process.WaitForExit()) << c.label;
        EXPECT_EQ("legacy_module.dll", GetString(kSaverKey, "Module")) << c.label;
        // Full screen says the same.
        SaverProcess screen(saver, "/s");
        HWND window = screen.FindWindowOfClass(kSaverClass);
        ASSERT_NE(nullptr, window) << c.label;
        EXPECT_TRUE(Eventually([&] { return WindowText(window) == reason; }))
            << c.label << ": " << WindowText(window);
        PressToEnd(window, VK_SPACE);
        EXPECT_EQ(0u, screen.WaitForExit()) << c.label;
        Clean();
    }
}

// The preview is a child window of the dialog, played by the saver's own process, with
// the values as they stand before OK.
TEST_F(SaverTest, TheSettingsPreviewPlaysTheModuleWithTheValuesAsTheyStand)
{
    Installation saver;
    saver.Add("saver-fixtures\\recorder.dm");
    InSettings(saver, [&](HWND dialog, const SaverProcess& process) {
        HWND preview = Control(dialog, IDC_PREVIEW);
        ASSERT_NE(nullptr, preview);
        EXPECT_EQ(dialog, GetParent(preview));
        DWORD owner = 0;
        GetWindowThreadProcessId(preview, &owner);
        EXPECT_EQ(process.Id(), owner);
        RECT area;
        GetClientRect(preview, &area);
        const std::string size = std::to_string(area.right) + "x" + std::to_string(area.bottom);
        std::string log = saver.Path("recorder.dm.log");
        EXPECT_TRUE(Eventually([&] {
            return Contains(ReadWholeFile(log), "initialize values 27 34 1 0 size " + size);
        })) << ReadWholeFile(log);
        HWND buildings = Control(dialog, IDC_CONTROL_INPUT(0));
        SendMessageA(buildings, TBM_SETPOS, TRUE, 61);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 61),
                     reinterpret_cast<LPARAM>(buildings));
        EXPECT_EQ(Ui_Ok, Ui_Click(Control(dialog, IDC_CONTROL_INPUT(2)), 5000));
        EXPECT_TRUE(Eventually([&] {
            return Contains(ReadWholeFile(log), "initialize values 61 34 0 0 size " + size);
        })) << ReadWholeFile(log);
        // Nothing of it is saved before OK.
        EXPECT_EQ("<missing>", GetString(kSaverKey, "Module"));
    });
    // The preview ended the module it played.
    std::string record = ReadWholeFile(saver.Path("recorder.dm.log"));
    EXPECT_EQ(Occurrences(record, "initialize"), Occurrences(record, "end after")) << record;
}

TEST_F(SaverTest, TheSettingsPreviewShowsTowerlightsSkyline)
{
    Installation saver;
    saver.Add("Towerlight.dm");
    InSettings(saver, [&](HWND dialog, const SaverProcess&) {
        HWND preview = Control(dialog, IDC_PREVIEW);
        ASSERT_NE(nullptr, preview);
        std::string shot = ScreenshotPath("settings-preview");
        EXPECT_TRUE(Eventually([&] { return LitWindowPixels(preview, shot) >= 5; }, 15000))
            << "no lit windows in " << shot;
        // The picture for people: the whole dialog, once the preview shows the skyline.
        std::string dialogShot = ScreenshotPath("settings");
        EXPECT_EQ(Ui_Ok, Ui_SaveScreenshot(dialog, dialogShot.c_str(), 5000)) << dialogShot;
    });
}
