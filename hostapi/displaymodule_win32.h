// A display module as the saver host sees it: a library loaded by path, its entry, and
// the resources that describe it, found in the user's language or the nearest one.
#pragma once

#include "controldesc.h"
#include "moduleentry.h"
#include "moduleexports.h"

#include <windows.h>

#include <cstddef>

struct DisplayModule {
    HMODULE library;
    ModuleEntry entry;
    LANGID language;  // the language the texts are looked up in first
};

// What the file at path is, from its exports; nothing of it is run.  A file that cannot
// be read, or is larger than any module, is ModuleKind_None.
ModuleKind DisplayModule_KindOf(const char* path);

// 1 with the module loaded and its entry found; 0 with the reason in error.
int DisplayModule_Load(const char* path, DisplayModule* out, char* error, size_t errorSize);
// The module's resources only, without running any of its code: what a host reads of an
// old module, which cannot be called directly.  1 when the file could be opened.
int DisplayModule_OpenResources(const char* path, DisplayModule* out);
void DisplayModule_Free(DisplayModule* module);

// A resource in the module's language, else one of the same primary language, else US
// English, else any: the bytes stay valid while the module is loaded.  1 when found.
int DisplayModule_FindResource(const DisplayModule& module, int type, int id, const void** data,
                               size_t* size, LANGID* found);

// The controls in display order, up to the end-of-list descriptor, the first missing id
// or maxControls.  Returns the count, or -1 (with the id in badId) for a damaged one.
int DisplayModule_ReadControls(const DisplayModule& module, ControlDesc* controls, int maxControls,
                               int* badId);

// The about text as the module holds it, a Rich Text Format document (not terminated);
// 0 when the module has none.
int DisplayModule_AboutRtf(const DisplayModule& module, const char** rtf, size_t* size);
// The about text as plain text; 0 when the module has none.
int DisplayModule_AboutText(const DisplayModule& module, char* out, size_t outSize);
