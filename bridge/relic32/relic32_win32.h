// The eight exports of relic32.dll, through which a 32-bit host plays old display
// modules.  They are exported undecorated and the caller removes the arguments.  A host
// loads the bridge at run time (it refuses to load without relic16.dll beside it) and
// binds each export by its name with the pointer type below.
#pragma once

#include <windows.h>

#include <stdint.h>

extern "C" {

// Binds the sound library, loads the old module at path and starts it with values (four
// control values); 1 when it plays.  On 0 text holds the module's own words, or the
// bridge's message when the sound library failed.
int LoadDMModule3216(HWND window, HDC dc, const int32_t* values, int volume, int mute,
                     const char* path, char* text, int textMax);
void UnloadDMModule3216(void);
// A message to the started module; its text, if any, lands in text.
int ModuleMessage3216(int message, char* text, int textMax);
void SetModuleCtrlValues3216(int volume, int mute, const int32_t* values);
void SetDMPalette3216(HPALETTE palette, int slot);
// Which controls the module at path shows (bit i for control i + 1) and whether it plays
// sound (16); -1 for a null argument.
int GetCtrlVisibility3216(const char* path, const int32_t* values);
int ButtonPushed3216(const char* path, HWND window, int button, const int32_t* values, char* text,
                     int textMax);
// The library handle of the file at path while it was loaded, or the loader's error code
// (below 32).
unsigned LoadAndUnload3216(const char* path);

}  // extern "C"

typedef decltype(&LoadDMModule3216) LoadDMModule3216Proc;
typedef decltype(&UnloadDMModule3216) UnloadDMModule3216Proc;
typedef decltype(&ModuleMessage3216) ModuleMessage3216Proc;
typedef decltype(&SetModuleCtrlValues3216) SetModuleCtrlValues3216Proc;
typedef decltype(&SetDMPalette3216) SetDMPalette3216Proc;
typedef decltype(&GetCtrlVisibility3216) GetCtrlVisibility3216Proc;
typedef decltype(&ButtonPushed3216) ButtonPushed3216Proc;
typedef decltype(&LoadAndUnload3216) LoadAndUnload3216Proc;

// The controls an old module shows, as GetCtrlVisibility3216 answers: bit i for control
// i + 1, and a bit for a module that plays sound.
constexpr int Relic32_ControlMask = 0x0F;
constexpr int Relic32_UsesSound = 0x10;
