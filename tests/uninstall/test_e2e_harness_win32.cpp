// The harness of the end-to-end scenarios.
#include "test_e2e_win32.h"

#include <shlobj.h>
#include <string.h>

#include "dmlib_win32.h"
#include "resource.h"

namespace e2e {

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

// The program is loaded as a data file, so none of its code runs and the text comes from the very
// file under test. The result is empty when the file cannot be loaded.
std::string ProgramString(int id)
{
    HMODULE program = LoadLibraryExA(Deliverable().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    char text[1024] = "";
    if (program) {
        LoadStringA(program, id, text, sizeof text);
        FreeLibrary(program);
    }
    return text;
}

// CreateDirectoryA makes one level at a time, so each parent is created before its child. A folder
// that already exists makes the call fail, which does no harm here.
std::string ScreenshotPath(const std::string& name)
{
    std::string folder = ProgramFolder() + "\\screenshots";
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\uninstall";
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\e2e";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name + ".png";
}

// The path is looked at before the time is, so a timeout of 0 still gets one check. The unsigned
// difference of tick counts stays right when the counter wraps.
bool WaitUntilGone(const std::string& path, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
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
    // The quotes keep a program folder with blanks in one piece. CreateProcessA takes a writable
    // command line, hence the string's own buffer below instead of a literal.
    std::string commandLine = "\"" + ProgramFolder() + "\\e2e_saver_switch.exe\" " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    DWORD code = (DWORD)-1;
    // A program that has not ended after 10 seconds, or whose exit code cannot be read, gives -1
    // just like one that did not start.
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code))
        code = (DWORD)-1;
    CloseHandle(process.hProcess);
    return (int)code;
}

}  // namespace

// As a program started afterwards sees it.
bool ScreenSaverActive()
{
    // Only exit code 1 means active, so a failed run (-1) reads as inactive.
    return RunSaverSwitch("get") == 1;
}

// A failed switch is reported as a test failure, but the answer comes from a second process that
// asks for the state afresh.
bool SwitchScreenSaverOn()
{
    EXPECT_EQ(0, RunSaverSwitch("on"));
    return ScreenSaverActive();
}

// "<missing>" tells a value that could not be read from one that is present but empty.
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
    // TRUE creates the folder when it does not exist yet.
    SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
    return path;
}

// Puts the deliverable into the program folder, unless copy is false and a program is expected
// there already, and starts it with currentFolder as its working folder. Problems are reported
// with ADD_FAILURE because the fatal assertions of GoogleTest return from the function and cannot
// be used in a constructor.
Uninstaller::Uninstaller(const std::string& programFolder, const std::string& arguments,
                         const std::string& currentFolder, bool copy)
    : program_(programFolder + "\\uninstall.exe")
{
    // FALSE lets the copy replace a program already in the folder.
    if (copy && !CopyFileA(Deliverable().c_str(), program_.c_str(), FALSE)) {
        ADD_FAILURE() << "could not copy " << Deliverable() << " to " << program_;
        return;
    }
    std::string commandLine = "\"" + program_ + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                              currentFolder.c_str(), &startup, &process_) != 0;
    if (started_)
        CloseHandle(process_.hThread);
    else
        ADD_FAILURE() << "could not start " << commandLine;
}

Uninstaller::~Uninstaller()
{
    if (!started_)
        return;
    // A wait of zero only asks whether the process has ended. One that is still running fails the
    // scenario and is ended, so that it does not linger into the next one. TerminateProcess
    // returns before the process is gone, hence the second wait.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "uninstall.exe was still running at the end of the scenario";
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hProcess);
}

bool Uninstaller::WaitForExit(DWORD timeoutMs)
{
    return started_ && WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

// "#32770" is the window class of standard dialogs. This lookup tells them apart by title, Dialog
// by a control the window must hold.
HWND Uninstaller::Window(const char* title, DWORD timeoutMs)
{
    UiWindowQuery query = {"#32770", title, id(), 0, 0};
    return Ui_FindTopWindow(&query, timeoutMs);
}

HWND Uninstaller::Dialog(int controlId, DWORD timeoutMs)
{
    UiWindowQuery query = {"#32770", nullptr, id(), 0, controlId};
    return Ui_FindTopWindow(&query, timeoutMs);
}

// Expects the intro dialog to be open or about to open. OK is clicked only after the option's
// click gave Ui_Ok; for OK itself a result above Ui_Ok passes too.
bool Uninstaller::Choose(int optionId)
{
    HWND intro = Dialog(IDC_INTRO_ADD);
    if (!intro)
        return false;
    return Ui_Click(Ui_FindControl(intro, optionId, 2000), 5000) == Ui_Ok &&
        Ui_Click(Ui_FindControl(intro, IDOK, 2000), 5000) >= Ui_Ok;
}

bool Uninstaller::ChooseEverything()
{
    if (!Choose(IDC_INTRO_UNINSTALL))
        return false;
    // The box is answered with Yes before its caption is judged, so a false result does not mean
    // that the program was held back.
    UiMessageBox confirm = Answer(IDYES, 10000);
    return confirm.caption == ProgramString(IDS_CONFIRM_CAPTION);
}

// Waits for a message box of the program, presses button in it and returns what the box said. On a
// timeout the returned box is empty, so callers that compare its caption or text see the
// difference.
UiMessageBox Uninstaller::Answer(int button, DWORD timeoutMs, const char* screenshot)
{
    // The program's own dialogs carry static texts with the id a message box gives its
    // text, so the driver takes them for boxes too: each is known by a control of its
    // own and passed over.
    const int dialogControls[] = {IDC_INTRO_ADD, IDC_PKGDLG_LIST, IDC_PROGRESS_BAR,
                                  IDC_GETSETUP_PATH};
    UiMessageBox box = {};
    const DWORD start = GetTickCount();
    // A window that goes away while it is read (a dialog that has just ended) is
    // passed over as well.
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return UiMessageBox();
        // The search gets only the time that is left, so boxes passed over do not extend the whole
        // wait.
        if (Ui_FindMessageBox(id(), 0, timeoutMs - elapsed, &box) == Ui_Ok) {
            bool isDialog = false;
            for (int control : dialogControls)
                isDialog = isDialog || GetDlgItem(box.window, control) != nullptr;
            if (!isDialog)
                break;
        }
        Sleep(50);
    }
    // The picture has to come first, as the answer closes the box.
    if (screenshot)
        Ui_SaveScreenshot(box.window, ScreenshotPath(screenshot).c_str(), 5000);
    EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, button, 10000)) << box.caption << ": " << box.text;
    return box;
}

// Selects the item, then presses and releases the space bar on it. SendMessageA returns once the
// list has handled a message, so the key meets the new selection and the list needs no keyboard
// focus.
void ToggleListItem(HWND list, int index)
{
    SendMessageA(list, LB_SETCURSEL, index, 0);
    SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(list, WM_KEYUP, VK_SPACE, 0);
}

}  // namespace e2e
