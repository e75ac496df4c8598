/*
 * Carries out the host's 16-bit requests with Win32 calls, translating handles on the way in and
 * results on the way out. Libraries and memory blocks live in two fixed tables of the object, and
 * their 16-bit handles encode a slot index, so a handle is valid just while its slot is filled.
 * Window, device context, region and palette handles have no table here and go through the WOW
 * conversion functions instead. A caller loads a library, looks up an entry, calls it through the
 * method matching its argument list, and frees the library once per load.
 */
#include "legacyplatform_win32.h"

extern "C" {
#include <wownt32.h>
}

namespace {

// 16-bit handles of libraries and memory blocks: above 31, so that no handle reads as a
// loader error, and apart from each other.
const Word16 kLibraryHandleBase = 0x1000;
// With 64 library slots and 8 memory slots, a step of 4 gives library handles 0x1000 to 0x10FC and
// memory handles 0x7000 to 0x701C, so the ranges can't meet.
const Word16 kMemoryHandleBase = 0x7000;
const Word16 kHandleStep = 4;

// The loader's error codes of the 16-bit LoadLibrary, from the Win32 failure.
Word16 LoaderErrorOf(DWORD error)
{
    // Every result must stay below 32, because that is how callers of LoadLibrary16 tell an error
    // from a handle.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
        return 2;
    case ERROR_PATH_NOT_FOUND:
        return 3;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return 8;
    default:
        return 11;  // not a loadable library
    }
}

HDC Dc32(Word16 dc)
{
    return static_cast<HDC>(WOWHandle32(dc, WOW_TYPE_HDC));
}

HWND Window32(Word16 window)
{
    return static_cast<HWND>(WOWHandle32(window, WOW_TYPE_HWND));
}

HPALETTE Palette32(Word16 palette)
{
    return static_cast<HPALETTE>(WOWHandle32(palette, WOW_TYPE_HPALETTE));
}

Word16 Dc16(HDC dc)
{
    // A null context must come out as 0, the failure value callers test for, so it bypasses the
    // conversion.
    return dc ? WOWHandle16(dc, WOW_TYPE_HDC) : 0;
}

// An unchecked cast: the type named must match the callee's argument list exactly, since a
// __stdcall callee removes its own arguments and a mismatch would leave the stack pointer wrong.
template<typename Proc>
Proc ProcOf(LegacyProc function)
{
    return reinterpret_cast<Proc>(function);
}

}  // namespace

Win32LegacyPlatform::LibrarySlot* Win32LegacyPlatform::FindLibrary(Word16 handle)
{
    // Handle 0x1008 gives index 2, while 0x1002 is refused because it isn't a multiple of the
    // step. Division rounds toward zero, so 0x0FFF would also give index 0; the lower bound test
    // below is what rejects it. The tests run left to right, so the table is read after the index
    // has proved to be in range.
    int index = (handle - kLibraryHandleBase) / kHandleStep;
    if (handle < kLibraryHandleBase || (handle - kLibraryHandleBase) % kHandleStep != 0 ||
        index >= kLibrarySlots || !libraries_[index].module)
        return 0;
    return &libraries_[index];
}

Word16 Win32LegacyPlatform::LoadLibrary16(const char* path)
{
    HMODULE module = LoadLibraryA(path);
    if (!module)
        return LoaderErrorOf(GetLastError());
    // Loading a library that is already loaded hands out its handle again, as the
    // 16-bit loader does; each load is undone by one free.
    int free = -1;
    // The search runs through the whole table even after an empty slot turns up, as the module may
    // already be held in a later slot and must keep its one handle.
    for (int i = 0; i < kLibrarySlots; ++i) {
        if (libraries_[i].module == module) {
            ++libraries_[i].loads;
            return static_cast<Word16>(kLibraryHandleBase + i * kHandleStep);
        }
        if (!libraries_[i].module && free < 0)
            free = i;
    }
    // No slot is left for a new module, so the load just made is undone and the caller gets code
    // 8, the same as for lack of memory.
    if (free < 0) {
        FreeLibrary(module);
        return 8;
    }
    libraries_[free].module = module;
    libraries_[free].loads = 1;
    return static_cast<Word16>(kLibraryHandleBase + free * kHandleStep);
}

HMODULE Win32LegacyPlatform::Module32(Word16 library)
{
    LibrarySlot* slot = FindLibrary(library);
    return slot ? slot->module : 0;
}

