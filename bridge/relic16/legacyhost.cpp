/*
 * Runs one 16-bit module at a time for a host: it loads the library, shares two global memory
 * blocks with it, sends it messages and turns its answers into palette selections, restarts and
 * text. The state is in g_host, which LegacyHost_Attach must fill first, because the entry points
 * use its platform pointer unchecked. A load opens and starts the module, messages then drive it,
 * and the unload ends it and gives back what the load took. The visibility and button calls open a
 * temporary module of their own, saving and restoring the shared blocks around it.
 */
#include "legacyhost.h"

#include "soundlib.h"

#include <string.h>

namespace {

// Attach and Detach clear this with memset, so it must stay plain data. Zero in a handle or
// pointer means there is none.
struct HostState {
    LegacyPlatform* platform;
    Word16 moduleHandle;
    LegacyProc moduleEntry;
    Word16 hostDC;
    int16_t savedDCLevel;
    Word16 clipRegion;
    int moduleStarted;
    Word16 soundUsed;
    // The pair given at load or last applied since; SETMODULECTRLVALUES16 compares against it to
    // skip repeats.
    Word16 lastVolume;
    Word16 lastMute;
    // Filled by SETDMPALETTE16 and kept when a module is unloaded, so the next module can ask for
    // the same slots. colorTables runs by the same index.
    Word16 paletteSlots[LegacyHost_PaletteSlots];
    LegacyColorTable colorTables[LegacyHost_PaletteSlots];
    char scratchText[LegacyHost_TextSize];
    Word16 sysInfoHandle;
    Word16 paramsHandle;
    // The locked views of the two handles above, held from Attach to Detach. Modules get the
    // handle; this code works through the pointers.
    SysInfo* sysInfo;
    ModuleParams* params;
};

HostState g_host;

LegacyPlatform& Platform()
{
    return *g_host.platform;
}

// One 16-bit library with its MODULE entry.
struct LoadedModule {
    Word16 handle;
    LegacyProc entry;
};

int LoadLegacyModule(const char* path, LoadedModule* module)
{
    module->handle = 0;
    module->entry = 0;
    if (!path)
        return 0;
    Word16 handle = Platform().LoadLibrary16(path);
    // A 16-bit LoadLibrary answers an error code below 32 instead of a handle, so there is nothing
    // to free here.
    if (handle < 32)
        return 0;
    LegacyProc entry = Platform().GetProcAddress16(handle, LEGACY_MODULE_ENTRY);
    // A library without the entry is let go at once, so that a failure leaves nothing loaded and
    // both members zero.
    if (!entry) {
        Platform().FreeLibrary16(handle);
        return 0;
    }
    module->handle = handle;
    module->entry = entry;
    return 1;
}

// Only the SysInfo handle is passed. FillSysInfo puts the handle of the ModuleParams block inside
// it, which is how that one is handed over.
Word16 CallModule(LegacyProc entry, Word16 message, Word16 dc)
{
    return Platform().CallModule16(entry, message, dc, g_host.sysInfoHandle);
}

// Copies at most size - 1 characters and a terminating zero.
void CopyText(char* text, Word16 size, const char* source)
{
    if (size == 0)
        return;
    Word16 n = 0;
    if (source) {
        // With size 4 this copies at most three characters and leaves n at 3 for the zero.
        while (n + 1 < size && source[n] != '\0') {
            text[n] = source[n];
            ++n;
        }
    }
    text[n] = '\0';
}

// A module that pointed textPtr at a string of its own gets that string into the
// caller's buffer.  A null textPtr means it has no text.
void TakeModuleText(char* text, Word16 textMax)
{
    FarPtr16 returned = g_host.sysInfo->textPtr;
    if (returned != Platform().MapFar16(text))
        CopyText(text, textMax, returned ? Platform().ResolveFar16(returned) : 0);
}

void FillDisplayInfo(SysInfo* info)
{
    Word16 ic = Platform().CreateIC16("DISPLAY");
    // Without a context the display fields keep the zeros that FillSysInfo gave them.
    if (!ic)
        return;
    info->screenWidth = Platform().GetDeviceCaps16(ic, LegacyCaps_HorzRes);
    info->screenHeight = Platform().GetDeviceCaps16(ic, LegacyCaps_VertRes);
    // Depth is bits per pixel times planes: 8 bits on 1 plane give 8, 1 bit on 4 planes gives 4.
    info->colorBits = Platform().GetDeviceCaps16(ic, LegacyCaps_BitsPixel) *
        Platform().GetDeviceCaps16(ic, LegacyCaps_Planes);
    info->aspectX = Platform().GetDeviceCaps16(ic, LegacyCaps_AspectX);
    info->aspectY = Platform().GetDeviceCaps16(ic, LegacyCaps_AspectY);
    info->pixelsPerInchX = Platform().GetDeviceCaps16(ic, LegacyCaps_LogPixelsX);
    info->pixelsPerInchY = Platform().GetDeviceCaps16(ic, LegacyCaps_LogPixelsY);
    info->isPaletteDevice =
        (Platform().GetDeviceCaps16(ic, LegacyCaps_RasterCaps) & LegacyRaster_Palette) ? 1 : 0;
    Platform().DeleteDC16(ic);
}

void FillSysInfo(char* text, Word16 hostWindow)
{
    SysInfo* info = g_host.sysInfo;
    memset(info, 0, sizeof *info);
    info->blockVersion = 2;
    uint32_t flags = Platform().GetWinFlags16();
    info->cpuClass = (flags & LegacyWinFlag_Cpu386) ? 3 : 4;
    info->hasCoprocessor = (flags & LegacyWinFlag_Coprocessor) ? 1 : 0;
    FillDisplayInfo(info);
    info->hostRevision = 300;
    info->paramsHandle = g_host.paramsHandle;
    // Starts at the caller's buffer, so that TakeModuleText can tell by comparison whether the
    // module put in a pointer of its own.
    info->textPtr = Platform().MapFar16(text);
    info->hostWindow = hostWindow;
    for (int i = 0; i < 8; ++i)
        info->hostSignature[i] = static_cast<unsigned char>(LEGACY_HOST_SIGNATURE[i]);
}

void CopyValues(const Word16* values)
{
    // The length comes from the block, so the caller's array must hold at least as many values.
    memcpy(g_host.params->values, values, sizeof g_host.params->values);
}

void FillModuleParams(const Word16* values, Word16 instance)
{
    ModuleParams* params = g_host.params;
    memset(params, 0, sizeof *params);
    CopyValues(values);
    // Presets 1 to 4, all nonzero, so a control the module leaves alone counts as visible in
    // GETCTRLVISIBILITY16.
    for (int i = 0; i < 4; ++i)
        params->controlVisible[i] = static_cast<Word16>(i + 1);
    params->moduleInstance = instance;
}

int PaletteSlotOf(Word16 result)
{
    switch (result) {
    case LegacyResult_PaletteSlot1:
        return 1;
    case LegacyResult_PaletteSlot3:
        return 3;
    case LegacyResult_PaletteSlot0:
        return 0;
    case LegacyResult_PaletteSlot2:
        return 2;
    default:
        return -1;
    }
}

// Turns a palette request into the palette being selected for the module.
Word16 MapResult(Word16 result)
{
    // For example LegacyResult_PaletteSlot3 gives slot 3. If the host has filled it, the module
    // finds the palette and its colours in the params block and the caller sees Ok; with an empty
    // slot or no device context the caller sees Declined.
    int slot = PaletteSlotOf(result);
    if (slot < 0)
        return result;
    Word16 palette = g_host.paletteSlots[slot];
    if (g_host.hostDC == 0 || palette == 0)
        return LegacyResult_Declined;
    g_host.params->paletteHandle = palette;
    g_host.params->paletteTable = Platform().MapFar16(&g_host.colorTables[slot]);
    // Selecting must come first, as realizing works on the palette the context holds at that
    // moment.
    Platform().SelectPalette16(g_host.hostDC, palette, 0);
    Platform().RealizePalette16(g_host.hostDC);
    return LegacyResult_Ok;
}

// For the loaded module only; both callers check moduleEntry first. The Open message and the
// probes use CallModule directly, so palette requests there are not carried out.
Word16 CallModuleMapped(Word16 message)
{
    return MapResult(CallModule(g_host.moduleEntry, message, g_host.hostDC));
}

Word16 StartSequence()
{
    if (!g_host.moduleEntry)
        return LegacyResult_Failed;
    // Cleared first, so that a module that fails to initialize gets no End message at unload.
    g_host.moduleStarted = 0;
    Word16 r = CallModuleMapped(LegacyMsg_Initialize);
    if (r == LegacyResult_InitDeferred)
        r = LegacyResult_Ok;
    if (r != LegacyResult_Ok)
        return r;
    // Set before Start is sent, so a module whose Start fails is still sent End when it is
    // unloaded.
    g_host.moduleStarted = 1;
    return CallModuleMapped(LegacyMsg_Start);
}

Word16 MessagePath(Word16 message, char* text, Word16 textMax)
{
    if (!g_host.moduleEntry)
        return LegacyResult_Failed;
    // Set anew for each message, because the buffer may differ and the module may have changed the
    // pointer last time.
    g_host.sysInfo->textPtr = Platform().MapFar16(text);
    Word16 r = CallModuleMapped(message);
    // The module asked to be started over; the result of that sequence replaces its answer.
    if (r == LegacyResult_Restart)
        r = StartSequence();
    TakeModuleText(text, textMax);
    if (r == LegacyResult_Failed)
        CopyText(text, textMax, "");
    return r;
}

// Creates the region and records it in the params block, but does not select it into the device
// context. It must run after FillModuleParams, which zeroes that block. The copy in g_host is the
// one the unload deletes, whatever the module writes into the block.
void SelectClipRegion(Word16 window)
{
    LegacyRect rect = {0, 0, 0, 0};
    Platform().GetClientRect16(window, &rect);
    g_host.params->clientWidth = static_cast<Word16>(rect.right - rect.left);
    g_host.params->clientHeight = static_cast<Word16>(rect.bottom - rect.top);
    g_host.clipRegion = Platform().CreateRectRgn16(rect.left, rect.top, rect.right, rect.bottom);
    g_host.params->clipRegion = g_host.clipRegion;
}

void StoreError(Word16* error, int code)
{
    if (error)
        *error = static_cast<Word16>(code);
}

// What a probe (a visibility question or a button press) borrows from a module that
// plays meanwhile: the two blocks it fills for its own temporary module, and the sound
// binding.  The playing module must go on as it was, so the probe puts the blocks back
// afterwards and uses a binding that is already there instead of binding the library
// again, which would stop the playing module's sound and let its binding go.
struct ProbeState {
    SysInfo sysInfo;
    ModuleParams params;
    // Nonzero if the library was bound before the probe, in which case EndProbe must not release
    // it.
    int soundBorrowed;
};

// Answers the sound binding's code, as SoundLib_Bind does.
int BeginProbe(ProbeState* probe)
{
    probe->sysInfo = *g_host.sysInfo;
    probe->params = *g_host.params;
    probe->soundBorrowed = SoundLib_IsBound();
    return probe->soundBorrowed ? SoundBind_Ok : SoundLib_Bind(Platform());
}

// Also called when BeginProbe reported a binding failure, since the blocks were saved by then.
void EndProbe(const ProbeState& probe)
{
    if (!probe.soundBorrowed)
        SoundLib_Release(Platform());
    *g_host.sysInfo = probe.sysInfo;
    *g_host.params = probe.params;
}

}  // namespace

