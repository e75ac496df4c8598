// The 16-bit platform services the legacy host and the sound binding use, in 16-bit
// types.  relic16.dll implements them over Win32; the native tests over a scripted fake.
#pragma once

#include "legacymodule.h"

// A library's exported function, as GetProcAddress16 found it.
typedef void* LegacyProc;

struct LegacyRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// Global memory flags and device capability indices, with their 16-bit values.
enum { LegacyMem_Moveable = 0x0002, LegacyMem_ZeroInit = 0x0040, LegacyMem_Share = 0x2000 };
enum {
    LegacyCaps_HorzRes = 8,
    LegacyCaps_VertRes = 10,
    LegacyCaps_BitsPixel = 12,
    LegacyCaps_Planes = 14,
    LegacyCaps_RasterCaps = 38,
    LegacyCaps_AspectX = 40,
    LegacyCaps_AspectY = 42,
    LegacyCaps_LogPixelsX = 88,
    LegacyCaps_LogPixelsY = 90
};
enum {
    LegacyWinFlag_Cpu386 = 0x0004,
    LegacyWinFlag_Coprocessor = 0x0400,
    LegacyRaster_Palette = 0x0100
};

class LegacyPlatform {
public:
    virtual ~LegacyPlatform() { }

    // Libraries.  A value below 32 from LoadLibrary16 is the loader's error code.
    virtual Word16 LoadLibrary16(const char* path) = 0;
    virtual LegacyProc GetProcAddress16(Word16 library, const char* name) = 0;
    virtual void FreeLibrary16(Word16 library) = 0;

    // Calls into old code, one per argument list the host uses.
    virtual Word16 CallModule16(LegacyProc entry, Word16 message, Word16 dc, Word16 sysInfo) = 0;
    virtual Word16 CallWords16(LegacyProc function, Word16 a, Word16 b, Word16 c) = 0;
    virtual Word16 CallWordFar16(LegacyProc function, Word16 word, FarPtr16 pointer) = 0;
    virtual void CallFar16(LegacyProc function, FarPtr16 pointer) = 0;
    virtual void CallWord16(LegacyProc function, Word16 word) = 0;
    virtual void CallVoid16(LegacyProc function) = 0;

    // Far pointers to the host's own memory, and back.
    virtual FarPtr16 MapFar16(void* pointer) = 0;
    virtual char* ResolveFar16(FarPtr16 pointer) = 0;

    // Global memory.
    virtual Word16 GlobalAlloc16(Word16 flags, uint32_t size) = 0;
    virtual void* GlobalLock16(Word16 handle) = 0;
    virtual void GlobalUnlock16(Word16 handle) = 0;
    virtual void GlobalFree16(Word16 handle) = 0;

    // System and display.
    virtual uint32_t GetWinFlags16() = 0;
    virtual Word16 CreateIC16(const char* driver) = 0;
    virtual int16_t GetDeviceCaps16(Word16 dc, int index) = 0;
    virtual void DeleteDC16(Word16 dc) = 0;
    virtual int16_t SaveDC16(Word16 dc) = 0;
    virtual void RestoreDC16(Word16 dc, int16_t level) = 0;
    virtual void GetClientRect16(Word16 window, LegacyRect* rect) = 0;
    virtual Word16 CreateRectRgn16(int16_t left, int16_t top, int16_t right, int16_t bottom) = 0;
    virtual void DeleteObject16(Word16 object) = 0;
    virtual Word16 GetDC16(Word16 window) = 0;
    virtual void ReleaseDC16(Word16 window, Word16 dc) = 0;

    // Palettes.
    virtual void SelectPalette16(Word16 dc, Word16 palette, int forceBackground) = 0;
    virtual void RealizePalette16(Word16 dc) = 0;
    virtual int GetObject16(Word16 object, int size, void* buffer) = 0;
    virtual void GetPaletteEntries16(Word16 palette, Word16 start, Word16 count,
                                     LegacyPaletteEntry* entries) = 0;
};
