#include "legacybridge_win32.h"

#include "modulelist_win32.h"

#include <cstring>

namespace {

const char kBridgeName[] = "relic32.dll";

template<typename T>
void Bind(HMODULE library, const char* name, T* function)
{
    // Through void*: FARPROC and the export's own type differ in their arguments.
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

int LegacyBridge_Load(LegacyBridge* bridge)
{
    memset(bridge, 0, sizeof *bridge);
    char path[MAX_PATH];
    if (!ModuleList_SaverFolder(path, sizeof path) ||
        strlen(path) + sizeof kBridgeName > sizeof path)
        return 0;
    strcat(path, kBridgeName);
    bridge->library = LoadLibraryA(path);
    if (!bridge->library)
        return 0;
    Bind(bridge->library, "LoadDMModule3216", &bridge->load);
    Bind(bridge->library, "UnloadDMModule3216", &bridge->unload);
    Bind(bridge->library, "ModuleMessage3216", &bridge->message);
    Bind(bridge->library, "SetModuleCtrlValues3216", &bridge->setValues);
    Bind(bridge->library, "GetCtrlVisibility3216", &bridge->visibility);
    if (bridge->load && bridge->unload && bridge->message && bridge->setValues &&
        bridge->visibility)
        return 1;
    LegacyBridge_Free(bridge);
    return 0;
}

void LegacyBridge_Free(LegacyBridge* bridge)
{
    if (bridge->library)
        FreeLibrary(bridge->library);
    memset(bridge, 0, sizeof *bridge);
}