LegacyProc Win32LegacyPlatform::GetProcAddress16(Word16 library, const char* name)
{
    LibrarySlot* slot = FindLibrary(library);
    if (!slot)
        return 0;
    return reinterpret_cast<LegacyProc>(GetProcAddress(slot->module, name));
}

void Win32LegacyPlatform::FreeLibrary16(Word16 library)
{
    LibrarySlot* slot = FindLibrary(library);
    if (!slot)
        return;
    // Win32 counts loads as well, so each call here gives back one LoadLibraryA. The slot empties
    // with the last one, after which its handle value may be given to another library.
    FreeLibrary(slot->module);
    if (--slot->loads == 0)
        slot->module = 0;
}

Word16 Win32LegacyPlatform::CallModule16(LegacyProc entry, Word16 message, Word16 dc,
                                         Word16 sysInfo)
{
    // The entry is called as it comes; GetProcAddress16 returns null for an absent export, so that
    // has to be checked before calling.
    return ProcOf<LegacyModuleProc>(entry)(message, dc, sysInfo);
}

Word16 Win32LegacyPlatform::CallWords16(LegacyProc function, Word16 a, Word16 b, Word16 c)
{
    return ProcOf<Word16(__stdcall*)(Word16, Word16, Word16)>(function)(a, b, c);
}

Word16 Win32LegacyPlatform::CallWordFar16(LegacyProc function, Word16 word, FarPtr16 pointer)
{
    return ProcOf<Word16(__stdcall*)(Word16, FarPtr16)>(function)(word, pointer);
}

void Win32LegacyPlatform::CallFar16(LegacyProc function, FarPtr16 pointer)
{
    ProcOf<void(__stdcall*)(FarPtr16)>(function)(pointer);
}

void Win32LegacyPlatform::CallWord16(LegacyProc function, Word16 word)
{
    ProcOf<void(__stdcall*)(Word16)>(function)(word);
}

void Win32LegacyPlatform::CallVoid16(LegacyProc function)
{
    ProcOf<void(__stdcall*)()>(function)();
}

FarPtr16 Win32LegacyPlatform::MapFar16(void* pointer)
{
    // A far pointer here is the flat address itself, so mapping and resolving are plain
    // conversions and neither copies nor keeps anything alive.
    return static_cast<FarPtr16>(reinterpret_cast<uintptr_t>(pointer));
}

char* Win32LegacyPlatform::ResolveFar16(FarPtr16 pointer)
{
    return reinterpret_cast<char*>(static_cast<uintptr_t>(pointer));
}

HGLOBAL Win32LegacyPlatform::FindMemory(Word16 handle)
{
    int index = (handle - kMemoryHandleBase) / kHandleStep;
    if (handle < kMemoryHandleBase || (handle - kMemoryHandleBase) % kHandleStep != 0 ||
        index >= kMemorySlots)
        return 0;
    // An empty slot holds null, so callers see a freed handle and a malformed one alike.
    return memory_[index];
}

Word16 Win32LegacyPlatform::GlobalAlloc16(Word16 flags, uint32_t size)
{
    for (int i = 0; i < kMemorySlots; ++i) {
        if (memory_[i])
            continue;
        // The 16-bit flag values are the Win32 ones.
        memory_[i] = GlobalAlloc(flags, size);
        // Only the first empty slot is tried; if the allocation fails it stays null, and so
        // remains available for a later call.
        return memory_[i] ? static_cast<Word16>(kMemoryHandleBase + i * kHandleStep) : 0;
    }
    return 0;
}

void* Win32LegacyPlatform::GlobalLock16(Word16 handle)
{
    HGLOBAL memory = FindMemory(handle);
    return memory ? GlobalLock(memory) : 0;
}

void Win32LegacyPlatform::GlobalUnlock16(Word16 handle)
{
    HGLOBAL memory = FindMemory(handle);
    if (memory)
        GlobalUnlock(memory);
}

void Win32LegacyPlatform::GlobalFree16(Word16 handle)
{
    HGLOBAL memory = FindMemory(handle);
    if (!memory)
        return;
    GlobalFree(memory);
    // Clearing the slot makes the old handle invalid until a later allocation reuses it. The index
    // needs no check, since FindMemory has accepted the handle.
    memory_[(handle - kMemoryHandleBase) / kHandleStep] = 0;
}

