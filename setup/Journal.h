// What one run of setup changed on the machine, in the order it changed it, so that a
// cancel or a failure can take back exactly that, last change first.  Every step knows
// the state before it: a file setup replaced is kept as a copy until the run ends.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum UndoKind {
    UNDO_DELETE_FILE,     // path: a file this run created
    UNDO_RESTORE_FILE,    // path: a file this run replaced; backup: its earlier bytes
    UNDO_REMOVE_FOLDER,   // path: a folder this run created
    UNDO_REGISTRY_VALUE,  // root, key, name: a value set; existed/type/data before
    UNDO_REGISTRY_KEY,    // root, key: a key this run created
    UNDO_PROFILE_KEY,     // path (INI file), key (section), name: existed/data before
    UNDO_SCREEN_SAVER,    // existed: whether the saver was active before
};

struct UndoStep {
    UndoKind kind;
    std::string path;
    std::string backup;
    uint32_t root =
        0;  // 0 HKEY_LOCAL_MACHINE, 1 HKEY_CURRENT_USER, 2 HKEY_CLASSES_ROOT, 3 HKEY_USERS
    std::string key;
    std::string name;
    bool existed = false;
    uint32_t type = 0;
    std::string data;
};

struct Journal {
    std::vector<UndoStep> steps;
};
