// The bridge to old modules as the saver uses it: relic32.dll beside the saver or in the
// suite's folder, with relic16.dll and the suite's dm_snd.dll in the same folder, and the
// exports the saver calls.
#pragma once

#include "relic32_win32.h"

#include <cstddef>

struct LegacyBridge {
    HMODULE library;
    LoadDMModule3216Proc load;
    UnloadDMModule3216Proc unload;
    ModuleMessage3216Proc message;
    SetModuleCtrlValues3216Proc setValues;
    GetCtrlVisibility3216Proc visibility;
};

// 1 with every export found.  0 leaves nothing loaded and names in culprit the file that
// is really at fault: relic32.dll when it is nowhere or damaged, relic16.dll when it is
// missing beside it or does not match it.
int LegacyBridge_Load(LegacyBridge* bridge, char* culprit, size_t culpritSize);
void LegacyBridge_Free(LegacyBridge* bridge);
