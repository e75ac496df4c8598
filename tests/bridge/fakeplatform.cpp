/*
 * Imitates the 16-bit system calls for tests, with libraries, memory blocks and far pointers kept
 * in ordinary tables. A test registers libraries first; the code under test then loads them, asks
 * for functions and calls through the addresses it got. Many calls add a line to log, which Lines
 * and Messages read back, while counters show what is still loaded, allocated or held. Several
 * kinds of misuse, such as a call through an unknown address, throw std::logic_error.
 */
#include "fakeplatform.h"

#include "soundlib.h"

#include <stdexcept>
#include <string.h>

namespace {

const Word16 kBlockHandleBase = 0x0100;

// Puts a space before each number, so a call's name can stand directly in front: "DeleteDC" and 5
// give "DeleteDC 5".
std::string Words(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += " " + std::to_string(v);
    return text;
}

}  // namespace

char* FakeModuleCall::Text() const
{
    return platform->ResolveFar16(info->textPtr);
}

void FakeModuleCall::PointTextAt(const char* text)
{
    // Only the address is stored, so the text must live until the last read through this pointer.
    info->textPtr = platform->MapFar16(const_cast<char*>(text));
}

FakePlatform::FakePlatform()
{
    // The X and Y values differ, so a mix-up of the two axes shows in the result.
    deviceCaps = {
        {LegacyCaps_HorzRes, 1024},  {LegacyCaps_VertRes, 768},   {LegacyCaps_BitsPixel, 8},
        {LegacyCaps_Planes, 1},      {LegacyCaps_AspectX, 36},    {LegacyCaps_AspectY, 37},
        {LegacyCaps_LogPixelsX, 96}, {LegacyCaps_LogPixelsY, 97}, {LegacyCaps_RasterCaps, 0x0100}};
}

void FakePlatform::AddLibrary(const std::string& path, const std::vector<std::string>& exports,
                              Word16 loaderError)
{
    // A library's place in this table determines its handle, so entries must not be removed or
    // reordered. The load count starts at 0.
    libraries_.push_back(
        {path, std::set<std::string>(exports.begin(), exports.end()), loaderError, 0});
}

void FakePlatform::AddSoundLibrary(const std::set<std::string>& missing)
{
    std::vector<std::string> exports;
    for (const char* name :
         {"VerStr", "dmwSoundInit", "dmwSoundCleanup", "dmwGetSystemVolumes", "dmwSetSystemVolumes",
          "dmwSetVolume", "dmwSetSoundMute", "dmwStopSound"}) {
        // A name left out here makes GetProcAddress16 return 0 for it, as with a library that
        // lacks the function.
        if (!missing.count(name))
            exports.push_back(name);
    }
    AddLibrary(SOUNDLIB_NAME, exports);
}

void FakePlatform::AddModule(const std::string& path)
{
    AddLibrary(path, {LEGACY_MODULE_ENTRY});
}

std::vector<std::string> FakePlatform::Lines(const std::vector<std::string>& prefixes) const
{
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        for (const std::string& prefix : prefixes) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                lines.push_back(line);
                // A line that matches several prefixes is listed once; the lines keep the order of
                // the log.
                break;
            }
        }
    }
    return lines;
}

std::vector<int> FakePlatform::Messages() const
{
    std::vector<int> messages;
    for (const std::string& line : Lines({"MODULE "}))
        messages.push_back(std::stoi(line.substr(7)));
    return messages;
}

// Gives the handle whether or not the library is loaded, and 0 for a path that was never added.
Word16 FakePlatform::HandleOf(const std::string& path) const
{
    for (size_t i = 0; i < libraries_.size(); ++i) {
        if (libraries_[i].path == path)
            return static_cast<Word16>(libraryHandleBase + i * 4);
    }
    return 0;
}

int FakePlatform::LoadedLibraries() const
{
    int loads = 0;
    for (const Library& library : libraries_)
        loads += library.loads;
    return loads;
}

int FakePlatform::LiveBlocks() const
{
    int live = 0;
    for (const Block& block : blocks_)
        live += block.live ? 1 : 0;
    return live;
}

FakePlatform::Library* FakePlatform::Find(Word16 handle)
{
    // Reverses the handle formula of LoadLibrary16: base + 8 gives index 2. A library loaded no
    // more is refused like an unknown handle.
    size_t index = (handle - libraryHandleBase) / 4;
    if (handle < libraryHandleBase || index >= libraries_.size() || libraries_[index].loads == 0)
        throw std::logic_error("library handle not loaded: " + std::to_string(handle));
    return &libraries_[index];
}

const FakePlatform::Export& FakePlatform::ExportOf(LegacyProc function) const
{
    // A function address is the address of its record in exports_, so it is recognised by identity
    // and not by name.
    for (const Export& e : exports_) {
        if (&e == function)
            return e;
    }
    throw std::logic_error("call through an address GetProcAddress16 never gave");
}

