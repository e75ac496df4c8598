// The display module loaded as a host loads it, and a record to call it with.
#pragma once

#include "dibcanvas_win32.h"
#include "moduleentry.h"

#include <windows.h>

#include <cstring>

// Loads Towerlight.dm from the test's own folder, where the build puts it.
struct LoadedModule {
    HMODULE library = LoadLibraryA("Towerlight.dm");
    // Through void*: FARPROC and the entry's type differ in their arguments.
    ModuleEntry entry = library ? reinterpret_cast<ModuleEntry>(reinterpret_cast<void*>(
                                      GetProcAddress(library, ModuleEntry_ExportName)))
                                : nullptr;
    ~LoadedModule()
    {
        if (library)
            FreeLibrary(library);
    }
};

inline bool AllEqual(const DibCanvas& canvas, uint32_t colour)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) != colour)
                return false;
    return true;
}

// A record as a host fills it: everything the module does not read stays zero.
inline HostRecord MakeRecord(HDC dc, int left, int top, int right, int bottom, int buildings,
                             int heightPercent, int flasher)
{
    HostRecord r;
    memset(&r, 0, sizeof r);
    r.hdc = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dc));
    r.drawRect = HostRect{left, top, right, bottom};
    r.controlValues[0] = buildings;
    r.controlValues[1] = heightPercent;
    r.controlValues[2] = flasher;
    return r;
}

inline int Send(const LoadedModule& m, HostRecord& r, int message)
{
    r.message = message;
    return m.entry(&r);
}
