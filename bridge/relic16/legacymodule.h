// What an old display module and the legacy host share: the entry point MODULE, the two
// blocks the host hands over, the message codes and the results the host understands.
//
// Old modules of this build are 32-bit DLLs that keep the 16-bit argument list.  A module
// built with any compiler or assembler follows these rules for MODULE:
//
//  - It is exported under the plain name "MODULE", without decoration.
//  - It takes three arguments: the message code, the device context, and the handle of
//    the SysInfo block.  Each is a 16-bit word in a 32-bit stack slot of its own, the word
//    in the slot's low half; the module reads only the low 16 bits, since nothing is
//    promised about the high half.
//  - The host pushes the arguments last to first (the SysInfo handle first, the message
//    last), so that on entry [esp] is the return address, [esp+4] the message, [esp+8]
//    the device context and [esp+12] the SysInfo handle.  The stack is 4-byte aligned.
//  - The module removes the 12 bytes of arguments when it returns (ret 12).
//  - The result is a 16-bit word in AX; the host reads nothing else of EAX.
//  - EBX, ESI, EDI and EBP keep their values across the call, EAX, ECX and EDX need not;
//    the direction flag is clear and the x87 register stack empty on entry and on return.
//
// This is __stdcall with 16-bit arguments (LEGACY_CALL below).  Handles are 16-bit
// handles; a module that wants to draw turns the device context into a 32-bit one with
// WOWHandle32.  A far pointer is a flat 32-bit address here.  The blocks are global
// memory behind 16-bit handles, which a module locks through GlobalLock16 and
// GlobalUnlock16 of relic16.dll, the stand-in for the 16-bit kernel that old modules
// were linked against; ModuleInstance32 of relic16.dll turns the module's instance in
// ModuleParams into its module handle.  All three are exported under those plain names
// and follow the same rules with one word of argument (4 bytes removed), except that
// their result fills EAX: a flat address, 0, or a module handle.  The host calls the
// functions of the sound library "dm_snd.dll" by the same rules too.
#pragma once

#include "legacycall.h"

#pragma pack(push, 2)

// The system information block.  Its layout is fixed by the old modules.
struct SysInfo {
    Word16 blockVersion;  // always 2
    Word16 cpuClass;      // 3 on a 386, otherwise 4
    Word16 hasCoprocessor;
    Word16 screenWidth;
    Word16 screenHeight;
    Word16 colorBits;  // bits per pixel times planes
    Word16 aspectX;
    Word16 aspectY;
    Word16 pixelsPerInchX;
    Word16 pixelsPerInchY;
    Word16 hostRevision;  // always 300
    Word16 reserved1[5];
    Word16 paramsHandle;  // global handle of the ModuleParams block
    FarPtr16 textPtr;     // text buffer; a module may point it at a string of its own
    Word16 hostWindow;    // the host window during a button press, otherwise 0
    Word16 reserved2;
    Word16 isPaletteDevice;
    Word16 hostSignature[8];  // one character code per word
};

// The module parameter block.
struct ModuleParams {
    Word16 clipRegion;  // host window's client area, during a load only
    Word16 clientWidth;
    Word16 clientHeight;
    Word16 values[4];          // the host's control values
    Word16 controlVisible[4];  // preset to 1, 2, 3, 4; 0 hides that control
    Word16 moduleInstance;     // the host's handle of the module's library (32 or above);
                               // ModuleInstance32 turns it into the module handle
    Word16 paletteHandle;      // palette last selected for the module
    FarPtr16 paletteTable;     // that palette's colour table
    Word16 usesSound;          // set by a module that plays sound
    Word16 reserved[8];
};

#pragma pack(pop)

