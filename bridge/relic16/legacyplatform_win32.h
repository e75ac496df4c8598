// The 16-bit platform services over Win32.  Libraries and global memory get 16-bit
// handles from small tables of their own; window and GDI handles cross with
// WOWHandle16 / WOWHandle32, as they do between 16-bit and 32-bit code.
#pragma once

#include "legacyplatform.h"

#include <windows.h>

class Win32LegacyPlatform : public LegacyPlatform {
public:
    Word16 LoadLibrary16(const char* path) override;
    LegacyProc GetProcAddress16(Word16 library, const char* name) override;
    void FreeLibrary16(Word16 library) override;

    Word16 CallModule16(LegacyProc entry, Word16 message, Word16 dc, Word16 sysInfo) override;
    Word16 CallWords16(LegacyProc function, Word16 a, Word16 b, Word16 c) override;
    Word16 CallWordFar16(LegacyProc function, Word16 word, FarPtr16 pointer) override;
    void CallFar16(LegacyProc function, FarPtr16 pointer) override;
    void CallWord16(LegacyProc function, Word16 word) override;
    void CallVoid16(LegacyProc function) override;

    FarPtr16 MapFar16(void* pointer) override;
    char* ResolveFar16(FarPtr16 pointer) override;

    Word16 GlobalAlloc16(Word16 flags, uint32_t size) override;
    void* GlobalLock16(Word16 handle) override;
    void GlobalUnlock16(Word16 handle) override;
    void GlobalFree16(Word16 handle) override;

    uint32_t GetWinFlags16() override;
    Word16 CreateIC16(const char* driver) override;
    int16_t GetDeviceCaps16(Word16 dc, int index) override;
    void DeleteDC16(Word16 dc) override;
    int16_t SaveDC16(Word16 dc) override;
    void RestoreDC16(Word16 dc, int16_t level) override;
    void GetClientRect16(Word16 window, LegacyRect* rect) override;
    Word16 CreateRectRgn16(int16_t left, int16_t top, int16_t right, int16_t bottom) override;
    void DeleteObject16(Word16 object) override;
    Word16 GetDC16(Word16 window) override;
    void ReleaseDC16(Word16 window, Word16 dc) override;

    void SelectPalette16(Word16 dc, Word16 palette, int forceBackground) override;
    void RealizePalette16(Word16 dc) override;
    int GetObject16(Word16 object, int size, void* buffer) override;
    void GetPaletteEntries16(Word16 palette, Word16 start, Word16 count,
                             LegacyPaletteEntry* entries) override;

    // The module behind a 16-bit library handle of LoadLibrary16; null for any other value.
    HMODULE Module32(Word16 library);

private:
    enum { kLibrarySlots = 64, kMemorySlots = 8 };
    struct LibrarySlot {
        HMODULE module;
        int loads;
    };
    LibrarySlot* FindLibrary(Word16 handle);
    HGLOBAL FindMemory(Word16 handle);

    LibrarySlot libraries_[kLibrarySlots] = {};
    HGLOBAL memory_[kMemorySlots] = {};
};
