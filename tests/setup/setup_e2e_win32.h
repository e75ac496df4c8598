// What the setup scenarios share: setup.exe and the installed uninstall.exe started as
// their own processes, their pages and dialogs worked through the UI driver, and the
// prefix's snapshot around the whole round trip.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_process_win32.h"
#include "test_scratch_win32.h"
#include "uidriver_win32.h"

namespace setup_e2e {

// The media the build lays out beside the test programs (drive T: is the bin folder).
std::string Media();
std::string DefaultFolder();
std::string SystemFile(const std::string& name);
std::string ScreenshotPath(const std::string& name);
bool FileExists(const std::string& path);
std::string RegistryString(HKEY root, const std::string& subKey, const std::string& name);
bool RegistryDword(HKEY root, const std::string& subKey, const std::string& name, DWORD* value);
bool WaitUntilGone(const std::string& path, DWORD timeoutMs);

// Media of a test's own: setup.exe and the files named, with the description given.
void LayOutMedia(const std::string& folder, const std::string& description,
                 const std::vector<std::string>& payload);

// setup.exe started from a media folder with arguments.
class SetupRun {
public:
    SetupRun(const std::string& media, const std::string& arguments);
    DWORD ExitCode(DWORD timeoutMs = 120000) { return process_.ExitCode(timeoutMs); }
    DWORD id() const { return process_.id(); }
    ChildProcess& process() { return process_; }

private:
    ChildProcess process_;
};

// A page of a setup process (processId 0: any) known by one of its controls.
HWND FindPage(DWORD processId, int controlId, DWORD timeoutMs = 20000);
// Saves the page as a screenshot and presses its Next (or Finish) button.
bool NextPage(HWND page, const char* screenshot);
// The list item at index toggled as the space bar does.
void ToggleListItem(HWND list, int index);

// The installed uninstall.exe started in its folder.
class Uninstaller {
public:
    explicit Uninstaller(const std::string& folder);
    DWORD id() const { return process_.id(); }
    bool Wait(DWORD timeoutMs) { return process_.Wait(timeoutMs); }
    // The option dialog answered with one of its radio buttons and OK.
    bool Choose(int optionId);
    HWND Dialog(int controlId, DWORD timeoutMs = 20000);
    UiMessageBox Answer(int button, DWORD timeoutMs = 60000);

private:
    ChildProcess process_;
};

// The next message box of the process, answered with button; empty when none came.
UiMessageBox AnswerBox(DWORD processId, int button, DWORD timeoutMs = 60000);

// Takes everything away as a user would: "Completely Uninstall", confirmed, the final
// message answered, and the program folder gone.
void UninstallCompletely(const std::string& folder);

// Items a round trip may leave that are the platform's, not the suite's: the key of the
// shared-file counts (values in it would be the suite's), the screen saver's activation
// (a complete uninstall switches it off) and Wine's own copy of the system parameters.
std::vector<std::string> PlatformLeftovers();

}  // namespace setup_e2e