static_assert(sizeof(SysInfo) == 60, "SysInfo is 60 bytes");
static_assert(offsetof(SysInfo, cpuClass) == 2, "SysInfo layout");
static_assert(offsetof(SysInfo, screenWidth) == 6, "SysInfo layout");
static_assert(offsetof(SysInfo, colorBits) == 10, "SysInfo layout");
static_assert(offsetof(SysInfo, pixelsPerInchY) == 18, "SysInfo layout");
static_assert(offsetof(SysInfo, hostRevision) == 20, "SysInfo layout");
static_assert(offsetof(SysInfo, reserved1) == 22, "SysInfo layout");
static_assert(offsetof(SysInfo, paramsHandle) == 32, "SysInfo layout");
static_assert(offsetof(SysInfo, textPtr) == 34, "SysInfo layout");
static_assert(offsetof(SysInfo, hostWindow) == 38, "SysInfo layout");
static_assert(offsetof(SysInfo, reserved2) == 40, "SysInfo layout");
static_assert(offsetof(SysInfo, isPaletteDevice) == 42, "SysInfo layout");
static_assert(offsetof(SysInfo, hostSignature) == 44, "SysInfo layout");

static_assert(sizeof(ModuleParams) == 48, "ModuleParams is 48 bytes");
static_assert(offsetof(ModuleParams, clientWidth) == 2, "ModuleParams layout");
static_assert(offsetof(ModuleParams, clientHeight) == 4, "ModuleParams layout");
static_assert(offsetof(ModuleParams, values) == 6, "ModuleParams layout");
static_assert(offsetof(ModuleParams, controlVisible) == 14, "ModuleParams layout");
static_assert(offsetof(ModuleParams, moduleInstance) == 22, "ModuleParams layout");
static_assert(offsetof(ModuleParams, paletteHandle) == 24, "ModuleParams layout");
static_assert(offsetof(ModuleParams, paletteTable) == 26, "ModuleParams layout");
static_assert(offsetof(ModuleParams, usesSound) == 30, "ModuleParams layout");
static_assert(offsetof(ModuleParams, reserved) == 32, "ModuleParams layout");

// Messages the host sends.  Any other code comes from the saver host and is passed on.
enum LegacyMessage {
    LegacyMsg_Initialize = 0,     // first step of the start sequence
    LegacyMsg_Start = 1,          // second step
    LegacyMsg_End = 3,            // unload of a started module
    LegacyMsg_Open = 5,           // first call after every load
    LegacyMsg_ButtonBase = 7,     // 7 + button number: a button press
    LegacyMsg_ValuesApplied = 12  // values and sound settings are in place
};

// Results the host gives a meaning to.
enum LegacyResult {
    LegacyResult_Ok = 0,
    LegacyResult_Failed = 1,    // also: the returned text is dropped, a button is not handled
    LegacyResult_Restart = 3,   // the module wants the start sequence again
    LegacyResult_Declined = 7,  // a palette that is not there; a button that is not handled
    LegacyResult_PaletteSlot1 = 10,
    LegacyResult_PaletteSlot3 = 11,
    LegacyResult_PaletteSlot0 = 12,
    LegacyResult_PaletteSlot2 = 13,
    LegacyResult_InitDeferred = 14  // counts as success at the first start step
};

// The entry point every old module exports under the name "MODULE".
typedef Word16(LEGACY_CALL* LegacyModuleProc)(Word16 message, Word16 dc, Word16 sysInfo);
#define LEGACY_MODULE_ENTRY "MODULE"

// A palette's colour table as the module sees it: a 4-byte header that stays zero,
// then 256 entries.
struct LegacyPaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};
struct LegacyColorTable {
    uint8_t header[4];
    LegacyPaletteEntry entries[256];
};
static_assert(sizeof(LegacyColorTable) == 1028, "colour table is 1028 bytes");

#if defined(_WIN32)
// The 16-bit kernel's global memory services for old modules, exported by relic16.dll.
extern "C" {
void* LEGACY_CALL GlobalLock16(Word16 handle);
int LEGACY_CALL GlobalUnlock16(Word16 handle);
// The module handle (HINSTANCE) of the library the host gave the 16-bit handle instance
// for, as ModuleParams.moduleInstance holds it: what a module passes to LoadStringA or
// LoadBitmapA for resources of its own.  Null for a handle that names no loaded library.
void* LEGACY_CALL ModuleInstance32(Word16 instance);
}
#endif
