// relic16.dll: the legacy host's exports (defined with the host logic), its thunk table,
// the global memory services for old modules, and the library entry.
#include "legacyhost.h"
#include "legacyplatform_win32.h"

namespace {
Win32LegacyPlatform g_platform;
}

extern "C" void* LEGACY_CALL GlobalLock16(Word16 handle)
{
    return g_platform.GlobalLock16(handle);
}

extern "C" int LEGACY_CALL GlobalUnlock16(Word16 handle)
{
    g_platform.GlobalUnlock16(handle);
    return 0;
}

extern "C" void* LEGACY_CALL ModuleInstance32(Word16 instance)
{
    return g_platform.Module32(instance);
}

// The 32-bit half connects to THUNK_THUNKDATA16 from its own entry, so this side has
// nothing to do for the thunk beyond exporting the table.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        return LegacyHost_Attach(&g_platform) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        LegacyHost_Detach();
        return TRUE;
    default:
        return TRUE;
    }
}
