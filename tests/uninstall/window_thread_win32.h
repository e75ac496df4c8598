// A thread that owns the windows a test drives.  The UI driver drives windows of
// another thread only, so a test creates its windows here; the thread pumps messages
// until it is stopped, and its windows go with it.
#pragma once

#include <windows.h>

#include <functional>
#include <thread>

class WindowThread {
public:
    // Runs create on the new thread and returns once it has run.
    explicit WindowThread(std::function<void()> create)
    {
        HANDLE ready = CreateEventA(NULL, TRUE, FALSE, NULL);
        thread_ = std::thread([this, create, ready] {
            MSG message;
            PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);  // gives the thread a queue
            threadId_ = GetCurrentThreadId();
            create();
            SetEvent(ready);
            while (GetMessageA(&message, NULL, 0, 0) > 0) {
                if (message.hwnd == NULL && message.message == kTurn) {
                    InterlockedIncrement(&turns_);
                    continue;
                }
                if (!dialog_ || !IsDialogMessageA(dialog_, &message)) {
                    TranslateMessage(&message);
                    DispatchMessageA(&message);
                }
            }
        });
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~WindowThread()
    {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    DWORD id() const { return threadId_; }
    // Routes the dialog keys of this modeless dialog through the dialog manager.
    void setDialog(HWND dialog) { dialog_ = dialog; }

    // Returns once the thread has handled everything posted to it before the call,
    // so that what a posted message posts in turn is handled by the second turn.
    void waitTurns(int count)
    {
        for (int i = 0; i < count; ++i) {
            LONG before = turns_;
            PostThreadMessageA(threadId_, kTurn, 0, 0);
            while (turns_ == before) {
                Sleep(1);
            }
        }
    }

private:
    static const UINT kTurn = WM_APP + 77;
    std::thread thread_;
    DWORD threadId_ = 0;
    HWND volatile dialog_ = NULL;
    LONG volatile turns_ = 0;
};