uint32_t Win32LegacyPlatform::GetWinFlags16()
{
    const uint32_t kProtectedMode = 0x0001, kEnhancedMode = 0x0020, kCpu486 = 0x0008;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    uint32_t flags = kProtectedMode | kEnhancedMode;
    // Level 3 reports a 386; any other level is reported as a 486, the newest processor these
    // flags name here.
    flags |= info.wProcessorLevel == 3 ? uint32_t(LegacyWinFlag_Cpu386) : kCpu486;
    if (!IsProcessorFeaturePresent(PF_FLOATING_POINT_EMULATED))
        flags |= LegacyWinFlag_Coprocessor;
    return flags;
}

Word16 Win32LegacyPlatform::CreateIC16(const char* driver)
{
    // The information context serves capability queries and belongs to the caller, who releases it
    // with DeleteDC16.
    return Dc16(CreateICA(driver, 0, 0, 0));
}

int16_t Win32LegacyPlatform::GetDeviceCaps16(Word16 dc, int index)
{
    return static_cast<int16_t>(GetDeviceCaps(Dc32(dc), index));
}

void Win32LegacyPlatform::DeleteDC16(Word16 dc)
{
    DeleteDC(Dc32(dc));
}

int16_t Win32LegacyPlatform::SaveDC16(Word16 dc)
{
    // The result is the saved level to hand to RestoreDC16, or 0 if saving failed.
    return static_cast<int16_t>(SaveDC(Dc32(dc)));
}

void Win32LegacyPlatform::RestoreDC16(Word16 dc, int16_t level)
{
    RestoreDC(Dc32(dc), level);
}

void Win32LegacyPlatform::GetClientRect16(Word16 window, LegacyRect* rect)
{
    // Starting from zeros means a failed query yields an empty rectangle rather than stray values.
    RECT client = {0, 0, 0, 0};
    GetClientRect(Window32(window), &client);
    rect->left = static_cast<int16_t>(client.left);
    rect->top = static_cast<int16_t>(client.top);
    rect->right = static_cast<int16_t>(client.right);
    rect->bottom = static_cast<int16_t>(client.bottom);
}

Word16 Win32LegacyPlatform::CreateRectRgn16(int16_t left, int16_t top, int16_t right,
                                            int16_t bottom)
{
    // The caller owns the region and gives it back through DeleteObject16; 0 means none was
    // created.
    HRGN region = CreateRectRgn(left, top, right, bottom);
    return region ? WOWHandle16(region, WOW_TYPE_HRGN) : 0;
}

void Win32LegacyPlatform::DeleteObject16(Word16 object)
{
    // The host deletes nothing but its clip regions.
    DeleteObject(static_cast<HGDIOBJ>(WOWHandle32(object, WOW_TYPE_HRGN)));
}

Word16 Win32LegacyPlatform::GetDC16(Word16 window)
{
    // Window 0 stands for the whole screen. ReleaseDC16 must get the same window value, as it
    // makes the same distinction.
    return Dc16(GetDC(window ? Window32(window) : 0));
}

void Win32LegacyPlatform::ReleaseDC16(Word16 window, Word16 dc)
{
    ReleaseDC(window ? Window32(window) : 0, Dc32(dc));
}

void Win32LegacyPlatform::SelectPalette16(Word16 dc, Word16 palette, int forceBackground)
{
    // The previously selected palette isn't returned, so a caller that wants it back must know its
    // handle. The new colours take effect with RealizePalette16.
    SelectPalette(Dc32(dc), Palette32(palette), forceBackground ? TRUE : FALSE);
}

void Win32LegacyPlatform::RealizePalette16(Word16 dc)
{
    RealizePalette(Dc32(dc));
}

int Win32LegacyPlatform::GetObject16(Word16 object, int size, void* buffer)
{
    // Only palettes are asked for, and a palette answers with its entry count.
    return GetObjectA(Palette32(object), size, buffer);
}

void Win32LegacyPlatform::GetPaletteEntries16(Word16 palette, Word16 start, Word16 count,
                                              LegacyPaletteEntry* entries)
{
    // The cast relies on LegacyPaletteEntry matching PALETTEENTRY byte for byte: red, green, blue,
    // flags. The buffer must have room for count entries of 4 bytes, so 256 entries need 1024
    // bytes.
    GetPaletteEntries(Palette32(palette), start, count, reinterpret_cast<PALETTEENTRY*>(entries));
}
