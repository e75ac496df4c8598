// The command line Windows hands a screen saver:
//   /s            play full screen
//   /p HWND       play inside the given preview window (also /l, Windows 3.x's name)
//   /c [HWND]     the settings dialog, owned by HWND when given; no argument does the same
//   /a HWND       change the password: this saver has none
// The option may start with "/" or "-", in either case, and its window may follow after
// a colon or blanks ("/p:1234", "-P 1234").
#pragma once

#include <cstdint>

enum SaverRun {
    SaverRun_Settings,
    SaverRun_Screen,
    SaverRun_Preview,
    SaverRun_Password,
    SaverRun_Invalid,
};

struct SaverArgs {
    SaverRun run;
    uintptr_t window;  // the window of /p, /c and /a; 0 when none was given
};

// Never fails: a command line it cannot read gives SaverRun_Invalid.
SaverArgs SaverArgs_Parse(const char* commandLine);