// Starts from a zeroed state and forgets what was there, so a further Attach belongs after a
// Detach.
int LegacyHost_Attach(LegacyPlatform* platform)
{
    memset(&g_host, 0, sizeof g_host);
    g_host.platform = platform;
    const Word16 flags = LegacyMem_Moveable | LegacyMem_Share | LegacyMem_ZeroInit;
    g_host.sysInfoHandle = platform->GlobalAlloc16(flags, sizeof(SysInfo));
    g_host.paramsHandle = platform->GlobalAlloc16(flags, sizeof(ModuleParams));
    if (g_host.sysInfoHandle)
        g_host.sysInfo = static_cast<SysInfo*>(platform->GlobalLock16(g_host.sysInfoHandle));
    if (g_host.paramsHandle)
        g_host.params = static_cast<ModuleParams*>(platform->GlobalLock16(g_host.paramsHandle));
    // Detach tests each handle and pointer by itself, so it can clear up a half-finished Attach.
    if (!g_host.sysInfo || !g_host.params) {
        LegacyHost_Detach();
        return 0;
    }
    memset(g_host.sysInfo, 0, sizeof(SysInfo));
    memset(g_host.params, 0, sizeof(ModuleParams));
    return 1;
}

// Does not unload a module: UNLOADDMMODULE16 has to come first, as its handle is forgotten here. A
// second call finds no platform and does nothing.
void LegacyHost_Detach()
{
    LegacyPlatform* platform = g_host.platform;
    if (!platform)
        return;
    if (g_host.sysInfo)
        platform->GlobalUnlock16(g_host.sysInfoHandle);
    if (g_host.params)
        platform->GlobalUnlock16(g_host.paramsHandle);
    if (g_host.sysInfoHandle)
        platform->GlobalFree16(g_host.sysInfoHandle);
    if (g_host.paramsHandle)
        platform->GlobalFree16(g_host.paramsHandle);
    memset(&g_host, 0, sizeof g_host);
}

