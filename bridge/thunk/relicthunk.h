// The thunk between relic32 and relic16, as both halves see it: the eight 16-bit targets
// in their index order, their argument lists, and the table relic16 exports as
// THUNK_THUNKDATA16.  relic32 connects only to a table with the same tag and checksum, so
// a relic16.dll built from another description of the targets is refused at load.
#pragma once

#include "legacycall.h"

#define RELIC_THUNK_TAG "LS01"
#define RELIC_THUNK_TABLE16 "THUNK_THUNKDATA16"
#define RELIC_LIBRARY16 "relic16.dll"

enum RelicThunkIndex {
    RelicThunk_ButtonPushed = 0,
    RelicThunk_GetCtrlVisibility = 1,
    RelicThunk_SetDMPalette = 2,
    RelicThunk_SetModuleCtrlValues = 3,
    RelicThunk_ModuleMessage = 4,
    RelicThunk_UnloadDMModule = 5,
    RelicThunk_LoadDMModule = 6,
    RelicThunk_LoadAndUnload = 7,
    RelicThunk_Count = 8
};

// The targets follow the rules of MODULE in relic16's legacymodule.h: __stdcall, so the caller pushes
// the arguments last to first and the first one lies nearest the return address; each
// word or far pointer (a flat address in this build) takes a 32-bit slot; the callee
// removes them; a result is a 16-bit word in AX.
typedef Word16(LEGACY_CALL* ButtonPushed16Proc)(const char* path, Word16 window, Word16 button,
                                                const Word16* values, char* text, Word16 textMax,
                                                Word16* error);
typedef Word16(LEGACY_CALL* GetCtrlVisibility16Proc)(const char* path, const Word16* values);
typedef void(LEGACY_CALL* SetDMPalette16Proc)(Word16 palette, Word16 slot);
typedef void(LEGACY_CALL* SetModuleCtrlValues16Proc)(Word16 volume, Word16 mute,
                                                     const Word16* values);
typedef Word16(LEGACY_CALL* ModuleMessage16Proc)(Word16 message, char* text, Word16 textMax);
typedef void(LEGACY_CALL* UnloadDMModule16Proc)(void);
typedef Word16(LEGACY_CALL* LoadDMModule16Proc)(Word16 window, Word16 dc, const Word16* values,
                                                Word16 volume, Word16 mute, const char* path,
                                                char* text, Word16 textMax, Word16* error);
typedef Word16(LEGACY_CALL* LoadAndUnload16Proc)(const char* path);

// The target table, one entry per index.
struct RelicTargetTable {
    ButtonPushed16Proc buttonPushed;
    GetCtrlVisibility16Proc getCtrlVisibility;
    SetDMPalette16Proc setDMPalette;
    SetModuleCtrlValues16Proc setModuleCtrlValues;
    ModuleMessage16Proc moduleMessage;
    UnloadDMModule16Proc unloadDMModule;
    LoadDMModule16Proc loadDMModule;
    LoadAndUnload16Proc loadAndUnload;
};
static_assert(offsetof(RelicTargetTable, getCtrlVisibility) ==
                  RelicThunk_GetCtrlVisibility * sizeof(void*),
              "target order");
static_assert(offsetof(RelicTargetTable, moduleMessage) == RelicThunk_ModuleMessage * sizeof(void*),
              "target order");
static_assert(offsetof(RelicTargetTable, loadAndUnload) == RelicThunk_LoadAndUnload * sizeof(void*),
              "target order");
static_assert(sizeof(RelicTargetTable) == RelicThunk_Count * sizeof(void*), "eight targets");

// The table of the 16-bit half.
struct RelicThunkData16 {
    char tag[4];
    uint32_t checksum;
    const RelicTargetTable* targets;
    uint32_t connections;  // filled by the connecting 32-bit half
};

// The targets as the checksum covers them, in index order.  Whoever changes an argument
// list above changes this text with it, and the two halves then no longer connect.
#define RELIC_THUNK_DESCRIPTION                                                                    \
    "BUTTONPUSHED16(ptr,word,word,ptr,ptr,word,ptr)word;"                                          \
    "GETCTRLVISIBILITY16(ptr,ptr)word;"                                                            \
    "SETDMPALETTE16(word,word);"                                                                   \
    "SETMODULECTRLVALUES16(word,word,ptr);"                                                        \
    "MODULEMESSAGE16(word,ptr,word)word;"                                                          \
    "UNLOADDMMODULE16();"                                                                          \
    "LOADDMMODULE16(word,word,ptr,word,word,ptr,ptr,word,ptr)word;"                                \
    "LOADANDUNLOAD16(ptr)word"

// FNV-1a over the description.
constexpr uint32_t RelicThunk_ChecksumOf(const char* text, uint32_t hash = 2166136261u)
{
    return *text
        ? RelicThunk_ChecksumOf(text + 1, (hash ^ static_cast<unsigned char>(*text)) * 16777619u)
        : hash;
}
constexpr uint32_t kRelicThunkChecksum = RelicThunk_ChecksumOf(RELIC_THUNK_DESCRIPTION);

// 1 when a 16-bit table belongs to this description of the thunk.
inline int RelicThunk_Matches(const RelicThunkData16* table)
{
    if (!table || !table->targets)
        return 0;
    for (int i = 0; i < 4; ++i) {
        if (table->tag[i] != RELIC_THUNK_TAG[i])
            return 0;
    }
    return table->checksum == kRelicThunkChecksum;
}
