// The dialog runner (dialog_runner_win32.cpp) as the tests start it: one dialog, run
// modally in a process of its own, reporting through a record file.
#pragma once

#include <windows.h>

// Messages the check list's host answers.  CHECKLIST_MARK, posted, is counted once the
// host reaches it in its queue, so a test knows when what it posted before has been
// handled; CHECKLIST_GET_MARKS tells how many it has counted.
#define CHECKLIST_GET_STATE (WM_APP + 1)
#define CHECKLIST_GET_COUNT (WM_APP + 2)
#define CHECKLIST_MARK (WM_APP + 3)
#define CHECKLIST_GET_MARKS (WM_APP + 4)

#ifndef DIALOG_RUNNER_PROGRAM

#include <string>

#include "record_file.h"
#include "uidriver.h"

class DialogRunner {
public:
    // setupText: what the setup-disk prompt proposes at opening.
    explicit DialogRunner(const std::string& arguments, const char* setupText = "")
    {
        std::string commandLine = "\"" + ProgramFolder() + "\\dialog_runner.exe\" ";
        std::string::size_type space = arguments.find(' ');
        commandLine += arguments.substr(0, space) + " \"" + record_.path() + "\"";
        if (space != std::string::npos)
            commandLine += arguments.substr(space);
        SetEnvironmentVariableA("DM_SETUP_TEXT", setupText);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(NULL, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL,
                                  &startup, &process_) != 0;
        SetEnvironmentVariableA("DM_SETUP_TEXT", NULL);
        if (started_)
            CloseHandle(process_.hThread);
    }
    ~DialogRunner()
    {
        if (!started_)
            return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hProcess);
    }
    DialogRunner(const DialogRunner&) = delete;
    DialogRunner& operator=(const DialogRunner&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    // The runner's dialog once it is on the screen, or null.
    HWND dialog(DWORD timeoutMs = 10000) const
    {
        if (!started_)
            return NULL;
        UiWindowQuery query = {"#32770", NULL, process_.dwProcessId, 0};
        return Ui_FindTopWindow(&query, timeoutMs);
    }
    // True once the process has ended (within 10 s).
    bool ended() const
    {
        return started_ && WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
    }
    std::string record() const { return record_.text(); }

private:
    RecordFile record_;
    bool started_ = false;
    PROCESS_INFORMATION process_ = {};
};

#endif
