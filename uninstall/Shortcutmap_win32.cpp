// The shortcut map of one removal: the shortcuts listed once, found by target.
#include <windows.h>

#include <string.h>

#include "Shortcutmap_win32.h"

namespace {

void AddShortcut(const char* link, const char* target, void* context)
{
    UninstShortcutMap* map = static_cast<UninstShortcutMap*>(context);
    // When the array cannot grow, this shortcut is left out and count stays unchanged, so every
    // entry below count is filled in.
    if (!UninstArray_Grow(&map->shortcuts, &map->capacity, map->count))
        return;
    UninstShortcut* shortcut = &map->shortcuts[map->count++];
    DmText_Copy(shortcut->link, link, sizeof shortcut->link);
    DmText_Copy(shortcut->target, target, sizeof shortcut->target);
}

}  // namespace

void UninstShortcutMap_Build(UninstShortcutMap* map, const char* startMenuFolder)
{
    // Set before anything can fail, so that DeleteShortcuts does not list the folders again for
    // each file.
    map->built = true;
    ForEachShortcutToCheck(startMenuFolder, AddShortcut, map);
    // The index is sized by count, so it can only be set up once the listing is complete.
    if (!UninstHashIndex_Init(&map->byTarget, map->count))
        return;
    for (uint32_t i = 0; i < map->count; ++i)
        UninstHashIndex_Add(&map->byTarget, UninstText_HashNoCase(map->shortcuts[i].target, 0), i);
}

void UninstShortcutMap_DeleteShortcutsTo(UninstShortcutMap* map, const char* target)
{
    const uint32_t hash = UninstText_HashNoCase(target, 0);
    uint32_t cursor = 0;
    // Different targets may share a hash and several shortcuts one target, so each match is
    // compared by text and the search goes on after a hit.
    for (uint32_t i = UninstHashIndex_Next(&map->byTarget, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(&map->byTarget, hash, &cursor)) {
        UninstShortcut* shortcut = &map->shortcuts[i];
        if (shortcut->link[0] != '\0' && lstrcmpiA(shortcut->target, target) == 0) {
            DeleteFileA(shortcut->link);
            // The index still holds this entry; the empty link makes later calls pass over it.
            shortcut->link[0] = '\0';
        }
    }
}

void UninstShortcutMap_Free(UninstShortcutMap* map)
{
    free(map->shortcuts);
    UninstHashIndex_Free(&map->byTarget);
    // Also clears built, so the next removal lists its shortcuts afresh.
    memset(map, 0, sizeof *map);
}
