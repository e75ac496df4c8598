/*
 * Ties the 32-bit half to its 16-bit peer for the life of the process. Attach loads the peer
 * library, checks its exported table and stores table and library handle in the caller's record;
 * detach undoes both. Looking up the targets reads through that record, so it needs a successful
 * attach first.
 */
#include "connect_win32.h"

#include <string.h>

namespace {

// The peer is looked for beside relic32 itself: the two are delivered together, and the
// saver host that loads relic32 usually runs from another folder.
int PeerPath(HINSTANCE instance, const char* library16, char* path, DWORD pathSize)
{
    DWORD length = GetModuleFileNameA(instance, path, pathSize);
    // A truncated path is reported as a length equal to the buffer size, so that counts as failure
    // too.
    if (length == 0 || length >= pathSize)
        return 0;
    char* name = path;
    // CharNextA steps over whole double-byte characters, so a trail byte equal to a backslash is
    // not taken for a separator.
    for (char* p = path; *p; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    size_t folderLength = static_cast<size_t>(name - path);
    // The 1 is the terminator: with MAX_PATH 260 and the 11 characters of relic16.dll, a folder
    // part of up to 248 fits.
    if (folderLength + strlen(library16) + 1 > pathSize)
        return 0;
    lstrcpynA(name, library16, static_cast<int>(pathSize - folderLength));
    return 1;
}

BOOL Connect(RelicThunkData32* data, const char* table16, const char* library16, HINSTANCE instance)
{
    char path[MAX_PATH];
    if (!PeerPath(instance, library16, path, sizeof path))
        return FALSE;
    HMODULE library = LoadLibraryA(path);
    if (!library)
        return FALSE;
    RelicThunkData16* peer = reinterpret_cast<RelicThunkData16*>(GetProcAddress(library, table16));
    // The match test comes first because it also rejects a null table, which the checksum
    // comparison would read.
    if (!RelicThunk_Matches(peer) || data->checksum != peer->checksum) {
        FreeLibrary(library);
        return FALSE;
    }
    ++peer->connections;
    data->peer = peer;
    data->library = library;
    return TRUE;
}

void Disconnect(RelicThunkData32* data, bool processEnding)
{
    if (!data->peer)
        return;
    // The counter lies in the peer's own memory, so it is lowered before the library can be
    // unloaded.
    --data->peer->connections;
    if (!processEnding)
        FreeLibrary(data->library);
    data->peer = 0;
    data->library = 0;
}

}  // namespace

BOOL RelicThunk_Connect32(RelicThunkData32* data, const char* table16, const char* library16,
                          HINSTANCE instance, DWORD reason, bool processEnding)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return Connect(data, table16, library16, instance);
    case DLL_PROCESS_DETACH:
        Disconnect(data, processEnding);
        return TRUE;
    default:
        return TRUE;
    }
}

const RelicTargetTable& RelicThunk_Targets(const RelicThunkData32* data)
{
    return *data->peer->targets;
}
