// The saver host's command line:
//   saverhost MODULE --list
//   saverhost MODULE --play   [--size WxH] [--fps N] [--seconds N] [--value ID=V]...
//   saverhost MODULE --render OUT.png [--frames N] [--size WxH] [--value ID=V]...
#pragma once

#include "hostrecord.h"

#include <cstddef>
#include <cstdint>

enum SaverMode {
    SaverMode_List,
    SaverMode_Play,
    SaverMode_Render,
};

constexpr size_t SaverOptions_PathSize = 260;

struct SaverOptions {
    char modulePath[SaverOptions_PathSize];
    SaverMode mode;
    char outputPath[SaverOptions_PathSize];  // --render
    int width;
    int height;
    int frames;   // --render
    int fps;      // --play
    int seconds;  // --play; 0 plays until the window is closed
    // Values given with --value, by control id - 1; the others keep their defaults.
    int32_t values[HostRecord_ControlValueCount];
    bool valueGiven[HostRecord_ControlValueCount];
};

// 1 when the command line is complete and sound; 0 with the reason in error.
int SaverOptions_Parse(int argc, const char* const* argv, SaverOptions* out, char* error,
                       size_t errorSize);

extern const char SaverOptions_Usage[];
