#include "legacybridge_win32.h"

#include "modulelist_win32.h"

#include <cstdio>
#include <cstring>

namespace {

const char kBridgeName[] = "relic32.dll";
const char kLegacyHostName[] = "relic16.dll";

template<typename T>
void Bind(HMODULE library, const char* name, T* function)
{
    // Through void*: FARPROC and the export's own type differ in their arguments.
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

bool FileIn(const char* folder, const char* name, char* path, size_t pathSize)
{
    int n = snprintf(path, pathSize, "%s%s", folder, name);
    return n > 0 && static_cast<size_t>(n) < pathSize;
}

bool Exists(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder the bridge is taken from: the first of the saver's and the suite's folders
// that holds relic32.dll; the saver's when neither does.
void BridgeFolder(char* folder, size_t folderSize)
{
    char saver[MAX_PATH], suite[MAX_PATH], path[MAX_PATH];
    ModuleList_SaverFolder(saver, sizeof saver);
    if (ModuleList_SuiteFolder(suite, sizeof suite) &&
        !(FileIn(saver, kBridgeName, path, sizeof path) && Exists(path)) &&
        FileIn(suite, kBridgeName, path, sizeof path) && Exists(path)) {
        lstrcpynA(folder, suite, static_cast<int>(folderSize));
        return;
    }
    lstrcpynA(folder, saver, static_cast<int>(folderSize));
}

// Why relic32.dll would not load from folder.  It refuses to load without a relic16.dll
// beside it that matches it, so a missing or mismatched relic16.dll is the culprit
// whenever relic32.dll itself is there and readable.
void Blame(const char* folder, char* culprit, size_t culpritSize)
{
    char bridge[MAX_PATH], host[MAX_PATH];
    if (!FileIn(folder, kBridgeName, bridge, sizeof bridge) ||
        !FileIn(folder, kLegacyHostName, host, sizeof host)) {
        lstrcpynA(culprit, kBridgeName, static_cast<int>(culpritSize));
        return;
    }
    HMODULE asData =
        Exists(bridge) ? LoadLibraryExA(bridge, nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
    if (asData)
        FreeLibrary(asData);
    lstrcpynA(culprit, asData ? host : bridge, static_cast<int>(culpritSize));
}

}  // namespace

int LegacyBridge_Load(LegacyBridge* bridge, char* culprit, size_t culpritSize)
{
    memset(bridge, 0, sizeof *bridge);
    char folder[MAX_PATH], path[MAX_PATH];
    BridgeFolder(folder, sizeof folder);
    if (FileIn(folder, kBridgeName, path, sizeof path)) {
        // The sound library is looked for by name; the suite keeps it beside the bridge,
        // which need not be the saver's folder.
        SetDllDirectoryA(folder);
        bridge->library = LoadLibraryA(path);
    }
    if (!bridge->library) {
        SetDllDirectoryA(nullptr);
        Blame(folder, culprit, culpritSize);
        return 0;
    }
    Bind(bridge->library, "LoadDMModule3216", &bridge->load);
    Bind(bridge->library, "UnloadDMModule3216", &bridge->unload);
    Bind(bridge->library, "ModuleMessage3216", &bridge->message);
    Bind(bridge->library, "SetModuleCtrlValues3216", &bridge->setValues);
    Bind(bridge->library, "GetCtrlVisibility3216", &bridge->visibility);
    if (bridge->load && bridge->unload && bridge->message && bridge->setValues &&
        bridge->visibility)
        return 1;
    LegacyBridge_Free(bridge);
    lstrcpynA(culprit, path, static_cast<int>(culpritSize));
    return 0;
}

void LegacyBridge_Free(LegacyBridge* bridge)
{
    if (bridge->library) {
        FreeLibrary(bridge->library);
        SetDllDirectoryA(nullptr);
    }
    memset(bridge, 0, sizeof *bridge);
}
