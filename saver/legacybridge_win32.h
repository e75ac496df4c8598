// The bridge to old modules as the saver uses it: relic32.dll from the saver's own folder
// (relic16.dll and the suite's dm_snd.dll lie beside it) and the exports the saver calls.
#pragma once

#include "relic32_win32.h"

struct LegacyBridge {
    HMODULE library;
    LoadDMModule3216Proc load;
    UnloadDMModule3216Proc unload;
    ModuleMessage3216Proc message;
    SetModuleCtrlValues3216Proc setValues;
    GetCtrlVisibility3216Proc visibility;
};

// 1 with every export found; 0 leaves nothing loaded.
int LegacyBridge_Load(LegacyBridge* bridge);
void LegacyBridge_Free(LegacyBridge* bridge);
