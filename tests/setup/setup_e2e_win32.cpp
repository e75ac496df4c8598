/*
 * Drives setup.exe and uninstall.exe as child processes through their own windows, and supplies
 * the path, file and registry lookups that scenarios judge the result by. A window is found by its
 * process id and a control it holds, then clicked. An uninstall runs in a fixed order: choose an
 * option, answer the message boxes, wait for the process, then poll until its files are gone. A
 * global test environment warms up the prefix before the first test.
 */
#include "setup_e2e_win32.h"

#include "test_scratch_win32.h"

#include <shlobj.h>

#include "dmlib_win32.h"

#include "../../uninstall/resource.h"
#include "setup_resource.h"

namespace setup_e2e {

const int kNextButton = IDC_NEXT;

std::string Media()
{
    return "T:\\media";
}

std::string DefaultFolder()
{
    char folder[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, folder);
    return std::string(folder) + "\\Duskmere";
}

std::string SystemFile(const std::string& name)
{
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

std::string ScreenshotPath(const std::string& name)
{
    // CreateDirectoryA makes one level per call, so the parent comes first. The results are
    // ignored because a folder left by an earlier call is fine.
    CreateDirectoryA("T:\\screenshots", nullptr);
    CreateDirectoryA("T:\\screenshots\\setup", nullptr);
    return "T:\\screenshots\\setup\\" + name + ".png";
}

bool FileExists(const std::string& path)
{
    // Folders have attributes too, so this is also true for a directory, which UninstallCompletely
    // needs when it waits for the program folder to go.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string RegistryString(HKEY root, const std::string& subKey, const std::string& name)
{
    // A value that does not fit these 1024 bytes makes the query fail and is reported as "(no
    // value)".
    char value[1024] = "";
    DWORD size = sizeof value;
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(value) : "(no value)";
}

bool RegistryDword(HKEY root, const std::string& subKey, const std::string& name, DWORD* value)
{
    DWORD size = sizeof *value;
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool WaitUntilGone(const std::string& path, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (FileExists(path)) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(100);
    }
    return true;
}

void LayOutMedia(const std::string& folder, const std::string& description,
                 const std::vector<std::string>& payload)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
    // the failure itself.
    ASSERT_TRUE(
        CopyFileA((Media() + "\\setup.exe").c_str(), (folder + "\\setup.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((Media() + "\\disk1").c_str(), (folder + "\\disk1").c_str(), FALSE));
    for (const std::string& name : payload)
        ASSERT_TRUE(
            CopyFileA((Media() + "\\" + name).c_str(), (folder + "\\" + name).c_str(), FALSE))
            << name;
    ASSERT_TRUE(WriteWholeFile(folder + "\\packages.ini", description));
}

SetupRun::SetupRun(const std::string& media, const std::string& arguments)
{
    const std::string program = media + "\\setup.exe";
    ChildProcess::Options options;
    // The option keeps a bare pointer into program, so that string has to outlive the Start call.
    options.application = program.c_str();
    options.folder = "C:\\";
    // The quotes keep a media path with blanks in one piece. EXPECT is used because googletest's
    // fatal assertions cannot stand in a constructor.
    EXPECT_TRUE(process_.Start("\"" + program + "\" " + arguments, options));
}

HWND FindPage(DWORD processId, int controlId, DWORD timeoutMs)
{
    // "#32770" is the class of every standard Windows dialog, so the control id is what tells one
    // page from another.
    UiWindowQuery query = {"#32770", nullptr, processId, 0, controlId};
    return Ui_FindTopWindow(&query, timeoutMs);
}

bool NextPage(HWND page, const char* screenshot)
{
    // Lets a FindPage result be passed straight in: a page that never came gives false.
    if (!page)
        return false;
    if (screenshot)
        Ui_SaveScreenshot(page, ScreenshotPath(screenshot).c_str(), 5000);
    // Next on every page but the last, where Finish is the default button.
    HWND next = GetDlgItem(page, kNextButton);
    if (!next)
        next = GetDlgItem(page, IDOK);
    return Ui_Click(next, 10000) >= Ui_Ok && Ui_WaitWindowGone(page, 20000) == Ui_Ok;
}

void ToggleListItem(HWND list, int index)
{
    // The key messages name no item, so the selection has to be set first. SendMessageA returns
    // only once each message has been handled.
    SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(list, WM_KEYUP, VK_SPACE, 0);
}

Uninstaller::Uninstaller(const std::string& folder)
{
    const std::string program = folder + "\\uninstall.exe";
    ChildProcess::Options options;
    options.application = program.c_str();
    options.folder = "C:\\";
    EXPECT_TRUE(process_.Start("\"" + program + "\"", options));
}

HWND Uninstaller::Dialog(int controlId, DWORD timeoutMs)
{
    return FindPage(process_.id(), controlId, timeoutMs);
}

bool Uninstaller::Choose(int optionId)
{
    HWND intro = Dialog(IDC_INTRO_ADD);
    if (!intro)
        return false;
    // OK is pressed only after the radio button was clicked, otherwise the dialog would go on with
    // another option.
    return Ui_Click(Ui_FindControl(intro, optionId, 2000), 5000) == Ui_Ok &&
        Ui_Click(Ui_FindControl(intro, IDOK, 2000), 5000) >= Ui_Ok;
}

UiMessageBox Uninstaller::Answer(int button, DWORD timeoutMs)
{
    return AnswerBox(process_.id(), button, timeoutMs);
}

UiMessageBox AnswerBox(DWORD processId, int button, DWORD timeoutMs)
{
    // The programs' own dialogs carry static texts with the id a message box gives its
    // text, so the driver takes them for boxes too: each is known by a control of its
    // own and passed over.
    const int dialogControls[] = {IDC_INTRO_ADD,     IDC_PKGDLG_LIST, IDC_PROGRESS_LINE1,
                                  IDC_GETSETUP_PATH, kNextButton,     IDC_PROGRESS_GAUGE,
                                  IDC_FINISH_TEXT};
    UiMessageBox box = {};
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        // Checked before the subtraction below, which is unsigned: 60000 - 60010 would wrap to a
        // wait of weeks.
        if (elapsed >= timeoutMs)
            return UiMessageBox();
        if (Ui_FindMessageBox(processId, 0, timeoutMs - elapsed, &box) == Ui_Ok) {
            bool isDialog = false;
            // One of these controls in the window is enough to pass it over.
            for (int control : dialogControls)
                isDialog = isDialog || GetDlgItem(box.window, control) != nullptr;
            if (!isDialog)
                break;
        }
        // A dialog that stays open is found again at once, so the pause keeps the loop from
        // spinning.
        Sleep(50);
    }
    EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, button, 10000)) << box.caption << ": " << box.text;
    return box;
}

void UninstallCompletely(const std::string& folder)
{
    Uninstaller uninstaller(folder);
    ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_UNINSTALL));
    // Answer returns an empty box on timeout, so a text that is not empty proves the box appeared.
    EXPECT_NE("", std::string(uninstaller.Answer(IDYES).text));  // the confirmation
    EXPECT_NE("", std::string(uninstaller.Answer(IDOK).text));   // finished
    EXPECT_TRUE(uninstaller.Wait(60000));
    // The end of the process does not prove the files are gone, so the folder and the batch file
    // are each polled for up to 30 seconds.
    EXPECT_TRUE(WaitUntilGone(folder, 30000)) << folder;
    EXPECT_TRUE(WaitUntilGone("C:\\delus.bat", 30000));
}

std::vector<std::string> PlatformLeftovers()
{
    return {"? HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
            "? win.ini [desktop] ScreenSaveActive",
            "? HKCU\\Control Panel\\Desktop|ScreenSaveActive",
            "? HKCU\\Software\\Wine\\Temporary System Parameters\\*"};
}

namespace {

// The first window of a prefix makes Wine record its display adapter and monitors in
// the registry, and the first question about every shell folder (the removal guard asks
// all of them) fills in the folders' values; both done before any snapshot keep that out
// of the comparisons.
class FirstWindow : public testing::Environment {
public:
    void SetUp() override
    {
        // The answer is not used; the call is made for the folder lookups behind it.
        IsProtectedFolder("C:\\", nullptr, 0);
        HWND window = CreateWindowA("STATIC", "warm-up", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        DestroyWindow(window);
    }
};

// Initialised before main, so the environment is registered by the time the tests run. Googletest
// owns the object and deletes it.
testing::Environment* const g_firstWindow = testing::AddGlobalTestEnvironment(new FirstWindow);

}  // namespace

}  // namespace setup_e2e
