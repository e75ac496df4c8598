// The harness of the end-to-end scenarios.
#include "test_e2e_win32.h"

#include <shlobj.h>
#include <string.h>

#include "dmlib_win32.h"
#include "resource.h"

namespace e2e {

// Runs the uninstaller as a separate process and gives the scenarios what they need to work its
// dialogs and read back the result. An Uninstaller copies the deliverable into a program folder,
// starts it there and passes later requests to its driver; its destructor reports a program left
// running. Problems here are recorded as non-fatal failures, so a scenario goes on until an
// assertion of its own stops it. The screen saver state goes through a second small program, whose
// exit code carries the answer.
const char kSuiteRoot[] = "C:\\e2e";

const char kFinished[] = "Uninstall is finished!  Select OK to return to Windows.";
const char kFinishedRestart[] =
    "Uninstall is finished.  In order to delete system components that are part of this "
    "product, Windows must be restarted.  Would you like to restart Windows now?";
const char kUninstallCaption[] = "Uninstall";
const char kIntroTitle[] = "Add or Remove Duskmere Components";
const char kPackagesTitle[] = "Select Items to Uninstall";
const char kProgressTitle[] = "Uninstall Progress";
const char kSetupTitle[] = "Insert Setup Disk(s)";

std::string Deliverable()
{
    return ProgramFolder() + "\\dist\\uninstall.exe";
}

std::string ProgramString(int id)
{
    // Mapped as data, the program's resources can be read without running any of its code. If
    // loading fails, the result is an empty string.
    HMODULE program = LoadLibraryExA(Deliverable().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    char text[1024] = "";
    if (program) {
        LoadStringA(program, id, text, sizeof text);
        FreeLibrary(program);
    }
    return text;
}

std::string ScreenshotPath(const std::string& name)
{
    std::string folder = ProgramFolder() + "\\screenshots";
    // CreateDirectoryA makes one level per call, so the path grows step by step. The results are
    // ignored because the folders usually exist already.
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\uninstall";
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\e2e";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name + ".png";
}

bool WaitUntilGone(const std::string& path, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(50);
    }
    return true;
}

namespace {

// The exit code of the switch program run with argument, or -1.
int RunSaverSwitch(const char* argument)
{
    ChildProcess program;
    if (!program.Start("\"" + ProgramFolder() + "\\e2e_saver_switch.exe\" " + argument))
        return -1;
    return int(program.ExitCode(10000));
}

}  // namespace

// As a program started afterwards sees it.
bool ScreenSaverActive()
{
    return RunSaverSwitch("get") == 1;
}

bool SwitchScreenSaverOn()
{
    // A failed switch is recorded but does not end the function; the returned state comes from a
    // second run of the program.
    EXPECT_EQ(0, RunSaverSwitch("on"));
    return ScreenSaverActive();
}

std::string RegistryString(HKEY root, const std::string& subKey, const std::string& name)
{
    char value[1024];
    if (!GetRegistryStringValue(root, subKey.c_str(), name.c_str(), value, sizeof value))
        return "<missing>";
    return value;
}

bool RegistryKeyExists(HKEY root, const std::string& subKey)
{
    return DoesRegKeyExistEx(root, subKey.c_str()) != 0;
}

std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
    return path;
}

Uninstaller::Uninstaller(const std::string& programFolder, const std::string& arguments,
                         const std::string& currentFolder, bool copy)
    : program_(programFolder + "\\uninstall.exe")
{
    // FALSE lets the copy replace a program left in the folder. After a failed copy started_ stays
    // false, which keeps WaitForExit and the destructor away from the driver.
    if (copy && !CopyFileA(Deliverable().c_str(), program_.c_str(), FALSE)) {
        ADD_FAILURE() << "could not copy " << Deliverable() << " to " << program_;
        return;
    }
    started_ = driver_.Start(program_, arguments, currentFolder);
    if (!started_)
        ADD_FAILURE() << "could not start " << program_ << " " << arguments;
}

Uninstaller::~Uninstaller()
{
    // The driver ends a program that is still running.
    if (started_ && driver_.Running())
        ADD_FAILURE() << "uninstall.exe was still running at the end of the scenario";
}

bool Uninstaller::ChooseEverything()
{
    UiMessageBox confirm = driver_.ChooseEverything();
    return confirm.window && confirm.caption == ProgramString(IDS_CONFIRM_CAPTION);
}

UiMessageBox Uninstaller::Answer(int button, DWORD timeoutMs, const char* screenshot)
{
    const std::string path = screenshot ? ScreenshotPath(screenshot) : std::string();
    UiMessageBox box = driver_.Answer(button, timeoutMs, screenshot ? path.c_str() : nullptr);
    // Text without a window means that a box came but could not be answered. When no box came the
    // text is empty, and judging that is left to the caller.
    if (!box.window && box.text[0])
        ADD_FAILURE() << "could not answer " << box.caption << ": " << box.text;
    return box;
}

void ToggleListItem(HWND list, int index)
{
    // The space key acts on the current item, so the selection has to move first.
    SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(list, WM_KEYUP, VK_SPACE, 0);
}

}  // namespace e2e
