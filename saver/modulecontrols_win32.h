// A module's controls as the saver presents them and plays with them: the descriptors
// in the user's language and the values they start with, from what the user saved,
// brought into range.  The settings dialog and the player read them the same way.
#pragma once

#include "displaymodule_win32.h"
#include "modulelist_win32.h"

struct ModuleControls {
    DisplayModule module;  // a new module loaded with its entry; an old one as data only
    ControlDesc desc[HostRecord_ControlValueCount];
    int32_t values[HostRecord_ControlValueCount];  // unused ones are 0
    int count;
};

// A new module must load and have its entry; an old one is opened for its resources only
// (a file that cannot be opened that way just has no controls).  An old module takes four
// values through the bridge, so at most four of its controls count.  1 on success; 0 with
// the string id of the fault in fault, and nothing left loaded.
int ModuleControls_Open(const ModuleChoice& choice, ModuleControls* controls, int* fault);
// The stored values again, as they would start now.
void ModuleControls_ReadValues(const ModuleControls& controls, const char* modulePath,
                               int32_t* values);
void ModuleControls_Close(ModuleControls* controls);
