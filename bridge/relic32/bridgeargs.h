// The 32-bit side of each bridge call: the argument checks and the conversions to and
// from the 16-bit target's types.  Handles arrive already narrowed to 16 bits (that is a
// service of the platform); everything else is converted here.
#pragma once

#include "relicthunk.h"

// An integer argument crosses as its low 16 bits.
Word16 Bridge_Word(int32_t value);
// A buffer size crosses clamped to what 16 bits can say, so that it never claims more
// room than the caller gave.
Word16 Bridge_TextSize(int32_t textMax);
// The four 32-bit control values as four 16-bit words.
void Bridge_Values(const int32_t* values, Word16 words[4]);
// Results come back sign-extended, the load-and-unload probe's zero-extended.
int32_t Bridge_Signed(Word16 result);
uint32_t Bridge_Unsigned(Word16 result);

// The eight calls.  soundError receives the sound binding's code (0 to 3) where the
// target reports one, and is 0 otherwise.
int32_t Bridge_LoadDMModule(const RelicTargetTable& targets, Word16 window, Word16 dc,
                            const int32_t* values, int32_t volume, int32_t mute, const char* path,
                            char* text, int32_t textMax, Word16* soundError);
void Bridge_UnloadDMModule(const RelicTargetTable& targets);
int32_t Bridge_ModuleMessage(const RelicTargetTable& targets, int32_t message, char* text,
                             int32_t textMax);
void Bridge_SetModuleCtrlValues(const RelicTargetTable& targets, int32_t volume, int32_t mute,
                                const int32_t* values);
void Bridge_SetDMPalette(const RelicTargetTable& targets, Word16 palette, int32_t slot);
int32_t Bridge_GetCtrlVisibility(const RelicTargetTable& targets, const char* path,
                                 const int32_t* values);
int32_t Bridge_ButtonPushed(const RelicTargetTable& targets, const char* path, Word16 window,
                            int32_t button, const int32_t* values, char* text, int32_t textMax,
                            Word16* soundError);
uint32_t Bridge_LoadAndUnload(const RelicTargetTable& targets, const char* path);
