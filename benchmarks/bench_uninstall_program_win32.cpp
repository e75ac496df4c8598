// A complete uninstall through the whole program, driven without a person, over the
// payload of bench_uninstall (laid out there with its "layout" step, the program copied
// into the same folder).  It answers the option dialog, the confirmation and the final
// message at once and watches the progress dialog's first line, so that the figures say
// where the time goes (bench_program_phases_win32.h): start to the option dialog, the
// loads, the removal, the clean-up, the final message to the program's end, and its end
// to its folder gone.  With --trivial it drives bench_trivial.exe in the same way, which
// shows only a message box and deletes itself, as the platform's cost of those steps.
//
//   bench_uninstall_program FOLDER             FOLDER\uninstall.exe
//   bench_uninstall_program --trivial FOLDER   FOLDER\bench_trivial.exe
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "bench_program_phases_win32.h"
#include "resource.h"
#include "uidriver_win32.h"

namespace {

// The progress dialog is read this often: often enough for the phases, seldom enough
// not to take the processor from the program it measures.
const DWORD kPollMs = 20;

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

bool Start(const std::string& program, PROCESS_INFORMATION* process)
{
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                       &startup, process))
        return true;
    fprintf(stderr, "bench_uninstall_program: cannot start %s\n", program.c_str());
    return false;
}

// The option dialog, then the confirmation answered with Yes.
bool Confirm(DWORD id, ProgramPhases* phases)
{
    HWND intro = Dialog(id, IDC_INTRO_ADD, 20000);
    ProgramPhases_Mark(phases, Moment_OptionDialog);
    UiMessageBox confirm = {};
    if (!intro || Ui_Click(Ui_FindControl(intro, IDC_INTRO_UNINSTALL, 5000), 5000) != Ui_Ok ||
        Ui_Click(Ui_FindControl(intro, IDOK, 5000), 5000) < Ui_Ok ||
        Ui_FindMessageBox(id, 0, 10000, &confirm) != Ui_Ok) {
        fputs("bench_uninstall_program: no option dialog or confirmation\n", stderr);
        return false;
    }
    // The confirmation box is the only one now; its Yes starts the work.
    for (int i = 0; i < 200 &&
         (GetDlgItem(confirm.window, IDC_INTRO_ADD) || !GetDlgItem(confirm.window, IDYES));
         ++i) {
        Sleep(10);
        Ui_FindMessageBox(id, 0, 1000, &confirm);
    }
    Ui_Click(GetDlgItem(confirm.window, IDYES), 5000);
    ProgramPhases_Mark(phases, Moment_Confirmed);
    return true;
}

// Watches the progress dialog until the final message, and answers it.
bool WatchToFinalMessage(const PROCESS_INFORMATION& process, ProgramPhases* phases)
{
    HWND progress = nullptr;
    for (;;) {
        if (!progress)
            progress = Dialog(process.dwProcessId, IDC_PROGRESS_BAR, 0);
        char text[256] = "";
        const bool shown = progress && IsWindowVisible(progress) &&
            Ui_GetText(GetDlgItem(progress, IDC_PROGRESS_LINE1), text, sizeof text, 100) > 0;
        ProgramPhases_SeeProgress(phases, shown ? text : nullptr);
        HWND box = MessageBoxNow(process.dwProcessId);
        if (box) {
            ProgramPhases_Mark(phases, Moment_FinalMessage);
            Ui_Click(GetDlgItem(box, IDOK), 5000);
            ProgramPhases_Mark(phases, Moment_Answered);
            return true;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            fputs("bench_uninstall_program: the program ended without its message\n", stderr);
            return false;
        }
        Sleep(kPollMs);
    }
}

// The trivial program's one box, answered at once.
bool AnswerTrivialBox(DWORD id, ProgramPhases* phases)
{
    UiMessageBox box = {};
    if (Ui_FindMessageBox(id, 0, 20000, &box) != Ui_Ok)
        return false;
    ProgramPhases_Mark(phases, Moment_OptionDialog);
    ProgramPhases_Mark(phases, Moment_FinalMessage);
    Ui_Click(GetDlgItem(box.window, IDOK), 5000);
    ProgramPhases_Mark(phases, Moment_Answered);
    return true;
}

bool WaitFolderGone(const std::string& folder, ProgramPhases* phases)
{
    const double ended = BenchNow();
    while (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (BenchNow() - ended > 60)
            return false;
        Sleep(1);
    }
    ProgramPhases_Mark(phases, Moment_FolderGone);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool trivial = argc == 3 && strcmp(argv[1], "--trivial") == 0;
    if (argc != 2 && !trivial) {
        fputs("usage: bench_uninstall_program [--trivial] FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[argc - 1];
    const std::string program = folder + (trivial ? "\\bench_trivial.exe" : "\\uninstall.exe");
    ProgramPhases phases = {};
    ProgramPhases_Mark(&phases, Moment_Started);
    PROCESS_INFORMATION process = {};
    if (!Start(program, &process))
        return 1;
    CloseHandle(process.hThread);
    const bool driven = trivial
        ? AnswerTrivialBox(process.dwProcessId, &phases)
        : Confirm(process.dwProcessId, &phases) && WatchToFinalMessage(process, &phases);
    if (!driven) {
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        return 1;
    }
    WaitForSingleObject(process.hProcess, 60000);
    ProgramPhases_Mark(&phases, Moment_Exited);
    CloseHandle(process.hProcess);
    if (!WaitFolderGone(folder, &phases)) {
        fprintf(stderr, "bench_uninstall_program: %s is still there\n", folder.c_str());
        return 1;
    }
    ProgramPhases_Print(&phases);
    return 0;
}
