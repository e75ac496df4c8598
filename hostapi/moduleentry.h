// The one entry a display module exports: Module, called with the host record for every
// message.  Module and host are built apart, so the calling convention and the exported
// name are part of the interface: the callee removes the one argument, and the name
// carries the decoration of that convention.
#pragma once

#include "hostrecord.h"

#if defined(_WIN32)
#define MODULE_ENTRY_CALL __stdcall
#else
#define MODULE_ENTRY_CALL
#endif

typedef int(MODULE_ENTRY_CALL* ModuleEntry)(const HostRecord* record);

// The name a host looks the entry up by.
constexpr char ModuleEntry_ExportName[] = "_Module@4";

// What a module defines; the answer is 0 for every message.
extern "C" int MODULE_ENTRY_CALL Module(const HostRecord* record);
