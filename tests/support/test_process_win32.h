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
        bool captureOutput = false;         // stdout and stderr to a pipe: Output()
    };

    // False when the process could not be started.
    bool Start(const std::string& commandLine, const Options& options)
    {
        Close();
        HANDLE output = options.output;
        if (options.captureOutput && !OpenOutputPipe(&output))
            return false;
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (output) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
        BOOL created =
            CreateProcessA(options.application, line.data(), nullptr, nullptr,
                           output ? TRUE : FALSE, 0, nullptr, options.folder, &startup, &process_);
        if (options.captureOutput)
            CloseHandle(output);  // the child holds its own copy of the write end
        return Started(created);
    }
    bool Start(const std::string& commandLine) { return Start(commandLine, Options()); }
    // The wide form, for a program or arguments that only the wide form can name.
    bool Start(const std::wstring& commandLine)
    {
        Close();
        std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
        line.push_back(L'\0');
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        return Started(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process_));
    }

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
    // With captureOutput: what the process wrote, read until it ended within timeoutMs.
    // The end of the process is waited for rather than the end of the pipe: services that
    // the platform starts on the program's behalf may hold the write end for longer.
    std::string Output(DWORD timeoutMs)
    {
        for (DWORD waited = 0; Running() && waited < timeoutMs; waited += 20) {
            DrainOutput();
            Wait(20);
        }
        DrainOutput();
        return output_;
    }
    // Ends the process if it still runs, and waits for it to be gone.
    void Terminate()
    {
        if (Running()) {
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, 5000);
        }
    }
    // Terminates the process and lets go of it and of its output.
    void Close()
    {
        if (outputRead_) {
            CloseHandle(outputRead_);
            outputRead_ = nullptr;
        }
        output_.clear();
        if (!started_)
            return;
        Terminate();
        CloseHandle(process_.hProcess);
        started_ = false;
        process_ = PROCESS_INFORMATION();
    }

private:
    bool Started(BOOL created)
    {
        started_ = created != 0;
        if (started_)
            CloseHandle(process_.hThread);
        return started_;
    }
    bool OpenOutputPipe(HANDLE* writeEnd)
    {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&outputRead_, writeEnd, &inherit, 0))
            return false;
        SetHandleInformation(outputRead_, HANDLE_FLAG_INHERIT, 0);
        return true;
    }
    // Takes whatever output is waiting on the pipe, without blocking.
    void DrainOutput()
    {
        char buffer[4096];
        DWORD waiting = 0, got = 0;
        while (outputRead_ && PeekNamedPipe(outputRead_, nullptr, 0, nullptr, &waiting, nullptr) &&
               waiting > 0 && ReadFile(outputRead_, buffer, sizeof buffer, &got, nullptr) &&
               got > 0)
            output_.append(buffer, got);
    }

    HANDLE outputRead_ = nullptr;
    std::string output_;
    bool started_ = false;
    PROCESS_INFORMATION process_ = {};
};
