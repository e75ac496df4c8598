// The record a saver host fills and passes to a display module's Module entry on every
// call.  Host and module are built separately, so the layout is fixed to the byte: the
// field offsets are checked below, on every compiler that builds either side.
#pragma once

#include <cstddef>
#include <cstdint>

enum ModuleMessage : int32_t {
    ModuleMessage_Initialize = 2,
    ModuleMessage_Start = 3,
    ModuleMessage_DrawFrame = 4,
    ModuleMessage_End = 5,
};

struct HostRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

constexpr int HostRecord_ControlValueCount = 69;

// Bytes the module does not read belong to the host; a host built from this header
// zeroes them.
struct HostRecord {
    uint8_t hostReserved0[24];
    uint32_t hdc;  // a 32-bit device-context handle, read again on every call
    uint8_t hostReserved1[16];
    HostRect drawRect;
    uint8_t hostReserved2[4];
    int32_t controlValues[HostRecord_ControlValueCount];  // one per control descriptor
    int32_t message;
};

static_assert(offsetof(HostRecord, hdc) == 24, "hdc at 24");
static_assert(offsetof(HostRecord, drawRect) == 44, "drawRect at 44");
static_assert(offsetof(HostRecord, drawRect.bottom) == 56, "drawRect.bottom at 56");
static_assert(offsetof(HostRecord, controlValues) == 64, "controlValues at 64");
static_assert(offsetof(HostRecord, message) == 340, "message at 340");
static_assert(sizeof(HostRecord) >= 344, "the record is at least 344 bytes");
