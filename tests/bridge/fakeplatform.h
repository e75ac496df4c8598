// A scripted stand-in for the 16-bit platform: libraries, old modules and the sound
// library are played by the test, and every call the host makes is written to a log in
// the order it was made.  Handles and far pointers are fake 16-bit values, so the host
// cannot get by with a native pointer where the platform expects a far one.
#pragma once

#include "legacyplatform.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class FakePlatform;

// What a scripted module sees when MODULE is called: the two blocks locked through
// their handles, as an old module locks them.
struct FakeModuleCall {
    FakePlatform* platform;
    Word16 message;
    Word16 dc;
    SysInfo* info;
    ModuleParams* params;

    char* Text() const;                  // the buffer behind textPtr
    void PointTextAt(const char* text);  // textPtr = a string of the module's own
};

class FakePlatform : public LegacyPlatform {
public:
    FakePlatform();

    // A library at path; names are its exports.  A loaderError above 0 makes its load
    // fail with that code.
    void AddLibrary(const std::string& path, const std::vector<std::string>& exports,
                    Word16 loaderError = 0);
    // "dm_snd.dll" with all eight functions but those in missing.
    void AddSoundLibrary(const std::set<std::string>& missing = {});
    // A library at path that exports MODULE, answering as the module script does.
    void AddModule(const std::string& path);

    // The old module's behaviour: the answer to each message (0 when unset).
    std::function<Word16(FakeModuleCall&)> module;
    Word16 soundVersion = 400;
    Word16 soundInitResult = 1;
    Word16 systemVolumes = 0x1234;
    uint32_t winFlags = LegacyWinFlag_Cpu386 | LegacyWinFlag_Coprocessor;
    std::map<int, int16_t> deviceCaps;
    LegacyRect clientRect = {0, 0, 640, 480};
    std::map<Word16, std::vector<LegacyPaletteEntry>> palettes;
    Word16 libraryHandleBase = 0x2000;
    int failAllocation = -1;  // index of the GlobalAlloc16 call that fails
    bool failSaveDC = false;  // SaveDC16 answers 0, as for a device context it cannot save

    std::vector<std::string> log;
    // The log lines that begin with one of the prefixes.
    std::vector<std::string> Lines(const std::vector<std::string>& prefixes) const;
    // The messages MODULE received, in order.
    std::vector<int> Messages() const;
    Word16 HandleOf(const std::string& path) const;

    // What is still held when a test ends: loads not freed, regions not deleted, device
    // contexts not released, blocks not freed.
    int LoadedLibraries() const;
    int liveRegions = 0;
    int heldDCs = 0;
    int LiveBlocks() const;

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

    static const Word16 kScreenDC = 0x0D01;
    static const Word16 kInfoContext = 0x0C01;

private:
    struct Library {
        std::string path;
        std::set<std::string> exports;
        Word16 loaderError;
        int loads;
    };
    struct Export {
        Library* library;
        std::string name;
    };
    struct Block {
        std::vector<unsigned char> bytes;
        bool live;
    };
    Library* Find(Word16 handle);
    const Export& ExportOf(LegacyProc function) const;

    std::deque<Library> libraries_;
    std::deque<Export> exports_;
    std::vector<Block> blocks_;
    std::vector<void*> farTable_;
    int allocations_ = 0;
    int16_t saveLevel_ = 0;
    Word16 nextRegion_ = 0x0E00;
};
