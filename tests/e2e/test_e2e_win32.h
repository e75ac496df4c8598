// What the end-to-end scenarios share: the deliverable started as its own process in an
// installed suite's program folder, its dialogs found and worked through the UI driver,
// and the end state read back from the disk and the registry.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "record_file_win32.h"
#include "uidriver_win32.h"
#include "uninstall_driver_win32.h"
#include "uninstall_fixture_win32.h"

namespace e2e {

// The installations live on C:, apart from the build's bin folder (T:): a complete
// uninstall deletes the program and its folder.
extern const char kSuiteRoot[];

// Texts the scenarios wait for.
extern const char kFinished[];
extern const char kFinishedRestart[];
extern const char kUninstallCaption[];
extern const char kIntroTitle[];
extern const char kPackagesTitle[];
extern const char kProgressTitle[];
extern const char kSetupTitle[];

// The stripped deliverable as dist/ receives it.
std::string Deliverable();
// String id of the deliverable in the language the platform picks for it.
std::string ProgramString(int id);
// Where the scenarios leave their screenshots for people to look at.
std::string ScreenshotPath(const std::string& name);

bool WaitUntilGone(const std::string& path, DWORD timeoutMs);
// The screen saver's activation as a program started now sees it.
bool ScreenSaverActive();
// Switches it on; returns what a program now sees.
bool SwitchScreenSaverOn();
std::string RegistryString(HKEY root, const std::string& subKey, const std::string& name);
bool RegistryKeyExists(HKEY root, const std::string& subKey);
std::string SpecialFolder(int csidl);

// uninstall.exe copied into a program folder and started there, driven through the
// test kit's driver; what does not come as expected is a failure of the test.
class Uninstaller {
public:
    // Starts programFolder\uninstall.exe (copied from the deliverable unless copy is
    // false) with arguments, in currentFolder.
    Uninstaller(const std::string& programFolder, const std::string& arguments,
                const std::string& currentFolder = kSuiteRoot, bool copy = true);
    ~Uninstaller();
    Uninstaller(const Uninstaller&) = delete;
    Uninstaller& operator=(const Uninstaller&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return driver_.id(); }
    const std::string& program() const { return program_; }
    const UninstallDriver& driver() const { return driver_; }
    // True once the process has ended within the timeout.
    bool WaitForExit(DWORD timeoutMs) { return started_ && driver_.WaitForExit(timeoutMs); }

    // A visible top-level window of the process with that title, or null.
    HWND Window(const char* title, DWORD timeoutMs = UninstallTimeouts::kDialog)
    {
        return driver_.Window(title, timeoutMs);
    }
    // A visible dialog of the process that holds a control with that id, or null; for
    // scenarios that run in any language.
    HWND Dialog(int controlId, DWORD timeoutMs = UninstallTimeouts::kDialog)
    {
        return driver_.Dialog(controlId, timeoutMs);
    }
    // The option dialog answered with one of its radio buttons and OK.
    bool Choose(int optionId) { return driver_.Choose(optionId); }
    // The complete uninstall chosen and confirmed.
    bool ChooseEverything();
    // The next message box of the process; its text and caption, answered with button.
    // Empty text when none came.
    UiMessageBox Answer(int button, DWORD timeoutMs = UninstallTimeouts::kMessage,
                        const char* screenshot = nullptr);

private:
    std::string program_;
    bool started_ = false;
    UninstallDriver driver_;
};

// An item of the package dialog's check list toggled as a user would with the space bar.
void ToggleListItem(HWND list, int index);

}  // namespace e2e