Word16 FakePlatform::LoadLibrary16(const char* path)
{
    for (size_t i = 0; i < libraries_.size(); ++i) {
        Library& library = libraries_[i];
        // Paths are compared exactly, case included.
        if (library.path != path)
            continue;
        // The error code goes back in place of a handle and the load count stays as it was, so
        // there is nothing to free.
        if (library.loaderError) {
            log.push_back("load " + library.path + " failed");
            return library.loaderError;
        }
        // Loads are counted, so a library loaded twice needs two calls of FreeLibrary16.
        ++library.loads;
        log.push_back("load " + library.path);
        return static_cast<Word16>(libraryHandleBase + i * 4);
    }
    log.push_back(std::string("load ") + path + " failed");
    return 2;
}

LegacyProc FakePlatform::GetProcAddress16(Word16 handle, const char* name)
{
    Library* library = Find(handle);
    if (!library->exports.count(name))
        return 0;
    // Each request adds a record, even for a name asked for before. The address handed out is that
    // of the record, so the container must not move its elements as it grows.
    exports_.push_back({library, name});
    return &exports_.back();
}

void FakePlatform::FreeLibrary16(Word16 handle)
{
    Library* library = Find(handle);
    // Find throws at a count of 0, so it cannot fall below that.
    --library->loads;
    log.push_back("free " + library->path);
}

Word16 FakePlatform::CallModule16(LegacyProc entry, Word16 message, Word16 dc, Word16 sysInfo)
{
    const Export& e = ExportOf(entry);
    // The address alone is not enough: it must belong to the module entry, and its library must
    // still be loaded at the time of the call.
    if (e.name != LEGACY_MODULE_ENTRY || e.library->loads == 0)
        throw std::logic_error("MODULE called on " + e.name + " of a library not loaded");
    log.push_back("MODULE" + Words({message}));
    // The system block is locked first because the handle of the parameter block is read from it.
    SysInfo* info = static_cast<SysInfo*>(GlobalLock16(sysInfo));
    FakeModuleCall call = {this, message, dc, info,
                           static_cast<ModuleParams*>(GlobalLock16(info->paramsHandle))};
    // The test's callback works on the blocks themselves, so its changes are seen by the caller;
    // without a callback the answer is 0.
    Word16 result = module ? module(call) : 0;
    GlobalUnlock16(info->paramsHandle);
    GlobalUnlock16(sysInfo);
    return result;
}

Word16 FakePlatform::CallWords16(LegacyProc function, Word16 a, Word16 b, Word16 c)
{
    log.push_back(ExportOf(function).name + Words({a, b, c}));
    // The same answer for whichever function is called; the log tells them apart.
    return soundVersion;
}

Word16 FakePlatform::CallWordFar16(LegacyProc function, Word16 word, FarPtr16 pointer)
{
    const char* buffer = ResolveFar16(pointer);
    bool empty = true;
    // Reads 262 bytes, so the caller's buffer must be at least that long. The log notes only
    // whether they were all zero.
    for (int i = 0; i < 262; ++i)
        empty = empty && buffer[i] == 0;
    log.push_back(ExportOf(function).name + Words({word}) + (empty ? " empty" : " filled"));
    return soundInitResult;
}

void FakePlatform::CallFar16(LegacyProc function, FarPtr16 pointer)
{
    log.push_back(ExportOf(function).name);
    // Copies the whole structure, so the target needs room for all of it.
    memcpy(ResolveFar16(pointer), &systemVolumes, sizeof systemVolumes);
}

void FakePlatform::CallWord16(LegacyProc function, Word16 word)
{
    log.push_back(ExportOf(function).name + Words({word}));
}

void FakePlatform::CallVoid16(LegacyProc function)
{
    log.push_back(ExportOf(function).name);
}

// Each pointer gets a selector of its own, offset 0, as MapLS hands them out.
FarPtr16 FakePlatform::MapFar16(void* pointer)
{
    if (!pointer)
        return 0;
    // A pointer mapped before gets its old selector again. The first pointer becomes 0x00010000
    // and the second 0x00020000; selector 0 is left for null.
    for (size_t i = 0; i < farTable_.size(); ++i) {
        if (farTable_[i] == pointer)
            return static_cast<FarPtr16>((i + 1) << 16);
    }
    farTable_.push_back(pointer);
    return static_cast<FarPtr16>(farTable_.size() << 16);
}

char* FakePlatform::ResolveFar16(FarPtr16 pointer)
{
    // The high word selects the table entry and the low word is added as an offset: 0x00020005 is
    // five bytes into the second pointer.
    size_t selector = pointer >> 16;
    if (selector == 0 || selector > farTable_.size())
        throw std::logic_error("far pointer that was never mapped");
    return static_cast<char*>(farTable_[selector - 1]) + (pointer & 0xFFFF);
}