Word16 LEGACY_CALL LOADDMMODULE16(Word16 window, Word16 dc, const Word16* values, Word16 volume,
                                  Word16 mute, const char* path, char* text, Word16 textMax,
                                  Word16* error)
{
    if (!values || !path || !text)
        return 0;
    // One module at a time: a host that loads again without unloading would otherwise
    // leave the old module, its region and the saved device-context state behind.
    if (g_host.moduleHandle)
        UNLOADDMMODULE16();

    int bound = SoundLib_Bind(Platform());
    // The caller's error holds the binding's code only. A library that cannot be loaded still
    // answers 0 with SoundBind_Ok stored here.
    StoreError(error, bound);
    if (bound != SoundBind_Ok)
        return 0;

    g_host.hostDC = dc;
    LoadedModule module;
    if (!LoadLegacyModule(path, &module)) {
        SoundLib_Release(Platform());
        return 0;
    }
    // Recorded before the first message, so that UNLOADDMMODULE16 can undo everything if a later
    // step fails.
    g_host.moduleHandle = module.handle;
    g_host.moduleEntry = module.entry;
    g_host.savedDCLevel = Platform().SaveDC16(dc);

    FillSysInfo(text, 0);
    FillModuleParams(values, module.handle);
    SelectClipRegion(window);

    // The raw answer counts here: anything but Ok, a palette request included, ends the load.
    Word16 r = CallModule(module.entry, LegacyMsg_Open, dc);
    if (r == LegacyResult_Ok) {
        // Puts the host's values back over whatever the module wrote there during Open, before it
        // is told that they are applied.
        CopyValues(values);
        // The block was zeroed before Open, so this is set only if the module asked for sound.
        if (g_host.params->usesSound)
            SoundLib_ApplySound(Platform(), volume, mute);
        g_host.soundUsed = g_host.params->usesSound;
        g_host.lastVolume = volume;
        g_host.lastMute = mute;
        CallModule(module.entry, LegacyMsg_ValuesApplied, dc);
        r = StartSequence();
    }
    if (r != LegacyResult_Ok) {
        UNLOADDMMODULE16();
        return 0;
    }
    TakeModuleText(text, textMax);
    return 1;
}

