// The legacy module host: loads one old display module at a time, fills the two blocks
// it expects, drives its MODULE entry and looks after the host's device context, clip
// region, palettes, sound settings and the text the module hands back.  All of its state
// is this library's global data.  The functions below are relic16.dll's exports; the
// 32-bit half reaches them through the thunk table THUNK_THUNKDATA16.
#pragma once

#include "legacyplatform.h"
#include "relicthunk.h"

// Library attach: allocates and locks SysInfo and ModuleParams; 0 when that fails, and
// the library must then not load.  Detach unlocks and frees both.
int LegacyHost_Attach(LegacyPlatform* platform);
void LegacyHost_Detach();

// The eight-character signature the host writes into every SysInfo.
#define LEGACY_HOST_SIGNATURE "DMBRIDGE"

enum { LegacyHost_PaletteSlots = 4, LegacyHost_TextSize = 260 };

extern "C" {
Word16 LEGACY_CALL LOADDMMODULE16(Word16 window, Word16 dc, const Word16* values, Word16 volume,
                                  Word16 mute, const char* path, char* text, Word16 textMax,
                                  Word16* error);
void LEGACY_CALL UNLOADDMMODULE16(void);
Word16 LEGACY_CALL MODULEMESSAGE16(Word16 message, char* text, Word16 textMax);
void LEGACY_CALL SETMODULECTRLVALUES16(Word16 volume, Word16 mute, const Word16* values);
void LEGACY_CALL SETDMPALETTE16(Word16 palette, Word16 slot);
Word16 LEGACY_CALL GETCTRLVISIBILITY16(const char* path, const Word16* values);
Word16 LEGACY_CALL BUTTONPUSHED16(const char* path, Word16 window, Word16 button,
                                  const Word16* values, char* text, Word16 textMax, Word16* error);
Word16 LEGACY_CALL LOADANDUNLOAD16(const char* path);

extern RelicThunkData16 THUNK_THUNKDATA16;
}
