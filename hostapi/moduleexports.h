// What kind of display module a file is, told by the names its image exports, without
// loading it: a display module exports Module, an old module of the suite's 16-bit
// version MODULE.  The saver reads this of every file it might list, so nothing of a
// file runs before the user chooses it.
#pragma once

#include <stddef.h>

enum ModuleKind {
    ModuleKind_None = 0,     // not a module: no such export, or not an image at all
    ModuleKind_Display = 1,  // exports Module, decorated or plain
    ModuleKind_Legacy = 2,   // exports MODULE, played through the bridge
};

// The kind of the Portable Executable image in data (the file's bytes from its start).
// Every offset is checked against size, so a cut or damaged file is ModuleKind_None.
ModuleKind ModuleExports_Kind(const void* data, size_t size);