void LEGACY_CALL UNLOADDMMODULE16(void)
{
    if (g_host.moduleHandle) {
        if (g_host.moduleStarted == 1) {
            char text[LegacyHost_TextSize] = "";
            // Must go out while the library is loaded and its entry known. The text lands in a
            // local buffer and is dropped.
            MessagePath(LegacyMsg_End, text, sizeof text);
            // Cleared after the message, because a Restart answer to End runs StartSequence, which
            // can set it again.
            g_host.moduleStarted = 0;
        }
        // SaveDC answers 0 when it failed, and there is then no level to go back to.
        if (g_host.savedDCLevel > 0)
            Platform().RestoreDC16(g_host.hostDC, g_host.savedDCLevel);
        g_host.savedDCLevel = 0;
        Platform().FreeLibrary16(g_host.moduleHandle);
        g_host.moduleHandle = 0;
        g_host.moduleEntry = 0;
        if (g_host.clipRegion) {
            Platform().DeleteObject16(g_host.clipRegion);
            g_host.clipRegion = 0;
        }
    }
    // Outside the test, so the binding is released even when no module is loaded.
    SoundLib_Release(Platform());
    g_host.soundUsed = 0;
}

Word16 LEGACY_CALL MODULEMESSAGE16(Word16 message, char* text, Word16 textMax)
{
    if (!text)
        return LegacyResult_Failed;
    return MessagePath(message, text, textMax);
}

void LEGACY_CALL SETMODULECTRLVALUES16(Word16 volume, Word16 mute, const Word16* values)
{
    // A repeated pair is not applied again, and a module without sound has neither value applied
    // or recorded.
    if (g_host.soundUsed && (volume != g_host.lastVolume || mute != g_host.lastMute)) {
        SoundLib_ApplySound(Platform(), volume, mute);
        g_host.lastVolume = volume;
        g_host.lastMute = mute;
    }
    if (values)
        CopyValues(values);
}

