// The cost of an installation: setup.exe /S of N files of 64 KB (and of the suite's own
// payload), as its own process from start to exit, against a bare CopyFileA loop over
// the same files.  Prints figures; never fails on a time.
//   bench_setup.exe MEDIA_DIR WORK_DIR N...
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_harness_win32.h"
#include "test_process_win32.h"
#include "test_scratch_win32.h"

namespace {

const DWORD kFileSize = 64 * 1024;

// Seconds that setup.exe /S takes from its start to its exit; negative when it failed.
double TimeSetup(const std::string& media, const std::string& destination)
{
    ChildProcess setup;
    const std::string program = media + "\\setup.exe";
    ChildProcess::Options options;
    // Borrows the string's buffer, so program has to outlive the Start call.
    options.application = program.c_str();
    const double start = BenchNow();
    if (!setup.Start("\"" + program + "\" /S /D \"" + destination + "\"", options))
        return -1;
    DWORD code = setup.ExitCode(600000);
    const double end = BenchNow();
    return code == 0 ? end - start : -1;
}

// Seconds for the copies alone, as the folder is made before the clock starts. Its result goes
// unchecked because the folder may exist already; if it could not be made, the first copy fails
// and the result is -1.
double TimeCopies(const std::string& media, const std::vector<std::string>& names,
                  const std::string& destination)
{
    CreateDirectoryA(destination.c_str(), nullptr);
    const double start = BenchNow();
    for (const std::string& name : names) {
        if (!CopyFileA((media + "\\" + name).c_str(), (destination + "\\" + name).c_str(), FALSE))
            return -1;
    }
    return BenchNow() - start;
}

void PrintRow(const char* what, double setup, double floor)
{
    // A floor of zero or -1 prints a ratio of 0.0 instead of dividing by it. A failed setup shows
    // as -1.000 with a negative ratio: -1 over 0.5 gives -2.0.
    printf("%-24s %9.3f %9.3f %8.1f\n", what, setup, floor, floor > 0 ? setup / floor : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_setup MEDIA_DIR WORK_DIR N...\n");
        return 2;
    }
    const std::string media = argv[1];
    const std::string work = argv[2];
    CreateDirectoryA(work.c_str(), nullptr);
    printf("%-24s %9s %9s %8s\n", "payload", "setup_s", "floor_s", "ratio");

    // Each name must exist in MEDIA_DIR, or the floor of this row becomes -1.
    const std::vector<std::string> suite = {"uninstall.exe", "Towerlight.dm", "Duskmere.scr",
                                            "relic32.dll", "relic16.dll"};
    const double suiteSetup = TimeSetup(media, work + "\\suite");
    PrintRow("the suite (5 files)", suiteSetup, TimeCopies(media, suite, work + "\\suite-floor"));

    for (int i = 3; i < argc; ++i) {
        const int n = atoi(argv[i]);
        // The argument's own text names the folders, so each count works in a set of its own.
        const std::string many = work + "\\media-" + argv[i];
        CreateDirectoryA(many.c_str(), nullptr);
        // TimeSetup starts the setup.exe inside the media folder it is given, so the generated
        // payload needs a copy there. It is left out of names, and so out of the floor.
        CopyFileA((media + "\\setup.exe").c_str(), (many + "\\setup.exe").c_str(), FALSE);
        std::string description =
            "[Overall]\r\nName=Bench\r\nPackages=Data\r\n[Data]\r\nFileCount=" + std::to_string(n) +
            "\r\n";
        std::vector<std::string> names;
        const std::string block(kFileSize, 'x');
        for (int f = 0; f < n; ++f) {
            names.push_back("f" + std::to_string(f) + ".dat");
            WriteWholeFile(many + "\\" + names.back(), block);
            // Keys count from 1 but file names from 0: with N = 2 the lines are File1 for f0.dat
            // and File2 for f1.dat, matching FileCount=2.
            description += "File" + std::to_string(f + 1) + "=N,N,N," + names.back() + ",Base\\" +
                names.back() + "\r\n";
        }
        WriteWholeFile(many + "\\packages.ini", description);
        char what[64];
        snprintf(what, sizeof what, "%d files of 64 KB", n);
        PrintRow(what, TimeSetup(many, work + "\\dest-" + argv[i]),
                 TimeCopies(many, names, work + "\\floor-" + argv[i]));
        // Each count's payload lies on the disk three times (media, installed, copied), about 19
        // MB for 100 files, so it goes before the next count is laid out.
        ScratchFolder::RemoveAll(many);
        ScratchFolder::RemoveAll(work + "\\dest-" + argv[i]);
        ScratchFolder::RemoveAll(work + "\\floor-" + argv[i]);
    }
    printf("setup: the whole program from start to exit (description, copies, journal,\n"
           "data files, registration); floor: CopyFileA alone over the same files\n");
    // A failed run shows only as -1 in its row; the exit code stays 0.
    return 0;
}
