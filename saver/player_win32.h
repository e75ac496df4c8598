// Plays the chosen module into a window: a new display module through its Module entry,
// an old one through the bridge.  The module draws straight into the window's own device
// context: a step changes a few hundred pixels, and copying a whole offscreen picture to
// the screen for them cost more than the module itself (so the window's class has
// CS_OWNDC).  Whatever goes wrong is shown as one line in the window (and kept as the
// window's text), never as a crash.
#pragma once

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
    HDC dc;       // the window's own
    RECT area;    // where it plays in the window: the whole of it, or one monitor's part
    bool shared;  // the window holds other players' areas too
    int width;
    int height;
    char modulePath[MAX_PATH];
    char copyFolder[MAX_PATH];  // a private copy of the module lives here; empty for none
    bool playingModule;         // a new module between Initialize and End
    bool playingLegacy;         // an old module loaded through the bridge
    ModuleControls controls;    // values: what the module plays with now
    HostSession session;
    LegacyBridge bridge;
    LegacySound sound;
    char line[Player_LineSize];  // shown in the corner; empty for none
};

// Starts the module the settings choose: the stored one as it
// stands now, else the first module of the places that plays.  A failure leaves a black
// canvas with the reason in the line.
void Player_Open(Player* player, HWND window, const RECT& area, const SaverSettings& settings);
// Plays what first plays, in another area of the same window, from a private copy of the
// module: a module keeps one animation per loaded copy, and every monitor has its own.
// An old module plays once only (the bridge holds one), so the area stays black.  0 when
// nothing plays there.
int Player_OpenBeside(Player* player, const Player& first, const RECT& area, int index);
// Starts choice with values (its stored ones when null) and, for
// an old module, sound (its stored one when null).  1 when it plays; 0 with the reason
// in the line.
int Player_OpenChoice(Player* player, HWND window, const RECT& area, const ModuleChoice& choice,
                      const int32_t* values, const LegacySound* sound);
// One animation step, with the line drawn again over it.
void Player_Step(Player* player);
// Reads the module's values again; a change reaches the module at once (a new module is
// started again with them, an old one gets them through the bridge).
void Player_ReloadValues(Player* player);
// The same with values given, as the settings dialog has them before they are saved.
void Player_SetValues(Player* player, const int32_t* values, const LegacySound& sound);
// What a step cannot draw again: black where the window was uncovered (the module's
// pixels come back as it animates), and the line.
void Player_Paint(const Player* player, const RECT& uncovered);
// Ends the module (End, or the bridge's unload) and gives back everything it took.
void Player_Close(Player* player);

// The text of string id filled with one argument, in the user's language.
void Saver_Message(int id, const char* argument, char* out, size_t outSize);
