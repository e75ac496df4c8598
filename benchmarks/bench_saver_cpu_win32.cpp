// Plays the screen saver as Windows runs it (/s, Towerlight full screen) at a few step
// rates, and marks on standard output the stretch of each run that is measured:
//   measure STEPS WIDTHxHEIGHT   ...the saver plays for SECONDS...   done STEPS
// The processor time is read by run-benchmarks.sh on the host between the two marks,
// where the saver's process and the display server are seen whole (Wine reports no
// processor times for another process).
//   bench_saver_cpu SAVER.scr [SECONDS]
#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_process_win32.h"
#include "uidriver_win32.h"

namespace {

const char kSaverKey[] = "Software\\Duskmere\\Saver";

// One run at the given rate; false when the saver could not be run.
bool Measure(const char* saver, DWORD steps, int seconds)
{
    SHSetValueA(HKEY_CURRENT_USER, kSaverKey, "StepsPerSecond", REG_DWORD, &steps, sizeof steps);
    ChildProcess process;
    ChildProcess::Options options;
    options.application = saver;
    if (!process.Start(std::string("\"") + saver + "\" /s", options)) {
        fprintf(stderr, "bench_saver_cpu: cannot start %s (error %lu)\n", saver, GetLastError());
        return false;
    }
    UiWindowQuery query = {"WindowsScreenSaverClass", nullptr, process.id(), 0, 0};
    HWND window = Ui_FindTopWindow(&query, 15000);
    bool ok = window != nullptr;
    if (ok) {
        Sleep(1000);  // past the start-up and the first frames
        RECT screen;
        GetWindowRect(window, &screen);
        printf("measure %lu %ldx%ld\n", steps, screen.right - screen.left,
               screen.bottom - screen.top);
        fflush(stdout);
        Sleep(static_cast<DWORD>(seconds) * 1000);
        printf("done %lu\n", steps);
        fflush(stdout);
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    } else {
        fprintf(stderr, "bench_saver_cpu: the saver showed no window\n");
    }
    process.Wait(10000);  // and ended when it has not ended by then
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_saver_cpu SAVER.scr [SECONDS]\n");
        return 2;
    }
    int seconds = argc > 2 ? atoi(argv[2]) : 5;
    if (seconds < 1)
        seconds = 1;
    // The module beside the saver, chosen by default.
    SHDeleteValueA(HKEY_CURRENT_USER, kSaverKey, "Module");
    int failures = 0;
    for (DWORD steps : {10u, 30u, 60u})
        failures += !Measure(argv[1], steps, seconds);
    SHDeleteKeyA(HKEY_CURRENT_USER, kSaverKey);
    fflush(stdout);
    return failures ? 1 : 0;
}
