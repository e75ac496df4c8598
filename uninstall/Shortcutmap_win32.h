// The shortcuts of one removal: the folders that may hold the installation's shortcuts
// are listed once and each shortcut resolved once, so that removing a file finds its
// shortcuts by target instead of resolving every shortcut again.
#pragma once

#include <stdint.h>

#include "arrays.h"
#include "dmlib_win32.h"

struct UninstShortcut {
    char link[DM_MAX_PATH];
    char target[DM_MAX_PATH];
};

struct UninstShortcutMap {
    bool built;
    UninstShortcut* shortcuts;
    uint32_t count;
    uint32_t capacity;
    UninstHashIndex byTarget;
};

// Lists the shortcuts to check for startMenuFolder (see ForEachShortcutToCheck).
void UninstShortcutMap_Build(UninstShortcutMap* map, const char* startMenuFolder);
// Deletes every listed shortcut whose target is target; each is deleted once.
void UninstShortcutMap_DeleteShortcutsTo(UninstShortcutMap* map, const char* target);
void UninstShortcutMap_Free(UninstShortcutMap* map);
