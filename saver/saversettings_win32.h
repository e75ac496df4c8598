// What the saver keeps in the registry, below HKEY_CURRENT_USER\Software\Duskmere\Saver:
//   Module          (string) the chosen module: its file name when it lies beside the saver
//                            or in the suite's folder, else its full path; empty: the
//                            first module that plays
//   ModuleFolder    (string) a further folder of modules (OldModuleFolder before it, still
//                            read when ModuleFolder is not there)
//   StepsPerSecond  (dword)  animation steps a second
// and, per module, in a subkey named after the module's file name:
//   Control1 ... ControlN (dword) the control values, in descriptor order
//   Volume, Mute          (dword) an old module's sound: volume in percent, mute 0 or 1
// Nothing read from there is trusted: a value of the wrong type or size counts as missing,
// and numbers are brought into range by their users.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int SaverSettings_DefaultSteps = 30;
constexpr int SaverSettings_MinSteps = 1;
constexpr int SaverSettings_MaxSteps = 100;
// A legacy module takes four control values through the bridge.
constexpr int SaverSettings_LegacyValueCount = 4;

struct SaverSettings {
    char module[MAX_PATH];
    char moduleFolder[MAX_PATH];
    int stepsPerSecond;
};

void SaverSettings_Load(SaverSettings* settings);
// 1 when every value was written.
int SaverSettings_Save(const SaverSettings& settings);

// Control values of the module at modulePath, by control id - 1: present[i] tells
// whether value i was stored (and of the right type).
void ModuleValues_Load(const char* modulePath, int32_t* values, bool* present, int count);
int ModuleValues_Save(const char* modulePath, const int32_t* values, int count);

struct LegacySound {
    int32_t volume;
    int32_t mute;
};
LegacySound LegacySound_Load(const char* modulePath);
int LegacySound_Save(const char* modulePath, const LegacySound& sound);
