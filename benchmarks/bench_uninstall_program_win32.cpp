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
#include "uninstall_driver_win32.h"

namespace {

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / frequency.QuadPart;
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
    UninstallDriver driver;
    if (!driver.Start(program, "", "C:\\")) {
        fprintf(stderr, "bench_uninstall_program: cannot start %s\n", program.c_str());
        return 1;
    }
    // The confirmation's Yes starts the work.
    if (!driver.ChooseEverything().window) {
        fputs("bench_uninstall_program: no option dialog or confirmation\n", stderr);
        return 1;
    }
    const double started = Now();

    // Marks: 0 loading uninstall.inf, 1 loading previous.inf, 2 removing files.
    const char* lines[] = {"Loading information about installed packages...",
                           "Loading information about previous packages...",
                           "Removing files (this may take a while) ..."};
    double marks[3] = {0, 0, 0};
    HWND progress = driver.Dialog(IDC_PROGRESS_BAR, 20000);
    HWND line = progress ? GetDlgItem(progress, IDC_PROGRESS_LINE1) : nullptr;
    double finished = 0;
    while (!finished) {
        char text[256] = "";
        if (line && IsWindowVisible(progress))
            Ui_GetText(line, text, sizeof text, 100);
        for (int i = 0; i < 3; ++i)
            if (!marks[i] && strcmp(text, lines[i]) == 0)
                marks[i] = Now();
        UiMessageBox box = driver.NextMessageBox(0);
        if (box.window) {
            finished = Now();
            driver.Press(box.window, IDOK);
        } else if (!driver.Running()) {
            fputs("bench_uninstall_program: the program ended without its message\n", stderr);
            return 1;
        }
        // Looked at 100 times a second: often enough for the figures, seldom enough not
        // to take the processor from the program it measures.
        Sleep(10);
    }
    driver.WaitForExit(60000);
    const double ended = Now();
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
