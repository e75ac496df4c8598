// The bridge to old modules as the saver uses it: relic32.dll from the saver's own folder
// (relic16.dll and the suite's dm_snd.dll lie beside it) and the exports the saver calls.
#pragma once

#include <windows.h>

#include <cstdint>

// The controls an old module shows, as the bridge answers: bit i for control i + 1 ...
constexpr int LegacyBridge_ControlMask = 0x0F;
// ... and a bit for a module that plays sound.
constexpr int LegacyBridge_UsesSound = 0x10;

struct LegacyBridge {
    HMODULE library;
    int (*load)(HWND window, HDC dc, const int32_t* values, int volume, int mute, const char* path,
                char* text, int textMax);
    void (*unload)(void);
    int (*message)(int message, char* text, int textMax);
    void (*setValues)(int volume, int mute, const int32_t* values);
    int (*visibility)(const char* path, const int32_t* values);
};

// 1 with every export found; 0 leaves nothing loaded.
int LegacyBridge_Load(LegacyBridge* bridge);
void LegacyBridge_Free(LegacyBridge* bridge);
