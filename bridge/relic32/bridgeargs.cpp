/*
 * Carries each 32-bit call over to the 16-bit target table: required pointers are checked,
 * integers are narrowed to words, the target is called, and a result word is widened again. The
 * load and button calls clear the sound code before their checks, so a refused call still leaves 0
 * there. No state is kept between calls; the caller passes in the table of a connected peer.
 */
#include "bridgeargs.h"

Word16 Bridge_Word(int32_t value)
{
    // The cast to unsigned makes the mask well defined for negative values: -1 crosses as 0xFFFF
    // and 65537 as 1.
    return static_cast<Word16>(static_cast<uint32_t>(value) & 0xFFFFu);
}

Word16 Bridge_TextSize(int32_t textMax)
{
    // Without this test a size of -1 would wrap to 65535 and claim room that does not exist.
    if (textMax <= 0)
        return 0;
    return textMax > 0xFFFF ? 0xFFFF : static_cast<Word16>(textMax);
}

void Bridge_Values(const int32_t* values, Word16 words[4])
{
    // There is no null check here, so callers test values first; it must point to four readable
    // integers.
    for (int i = 0; i < 4; ++i)
        words[i] = Bridge_Word(values[i]);
}

int32_t Bridge_Signed(Word16 result)
{
    // The cast to a signed word comes before the widening, so 0xFFFF returns as -1 and not as
    // 65535.
    return static_cast<int16_t>(result);
}

uint32_t Bridge_Unsigned(Word16 result)
{
    return result;
}

int32_t Bridge_LoadDMModule(const RelicTargetTable& targets, Word16 window, Word16 dc,
                            const int32_t* values, int32_t volume, int32_t mute, const char* path,
                            char* text, int32_t textMax, Word16* soundError)
{
    *soundError = 0;
    if (!values || !path || !text)
        return 0;
    Word16 words[4];
    Bridge_Values(values, words);
    return Bridge_Signed(targets.loadDMModule(window, dc, words, Bridge_Word(volume),
                                              Bridge_Word(mute), path, text,
                                              Bridge_TextSize(textMax), soundError));
}

void Bridge_UnloadDMModule(const RelicTargetTable& targets)
{
    targets.unloadDMModule();
}

int32_t Bridge_ModuleMessage(const RelicTargetTable& targets, int32_t message, char* text,
                             int32_t textMax)
{
    // The target is not called without a text buffer; the answer is then 1, not 0.
    if (!text)
        return 1;
    return Bridge_Signed(
        targets.moduleMessage(Bridge_Word(message), text, Bridge_TextSize(textMax)));
}

void Bridge_SetModuleCtrlValues(const RelicTargetTable& targets, int32_t volume, int32_t mute,
                                const int32_t* values)
{
    if (!values)
        return;
    Word16 words[4];
    Bridge_Values(values, words);
    targets.setModuleCtrlValues(Bridge_Word(volume), Bridge_Word(mute), words);
}

void Bridge_SetDMPalette(const RelicTargetTable& targets, Word16 palette, int32_t slot)
{
    targets.setDMPalette(palette, Bridge_Word(slot));
}

int32_t Bridge_GetCtrlVisibility(const RelicTargetTable& targets, const char* path,
                                 const int32_t* values)
{
    if (!path || !values)
        return -1;
    Word16 words[4];
    Bridge_Values(values, words);
    return Bridge_Signed(targets.getCtrlVisibility(path, words));
}

int32_t Bridge_ButtonPushed(const RelicTargetTable& targets, const char* path, Word16 window,
                            int32_t button, const int32_t* values, char* text, int32_t textMax,
                            Word16* soundError)
{
    *soundError = 0;
    if (!path || !values || !text)
        return 0;
    Word16 words[4];
    Bridge_Values(values, words);
    return Bridge_Signed(targets.buttonPushed(path, window, Bridge_Word(button), words, text,
                                              Bridge_TextSize(textMax), soundError));
}

uint32_t Bridge_LoadAndUnload(const RelicTargetTable& targets, const char* path)
{
    return Bridge_Unsigned(targets.loadAndUnload(path));
}
