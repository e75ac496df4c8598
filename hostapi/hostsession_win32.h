// The record the saver host hands a module on every call, filled as a host fills it.
#pragma once

#include "displaymodule_win32.h"

struct HostSession {
    ModuleEntry entry;
    HostRecord record;
};

// The drawing area is (0, 0)-(width, height) of dc; values holds count control values.
void HostSession_Init(HostSession* session, ModuleEntry entry, HDC dc, int width, int height,
                      const int32_t* values, int count);
int HostSession_Send(HostSession* session, int message);
// HostSession_Init, then Initialize and Start: the module ready for its first DrawFrame.
void HostSession_Begin(HostSession* session, ModuleEntry entry, HDC dc, int width, int height,
                       const int32_t* values, int count);