Word16 FakePlatform::GlobalAlloc16(Word16 flags, uint32_t size)
{
    // The counter moves on with every call, failed ones included, so just the one allocation
    // picked by the test fails.
    if (allocations_++ == failAllocation)
        return 0;
    if (!(flags & LegacyMem_Share) || !(flags & LegacyMem_Moveable))
        throw std::logic_error("blocks for old modules must be shareable and movable");
    // The fill is not zero, so code that counts on cleared memory without asking for it shows up.
    blocks_.push_back({std::vector<unsigned char>(size, 0xCC), true});
    // Handles rise by 2, the third block being 0x0104. Freed blocks keep their place, so a handle
    // is not given out again.
    return static_cast<Word16>(kBlockHandleBase + (blocks_.size() - 1) * 2);
}

void* FakePlatform::GlobalLock16(Word16 handle)
{
    size_t index = (handle - kBlockHandleBase) / 2;
    // The lower bound needs its own test: 0x00FF - 0x0100 is -1, which divided by 2 gives index 0,
    // a valid one.
    if (handle < kBlockHandleBase || index >= blocks_.size() || !blocks_[index].live)
        return 0;
    return blocks_[index].bytes.data();
}

// Locks are not counted, so there is nothing to undo.
void FakePlatform::GlobalUnlock16(Word16) { }

void FakePlatform::GlobalFree16(Word16 handle)
{
    // Only the mark changes; the bytes stay in the table. at() throws for a handle beyond the
    // blocks given out.
    blocks_.at((handle - kBlockHandleBase) / 2).live = false;
}

uint32_t FakePlatform::GetWinFlags16()
{
    return winFlags;
}

Word16 FakePlatform::CreateIC16(const char* driver)
{
    log.push_back(std::string("CreateIC ") + driver);
    // Information and device contexts share one counter: CreateIC16 and GetDC16 raise it,
    // DeleteDC16 and ReleaseDC16 lower it.
    ++heldDCs;
    return kInfoContext;
}

int16_t FakePlatform::GetDeviceCaps16(Word16, int index)
{
    return deviceCaps[index];
}

void FakePlatform::DeleteDC16(Word16 dc)
{
    log.push_back("DeleteDC" + Words({dc}));
    --heldDCs;
}

int16_t FakePlatform::SaveDC16(Word16 dc)
{
    log.push_back("SaveDC" + Words({dc}));
    // Levels only count up, since RestoreDC16 does not lower them, so each successful save has a
    // number of its own in the log.
    return failSaveDC ? 0 : ++saveLevel_;
}

void FakePlatform::RestoreDC16(Word16 dc, int16_t level)
{
    log.push_back("RestoreDC" + Words({dc, level}));
}

void FakePlatform::GetClientRect16(Word16, LegacyRect* rect)
{
    *rect = clientRect;
}

Word16 FakePlatform::CreateRectRgn16(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    log.push_back("CreateRectRgn" + Words({left, top, right, bottom}));
    ++liveRegions;
    // Every region gets a new number, so the log shows which one was deleted.
    return ++nextRegion_;
}

void FakePlatform::DeleteObject16(Word16 object)
{
    log.push_back("DeleteObject" + Words({object}));
    // Any object deleted counts as a region.
    --liveRegions;
}

Word16 FakePlatform::GetDC16(Word16 window)
{
    log.push_back("GetDC" + Words({window}));
    ++heldDCs;
    return kScreenDC;
}

void FakePlatform::ReleaseDC16(Word16 window, Word16 dc)
{
    log.push_back("ReleaseDC" + Words({window, dc}));
    --heldDCs;
}

void FakePlatform::SelectPalette16(Word16 dc, Word16 palette, int forceBackground)
{
    log.push_back("SelectPalette" + Words({dc, palette, forceBackground}));
}

void FakePlatform::RealizePalette16(Word16 dc)
{
    log.push_back("RealizePalette" + Words({dc}));
}

int FakePlatform::GetObject16(Word16 object, int size, void* buffer)
{
    auto it = palettes.find(object);
    // A palette answers with its number of entries as a 16-bit word, so a buffer under two bytes
    // gets nothing, and neither does an unknown object.
    if (it == palettes.end() || size < 2)
        return 0;
    Word16 count = static_cast<Word16>(it->second.size());
    memcpy(buffer, &count, sizeof count);
    return 2;
}

void FakePlatform::GetPaletteEntries16(Word16 palette, Word16 start, Word16 count,
                                       LegacyPaletteEntry* entries)
{
    log.push_back("GetPaletteEntries" + Words({palette, start, count}));
    // at() throws for an unknown palette, and in the loop for a range that runs past its last
    // entry.
    const std::vector<LegacyPaletteEntry>& source = palettes.at(palette);
    for (Word16 i = 0; i < count; ++i)
        entries[i] = source.at(start + i);
}
