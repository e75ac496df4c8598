// Plays the chosen module into a window: a new display module through its Module entry,
// an old one through the bridge.  The module draws into an offscreen canvas of the
// window's size, which is copied to the window after every step, so nothing flickers.
// Whatever goes wrong is shown as one line in the window (and kept as the window's text),
// never as a crash.
#pragma once

#include "dibcanvas_win32.h"
#include "hostsession_win32.h"
#include "legacybridge_win32.h"
#include "modulecontrols_win32.h"
#include "saversettings_win32.h"

#include <windows.h>

constexpr int Player_LineSize = 260;
// The step an old module is sent once per animation step.
constexpr int Player_LegacyStepMessage = 2;

struct Player {
    HWND window;
    DibCanvas* canvas;
    char modulePath[MAX_PATH];
    bool playingModule;       // a new module between Initialize and End
    bool playingLegacy;       // an old module loaded through the bridge
    ModuleControls controls;  // values: what the module plays with now
    HostSession session;
    LegacyBridge bridge;
    LegacySound sound;
    char line[Player_LineSize];  // shown in the corner; empty for none
};

// Prepares the canvas and starts the module the settings choose: the stored one as it
// stands now, else the first module of the places that plays.  A failure leaves a black
// canvas with the reason in the line.
void Player_Open(Player* player, HWND window, const SaverSettings& settings);
// Prepares the canvas and starts choice with values (its stored ones when null) and, for
// an old module, sound (its stored one when null).  1 when it plays; 0 with the reason
// in the line.
int Player_OpenChoice(Player* player, HWND window, const ModuleChoice& choice,
                      const int32_t* values, const LegacySound* sound);
// One animation step.
void Player_Step(Player* player);
// Reads the module's values again; a change reaches the module at once (a new module is
// started again with them, an old one gets them through the bridge).
void Player_ReloadValues(Player* player);
// The same with values given, as the settings dialog has them before they are saved.
void Player_SetValues(Player* player, const int32_t* values, const LegacySound& sound);
// The canvas and the line onto dc, the window's device context.
void Player_Present(const Player* player, HDC dc);
// Ends the module (End, or the bridge's unload) and gives back everything it took.
void Player_Close(Player* player);

// The text of string id filled with one argument, in the user's language.
void Saver_Message(int id, const char* argument, char* out, size_t outSize);
