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
#include "uninstall_driver_win32.h"

namespace {

// The progress dialog is read this often: often enough for the phases, seldom enough
// not to take the processor from the program it measures.
const DWORD kPollMs = 20;

// The option dialog, then the confirmation answered with Yes.
bool Confirm(const UninstallDriver& driver, ProgramPhases* phases)
{
    HWND intro = driver.Dialog(IDC_INTRO_ADD, 20000);
    ProgramPhases_Mark(phases, Moment_OptionDialog);
    if (!intro || !driver.ChooseEverything().window) {
        fputs("bench_uninstall_program: no option dialog or confirmation\n", stderr);
        return false;
    }
    ProgramPhases_Mark(phases, Moment_Confirmed);
    return true;
}

// Watches the progress dialog until the final message, and answers it.
bool WatchToFinalMessage(const UninstallDriver& driver, ProgramPhases* phases)
{
    HWND progress = nullptr;
    for (;;) {
        if (!progress)
            progress = driver.Dialog(IDC_PROGRESS_BAR, 0);
        char text[256] = "";
        const bool shown = progress && IsWindowVisible(progress) &&
            Ui_GetText(GetDlgItem(progress, IDC_PROGRESS_LINE1), text, sizeof text, 100) > 0;
        ProgramPhases_SeeProgress(phases, shown ? text : nullptr);
        UiMessageBox box = driver.NextMessageBox(0);
        if (box.window) {
            ProgramPhases_Mark(phases, Moment_FinalMessage);
            driver.Press(box.window, IDOK);
            ProgramPhases_Mark(phases, Moment_Answered);
            return true;
        }
        if (!driver.Running()) {
            fputs("bench_uninstall_program: the program ended without its message\n", stderr);
            return false;
        }
        Sleep(kPollMs);
    }
}

// The trivial program's one box, answered at once.
bool AnswerTrivialBox(const UninstallDriver& driver, ProgramPhases* phases)
{
    UiMessageBox box = driver.NextMessageBox(20000);
    if (!box.window)
        return false;
    ProgramPhases_Mark(phases, Moment_OptionDialog);
    ProgramPhases_Mark(phases, Moment_FinalMessage);
    driver.Press(box.window, IDOK);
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
    UninstallDriver driver;
    if (!driver.Start(program, "", "C:\\")) {
        fprintf(stderr, "bench_uninstall_program: cannot start %s\n", program.c_str());
        return 1;
    }
    // A program not driven to its end is ended with the driver.
    const bool driven = trivial ? AnswerTrivialBox(driver, &phases)
                                : Confirm(driver, &phases) && WatchToFinalMessage(driver, &phases);
    if (!driven)
        return 1;
    driver.WaitForExit(60000);
    ProgramPhases_Mark(&phases, Moment_Exited);
    if (!WaitFolderGone(folder, &phases)) {
        fprintf(stderr, "bench_uninstall_program: %s is still there\n", folder.c_str());
        return 1;
    }
    ProgramPhases_Print(&phases);
    return 0;
}
