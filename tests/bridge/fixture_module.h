// The scripted old module that the Wine tests load: it answers messages as the test
// tells it and records what it saw of the two blocks at every call.  The test loads the
// module itself first, so that its script and record outlive each load by the host.
#pragma once

// The string resource the module loads through ModuleParams.moduleInstance.
#define FIXTURE_MODULE_STRING_ID 1
#define FIXTURE_MODULE_STRING "Lights over the harbour"

#ifndef RC_INVOKED
#include "legacymodule.h"

struct FixtureEvent {
    Word16 message;
    Word16 dc;
    Word16 values[4];
    Word16 hostWindow;
    Word16 clientWidth;
    Word16 clientHeight;
    Word16 clipRegion;
    Word16 moduleInstance;
    Word16 paletteHandle;
    Word16 controlVisible[4];
    Word16 usesSound;
    uint8_t paletteRed1;  // red of the selected palette's entry 1
    char signature[9];
    char text[32];  // the text buffer as the module found it
};

typedef void (*FixtureModuleResetProc)(void);
typedef void (*FixtureModuleAnswerProc)(Word16 message, Word16 result);
typedef void (*FixtureModuleOpenProc)(int hiddenControl, int usesSound);
typedef void (*FixtureModuleOwnTextProc)(Word16 message, const char* text);
typedef void (*FixtureModuleOwnStringProc)(Word16 message);
typedef int (*FixtureModuleEventsProc)(FixtureEvent* events, int max);

// The colour the module draws with once started, so that the host's restore shows.
#define FIXTURE_MODULE_TEXT_COLOR 0x00030201
// Messages from FIXTURE_MODULE_DRAW_BASE on are the saver host's own; the module answers
// each by drawing one pixel of FIXTURE_MODULE_TEXT_COLOR at (message - base, 0).
#define FIXTURE_MODULE_DRAW_BASE 20
#endif
