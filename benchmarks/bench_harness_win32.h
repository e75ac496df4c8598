// What the Win32 benchmarks share: a clock, and for the benchmarks whose steps each run
// as their own process ("PROGRAM STEP N FOLDER"), the step dispatch and the floor, a
// bare loop of the one platform call that the measured work cannot do without.
#pragma once

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

// Seconds on the performance counter.
inline double BenchNow()
{
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Times done(i) for i in [0, count) and prints "floor SECONDS"; 1, with a message naming
// what, when not every call succeeded, since the figure would then be of less work.
template<typename Call>
int BenchFloor(const char* program, const char* what, int count, Call done)
{
    const double start = BenchNow();
    int succeeded = 0;
    for (int i = 0; i < count; ++i)
        succeeded += done(i) ? 1 : 0;
    const double end = BenchNow();
    if (succeeded != count) {
        fprintf(stderr, "%s: the floor %s %d of %d\n", program, what, succeeded, count);
        return 1;
    }
    printf("floor %.3f\n", end - start);
    return 0;
}

// Gives a file the last-write time of an hour ago.  A profile file written within the
// last seconds is parsed afresh by every profile call (its time cannot yet tell whether
// it changed again), which no data file left by an earlier setup ever is.
inline bool BenchAgeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 3600ull * 10000000ull;  // 100 ns units
    FILETIME hourAgo;
    hourAgo.dwLowDateTime = time.LowPart;
    hourAgo.dwHighDateTime = time.HighPart;
    const bool aged = SetFileTime(file, nullptr, nullptr, &hourAgo) != 0;
    CloseHandle(file);
    return aged;
}

struct BenchStep {
    const char* name;
    int (*run)(int n, const std::string& folder);
};

// Runs the step argv[1] with N = argv[2] (at least minimumN) and FOLDER = argv[3]; 2
// with the usage when the arguments do not name one.
template<size_t stepCount>
int BenchRunStep(const char* program, int minimumN, const BenchStep (&steps)[stepCount], int argc,
                 char** argv)
{
    if (argc == 4 && atoi(argv[2]) >= minimumN) {
        for (const BenchStep& step : steps) {
            if (std::string(step.name) == argv[1])
                return step.run(atoi(argv[2]), argv[3]);
        }
    }
    std::string names;
    for (const BenchStep& step : steps)
        names += (names.empty() ? "" : "|") + std::string(step.name);
    fprintf(stderr, "usage: %s %s N FOLDER\n", program, names.c_str());
    return 2;
}
