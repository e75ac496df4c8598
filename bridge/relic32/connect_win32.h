// Connects relic32 to relic16 when relic32 is loaded, in the place of the system's
// flat-thunk service: relic16.dll is loaded from relic32's own folder, its table
// THUNK_THUNKDATA16 is looked up and checked for our tag and checksum, and the eight
// targets are then called through that table.
#pragma once

#include "relicthunk.h"

#include <windows.h>

// The 32-bit half's table: tag and checksum, then what the connection keeps.
struct RelicThunkData32 {
    char tag[4];
    uint32_t checksum;
    RelicThunkData16* peer;
    HMODULE library;
};

// Called for every reason of the library entry.  Attach answers FALSE when relic16.dll
// cannot be loaded or its table does not match, so that the loader refuses relic32.
// processEnding is the entry's reserved argument at detach: the process is going away
// and the peer is left to the loader.
BOOL RelicThunk_Connect32(RelicThunkData32* data, const char* table16, const char* library16,
                          HINSTANCE instance, DWORD reason, bool processEnding);

// The targets of a connected table; only called once the attach succeeded.
const RelicTargetTable& RelicThunk_Targets(const RelicThunkData32* data);
