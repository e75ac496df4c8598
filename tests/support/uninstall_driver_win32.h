// The uninstaller driven as a user drives it: the program started as its own process,
// its option dialog chosen, buttons pressed by id, message boxes answered, texts waited
// for. The end-to-end tests, the program benchmark and the sample tool all drive it
// through this one driver. Every wait is bounded by one of the named timeouts below (or
// the caller's), and none of the calls reports a failure itself: each answers whether
// it got there, so that a test, a benchmark and a tool can each report it in their way.
#pragma once

#include <windows.h>

#include <string>

#include "test_process_win32.h"
#include "uidriver_win32.h"

// How long the driver waits, in milliseconds, for ...
struct UninstallTimeouts {
    static const DWORD kDialog = 15000;        // a dialog of the program to appear
    static const DWORD kControl = 2000;        // a control of a dialog that is there
    static const DWORD kClick = 5000;          // a click to be handled
    static const DWORD kMessage = 30000;       // the next message box (a removal comes first)
    static const DWORD kAnswer = 10000;        // a message box to go once it is answered
    static const DWORD kExit = 10000;          // the program to end after its last box
    static const DWORD kSelfDeletion = 20000;  // the batch to delete the program and folder
};

class UninstallDriver {
public:
    // Starts PROGRAM (a full path) with ARGUMENTS in CURRENTFOLDER; false when it could
    // not be started. A program still running when the driver goes is ended.
    bool Start(const std::string& program, const std::string& arguments,
               const std::string& currentFolder);

    DWORD id() const { return process_.id(); }
    bool Running() const { return process_.Running(); }
    bool WaitForExit(DWORD timeoutMs = UninstallTimeouts::kExit) const
    {
        return process_.Wait(timeoutMs);
    }

    // A visible dialog of the program that holds a control with that id (how its dialogs
    // are told apart in every language), or one with that title; null when none came.
    HWND Dialog(int controlId, DWORD timeoutMs = UninstallTimeouts::kDialog) const;
    HWND Window(const char* title, DWORD timeoutMs = UninstallTimeouts::kDialog) const;
    // The control of DIALOG with that id clicked; true once handled, also when the click
    // opened a modal window.
    bool Press(HWND dialog, int controlId) const;
    // The option dialog answered with one of its radio buttons and OK.
    bool Choose(int optionId) const;
    // The complete uninstall chosen and its confirmation answered Yes; the confirmation
    // box as it was shown (window null when it did not come).
    UiMessageBox ChooseEverything() const;

    // The next message box of the program, none of its own dialogs; window null when
    // none came within the timeout.
    UiMessageBox NextMessageBox(DWORD timeoutMs = UninstallTimeouts::kMessage) const;
    // The next message box answered with BUTTON, photographed first when SCREENSHOT
    // names a PNG file; its window is null when no box came or the answer did not take.
    UiMessageBox Answer(int button, DWORD timeoutMs = UninstallTimeouts::kMessage,
                        const char* screenshot = nullptr) const;
    // Waits until CONTROL shows exactly TEXT.
    bool WaitForText(HWND control, const char* text, DWORD timeoutMs) const;

private:
    ChildProcess process_;
};
