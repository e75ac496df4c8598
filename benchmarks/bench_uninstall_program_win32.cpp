// A complete uninstall through the whole program, driven without a person, over the
// payload of bench_uninstall (laid out there with its "layout" step, the program copied
// into the same folder).  It answers the option dialog, the confirmation and the final
// message at once and watches the progress dialog's first line, so that the figures say
// where the time goes: the two loads, the removal (with its progress updates), the
// clean-up up to the final message, and the self-deletion after the program has ended.
//
//   bench_uninstall_program FOLDER
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "resource.h"
#include "uidriver_win32.h"

namespace {

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
}

HWND Dialog(DWORD processId, int controlId, DWORD timeoutMs)
{
    UiWindowQuery query = {nullptr, nullptr, processId, 0, controlId};
    return Ui_FindTopWindow(&query, timeoutMs);
}

// A box of the process that is none of its dialogs, or null.
HWND MessageBoxNow(DWORD processId)
{
    UiMessageBox box = {};
    if (Ui_FindMessageBox(processId, 0, 0, &box) != Ui_Ok ||
        GetDlgItem(box.window, IDC_INTRO_ADD) || GetDlgItem(box.window, IDC_PROGRESS_BAR))
        return nullptr;
    return box.window;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: bench_uninstall_program FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string program = folder + "\\uninstall.exe";
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                        &startup, &process)) {
        fprintf(stderr, "bench_uninstall_program: cannot start %s\n", program.c_str());
        return 1;
    }
    CloseHandle(process.hThread);
    const DWORD id = process.dwProcessId;

    HWND intro = Dialog(id, IDC_INTRO_ADD, 20000);
    UiMessageBox confirm = {};
    if (!intro || Ui_Click(Ui_FindControl(intro, IDC_INTRO_UNINSTALL, 5000), 5000) != Ui_Ok ||
        Ui_Click(Ui_FindControl(intro, IDOK, 5000), 5000) < Ui_Ok ||
        Ui_FindMessageBox(id, 0, 10000, &confirm) != Ui_Ok) {
        fputs("bench_uninstall_program: no option dialog or confirmation\n", stderr);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    // The confirmation box is the only one now; its Yes starts the work.
    for (int i = 0; i < 200 &&
         (GetDlgItem(confirm.window, IDC_INTRO_ADD) || !GetDlgItem(confirm.window, IDYES));
         ++i) {
        Sleep(10);
        Ui_FindMessageBox(id, 0, 1000, &confirm);
    }
    Ui_Click(GetDlgItem(confirm.window, IDYES), 5000);
    const double started = Now();

    // Marks: 0 loading uninstall.inf, 1 loading previous.inf, 2 removing files.
    const char* lines[] = {"Loading information about installed packages...",
                           "Loading information about previous packages...",
                           "Removing files (this may take a while) ..."};
    double marks[3] = {0, 0, 0};
    HWND progress = Dialog(id, IDC_PROGRESS_BAR, 20000);
    HWND line = progress ? GetDlgItem(progress, IDC_PROGRESS_LINE1) : nullptr;
    double finished = 0;
    while (!finished) {
        char text[256] = "";
        if (line && IsWindowVisible(progress))
            Ui_GetText(line, text, sizeof text, 100);
        for (int i = 0; i < 3; ++i)
            if (!marks[i] && strcmp(text, lines[i]) == 0)
                marks[i] = Now();
        HWND box = MessageBoxNow(id);
        if (box) {
            finished = Now();
            Ui_Click(GetDlgItem(box, IDOK), 5000);
        } else if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            fputs("bench_uninstall_program: the program ended without its message\n", stderr);
            return 1;
        }
        // Looked at 100 times a second: often enough for the figures, seldom enough not
        // to take the processor from the program it measures.
        Sleep(10);
    }
    WaitForSingleObject(process.hProcess, 60000);
    const double ended = Now();
    CloseHandle(process.hProcess);
    while (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES && Now() - ended < 60)
        Sleep(1);
    const double deleted = Now();

    const double removing = marks[2] ? marks[2] : finished;
    printf("work %.3f\n", finished - started);
    printf("load %.3f\n", removing - (marks[0] ? marks[0] : started));
    printf("remove %.3f\n", finished - removing);
    printf("exit %.3f\n", ended - finished);
    printf("selfdelete %.3f\n", deleted - ended);
    return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : 1;
}
