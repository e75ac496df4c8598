// A program that a test (or a benchmark) starts as its own process and waits for.  One
// still running when the object goes is ended, so that a failing test leaves nothing
// behind.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Close(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    struct Options {
        const char* application = nullptr;  // null: the command line's first word
        const char* folder = nullptr;       // the current folder; null: the test's
        HANDLE output = nullptr;            // inheritable; stdout and stderr go there
    };

    // False when the process could not be started.
    bool Start(const std::string& commandLine, const Options& options)
    {
        Close();
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (options.output) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = options.output;
            startup.hStdError = options.output;
        }
        started_ = CreateProcessA(options.application, line.data(), nullptr, nullptr,
                                  options.output ? TRUE : FALSE, 0, nullptr, options.folder,
                                  &startup, &process_) != 0;
        if (started_)
            CloseHandle(process_.hThread);
        return started_;
    }
    bool Start(const std::string& commandLine) { return Start(commandLine, Options()); }

    bool started() const { return started_; }
    DWORD id() const { return started_ ? process_.dwProcessId : 0; }
    bool Running() const
    {
        return started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
    }
    // True once the process has ended within timeoutMs.
    bool Wait(DWORD timeoutMs) const
    {
        return started_ && WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
    }
    // The exit code, or ~0u when the process has not ended within timeoutMs.
    DWORD ExitCode(DWORD timeoutMs) const
    {
        DWORD code = ~0u;
        if (Wait(timeoutMs))
            GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    // Ends the process if it still runs, and waits for it to be gone.
    void Close()
    {
        if (!started_)
            return;
        if (Running()) {
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hProcess);
        started_ = false;
        process_ = PROCESS_INFORMATION();
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_ = {};
};
