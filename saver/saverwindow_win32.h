// The windows that play a module: the saver's own (full screen or in the display
// settings' preview, through the framework's ScreenSaverProc) and the live preview inside
// the settings dialog, which plays the module the dialog shows with its values as they
// stand.
#pragma once

#include "modulelist_win32.h"
#include "saversettings_win32.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The window class of the preview in the settings dialog; registered before the dialog
// is made.  1 on success.
extern const char Preview_ClassName[];
int Preview_Register(HINSTANCE instance);

// Plays choice in the preview with values and, for an old module, sound, at
// stepsPerSecond.  1 when it plays; 0 with the reason in reason.
int Preview_Play(HWND preview, const ModuleChoice& choice, const int32_t* values,
                 const LegacySound& sound, int stepsPerSecond, char* reason, size_t reasonSize);
// New values for what plays now, reaching the module at once.
void Preview_SetValues(HWND preview, const int32_t* values, const LegacySound& sound);
// Ends what plays; the preview shows black.
void Preview_Stop(HWND preview);
