#include "uninstall_driver_win32.h"

#include <string.h>

#include "resource.h"

namespace {

// The program's own dialogs carry static texts with the id a message box gives its text,
// so the UI driver takes them for boxes too: each is known by a control of its own.
bool IsOneOfTheDialogs(HWND window)
{
    const int dialogControls[] = {IDC_INTRO_ADD, IDC_PKGDLG_LIST, IDC_PROGRESS_BAR,
                                  IDC_GETSETUP_PATH};
    for (int control : dialogControls) {
        if (GetDlgItem(window, control))
            return true;
    }
    return false;
}

// How often a wait looks again: often enough not to add to what is measured, seldom
// enough to leave the processor to the program.
const DWORD kPollMs = 10;

}  // namespace

bool UninstallDriver::Start(const std::string& program, const std::string& arguments,
                            const std::string& currentFolder)
{
    ChildProcess::Options options;
    options.folder = currentFolder.c_str();
    return process_.Start("\"" + program + "\" " + arguments, options);
}

HWND UninstallDriver::Dialog(int controlId, DWORD timeoutMs) const
{
    UiWindowQuery query = {"#32770", nullptr, id(), 0, controlId};
    return Ui_FindTopWindow(&query, timeoutMs);
}

HWND UninstallDriver::Window(const char* title, DWORD timeoutMs) const
{
    UiWindowQuery query = {"#32770", title, id(), 0, 0};
    return Ui_FindTopWindow(&query, timeoutMs);
}

bool UninstallDriver::Press(HWND dialog, int controlId) const
{
    HWND control = Ui_FindControl(dialog, controlId, UninstallTimeouts::kControl);
    return control && Ui_Click(control, UninstallTimeouts::kClick) >= Ui_Ok;
}

bool UninstallDriver::Choose(int optionId) const
{
    HWND intro = Dialog(IDC_INTRO_ADD);
    return intro && Press(intro, optionId) && Press(intro, IDOK);
}

UiMessageBox UninstallDriver::ChooseEverything() const
{
    if (!Choose(IDC_INTRO_UNINSTALL))
        return UiMessageBox();
    return Answer(IDYES, UninstallTimeouts::kAnswer);
}

UiMessageBox UninstallDriver::NextMessageBox(DWORD timeoutMs) const
{
    UiMessageBox box = {};
    const DWORD start = GetTickCount();
    for (;;) {
        // A window that goes away while it is read (a dialog that has just ended) is
        // passed over as well.
        const DWORD elapsed = GetTickCount() - start;
        if (Ui_FindMessageBox(id(), 0, timeoutMs > elapsed ? timeoutMs - elapsed : 0, &box) ==
                Ui_Ok &&
            !IsOneOfTheDialogs(box.window))
            return box;
        if (GetTickCount() - start >= timeoutMs)
            return UiMessageBox();
        Sleep(kPollMs);
    }
}

UiMessageBox UninstallDriver::Answer(int button, DWORD timeoutMs, const char* screenshot) const
{
    UiMessageBox box = NextMessageBox(timeoutMs);
    if (!box.window)
        return box;
    if (screenshot)
        Ui_SaveScreenshot(box.window, screenshot, UninstallTimeouts::kClick);
    if (Ui_AnswerMessageBox(&box, button, UninstallTimeouts::kAnswer) != Ui_Ok)
        box.window = nullptr;
    return box;
}

bool UninstallDriver::WaitForText(HWND control, const char* text, DWORD timeoutMs) const
{
    const DWORD start = GetTickCount();
    char shown[1024];
    do {
        if (Ui_GetText(control, shown, sizeof shown, kPollMs) >= 0 && strcmp(shown, text) == 0)
            return true;
        Sleep(kPollMs);
    } while (GetTickCount() - start < timeoutMs);
    return false;
}