void LEGACY_CALL SETDMPALETTE16(Word16 palette, Word16 slot)
{
    if (palette == 0 || slot >= LegacyHost_PaletteSlots)
        return;
    g_host.paletteSlots[slot] = palette;
    Word16 count = 0;
    // For a palette, GetObject stores the number of entries; count stays 0 if nothing is written.
    Platform().GetObject16(palette, sizeof count, &count);
    if (count >= 1 && count <= 256)
        Platform().GetPaletteEntries16(palette, 0, count, g_host.colorTables[slot].entries);
}

Word16 LEGACY_CALL GETCTRLVISIBILITY16(const char* path, const Word16* values)
{
    const Word16 kAllShown = 15;
    if (!path || !values)
        return kAllShown;
    ProbeState probe;
    if (BeginProbe(&probe) != SoundBind_Ok) {
        EndProbe(probe);
        return kAllShown;
    }
    LoadedModule module;
    if (!LoadLegacyModule(path, &module)) {
        EndProbe(probe);
        return kAllShown;
    }
    FillSysInfo(g_host.scratchText, 0);
    FillModuleParams(values, module.handle);

    Word16 screen = Platform().GetDC16(0);
    // The answer is not looked at: a module that refuses to open is judged by what the block
    // holds, which at the presets means all four controls shown.
    CallModule(module.entry, LegacyMsg_Open, screen);
    Platform().ReleaseDC16(0, screen);
    Platform().FreeLibrary16(module.handle);

    // Bits 0 to 3 stand for the four controls and bit 4 for sound: the first and third control
    // with sound give 1 + 4 + 16 = 21.
    Word16 mask = 0;
    for (int i = 0; i < 4; ++i) {
        if (g_host.params->controlVisible[i])
            mask |= static_cast<Word16>(1 << i);
    }
    if (g_host.params->usesSound)
        mask |= 16;
    EndProbe(probe);
    return mask;
}

Word16 LEGACY_CALL BUTTONPUSHED16(const char* path, Word16 window, Word16 button,
                                  const Word16* values, char* text, Word16 textMax, Word16* error)
{
    if (!path || !values || !text)
        return 0;
    ProbeState probe;
    int bound = BeginProbe(&probe);
    StoreError(error, bound);
    if (bound != SoundBind_Ok) {
        EndProbe(probe);
        return 0;
    }
    CopyText(text, textMax, "");
    LoadedModule module;
    if (!LoadLegacyModule(path, &module)) {
        EndProbe(probe);
        return 0;
    }
    FillSysInfo(text, window);
    FillModuleParams(values, module.handle);

    Word16 screen = Platform().GetDC16(0);
    Word16 r = CallModule(module.entry, LegacyMsg_Open, screen);
    // Looser than the load, which insists on Ok: only Failed and Declined keep the button message
    // from being sent.
    if (r != LegacyResult_Failed && r != LegacyResult_Declined) {
        CopyValues(values);
        r = CallModule(module.entry, static_cast<Word16>(LegacyMsg_ButtonBase + button), screen);
    }
    Platform().ReleaseDC16(0, screen);
    // Before the library is freed, since the returned pointer may lead to a string in the module's
    // own memory.
    TakeModuleText(text, textMax);
    Platform().FreeLibrary16(module.handle);
    // Only a failure empties the text; a module that declines can still leave a message for the
    // caller, though the result is 0.
    if (r == LegacyResult_Failed)
        CopyText(text, textMax, "");
    EndProbe(probe);
    return (r == LegacyResult_Failed || r == LegacyResult_Declined) ? 0 : 1;
}

Word16 LEGACY_CALL LOADANDUNLOAD16(const char* path)
{
    if (!path)
        return 0;
    Word16 library = Platform().LoadLibrary16(path);
    if (library >= 32)
        Platform().FreeLibrary16(library);
    // The library is already freed, so the number only tells the outcome: 32 or more means it
    // could be loaded, less is the loader's error code.
    return library;
}

namespace {
// Filled by position, so the order must match the members of RelicTargetTable.
const RelicTargetTable kTargets = {BUTTONPUSHED16,        GETCTRLVISIBILITY16, SETDMPALETTE16,
                                   SETMODULECTRLVALUES16, MODULEMESSAGE16,     UNLOADDMMODULE16,
                                   LOADDMMODULE16,        LOADANDUNLOAD16};
}

RelicThunkData16 THUNK_THUNKDATA16 = {{'L', 'S', '0', '1'}, kRelicThunkChecksum, &kTargets, 0};
