// The display module's entry: the host's messages on one side, the skyline on the other.
// One loaded copy drives one animation, so all state is module-global.
#include "gdisurface_win32.h"
#include "moduleentry.h"
#include "skyline.h"

#include <windows.h>

#include <ctime>

namespace {

constexpr int kSpriteResourceId = 101;

struct ModuleGlobals {
    HINSTANCE instance;
    // The call in progress.
    HDC hdc;
    const HostRecord* record;
    // The sprite, selected into a memory context made at Initialize.
    HBITMAP sprite;
    HDC spriteDC;
    HGDIOBJ spritePrevious;
};

ModuleGlobals g_module;
SkylineState g_skyline;

// Each calling thread has a generator of its own.  Its state lives in a TLS slot taken at
// process attach and given back at detach, so that a host that loads the module for every
// preview gets the index back each time.  A thread's slot starts at 0 and its generator
// at 1, so the slot holds the state exclusive-or 1.  When the process has no slot left
// to give, the threads share the animation's one word and the module still plays.
constexpr uint32_t kRandomSlotBias = 1;
DWORD g_randomSlot = TLS_OUT_OF_INDEXES;
static_assert(sizeof(LPVOID) >= sizeof(uint32_t), "a TLS slot holds the state word");

// The calling thread's generator state is put in place for one call and kept afterwards.
// Plain calls, not a guard object: a destructor in Module would link the C++ exception
// runtime, and the thread library with it, into the module.
void TakeThreadRandomState()
{
    if (g_randomSlot != TLS_OUT_OF_INDEXES)
        SeedRandom(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TlsGetValue(g_randomSlot))) ^
                   kRandomSlotBias);
}

void KeepThreadRandomState()
{
    if (g_randomSlot != TLS_OUT_OF_INDEXES)
        TlsSetValue(
            g_randomSlot,
            reinterpret_cast<LPVOID>(static_cast<uintptr_t>(RandomState() ^ kRandomSlotBias)));
}

int Clamp(int value, int low, int high)
{
    return value <= low ? low : value >= high ? high : value;
}

// Only the size of the host's rectangle matters: drawing always starts at (0, 0).
// Unsigned arithmetic keeps a nonsensical rectangle from overflowing.
int AreaWidth(const HostRecord& r)
{
    return static_cast<int>(static_cast<uint32_t>(r.drawRect.right) -
                            static_cast<uint32_t>(r.drawRect.left));
}

int AreaHeight(const HostRecord& r)
{
    return static_cast<int>(static_cast<uint32_t>(r.drawRect.bottom) -
                            static_cast<uint32_t>(r.drawRect.top));
}

void ReleaseSprite()
{
    if (!g_module.sprite)
        return;
    SelectObject(g_module.spriteDC, g_module.spritePrevious);
    DeleteObject(g_module.sprite);
    DeleteDC(g_module.spriteDC);
    g_module.sprite = nullptr;
    g_module.spriteDC = nullptr;
    g_module.spritePrevious = nullptr;
    g_skyline.spriteLoaded = 0;
}

// Without the sprite the meteor is never launched; everything else works as usual.
void LoadSprite()
{
    HBITMAP bitmap = LoadBitmapA(g_module.instance, MAKEINTRESOURCEA(kSpriteResourceId));
    if (!bitmap)
        return;
    BITMAP info;
    HDC memory = nullptr;
    if (GetObjectA(bitmap, sizeof info, &info) == sizeof info)
        memory = CreateCompatibleDC(g_module.hdc);
    if (!memory) {
        DeleteObject(bitmap);
        return;
    }
    g_module.sprite = bitmap;
    g_module.spriteDC = memory;
    g_module.spritePrevious = SelectObject(memory, bitmap);
    g_skyline.spriteLoaded = 1;
    g_skyline.spriteWidth = info.bmWidth;
    g_skyline.spriteFrameHeight = info.bmHeight / 2;
}

void OnInitialize(const HostRecord& r)
{
    SeedRandom(static_cast<uint32_t>(time(nullptr)));
    g_skyline.count = Clamp(r.controlValues[0], 0, Skyline_MaxBuildings);
    g_skyline.heightPercent = Clamp(r.controlValues[1], 5, 95);
    g_skyline.flasherEnabled = g_skyline.count ? r.controlValues[2] : 0;
    // A second Initialize without End would otherwise leak the first sprite's handles.
    ReleaseSprite();
    LoadSprite();
}

void OnEnd(GdiSurface& surface, const HostRecord& r)
{
    FlasherOff(g_skyline, surface);
    MeteorStop(g_skyline, surface);
    ReleaseSprite();
    surface.FillBlack(AreaWidth(r), AreaHeight(r));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_module.instance = instance;
        g_randomSlot = TlsAlloc();
        break;
    case DLL_PROCESS_DETACH:
        if (g_randomSlot != TLS_OUT_OF_INDEXES)
            TlsFree(g_randomSlot);
        g_randomSlot = TLS_OUT_OF_INDEXES;
        break;
    default:
        break;
    }
    return TRUE;
}

// Every message answers 0: the host has no way to learn of a failure.
extern "C" int MODULE_ENTRY_CALL Module(const HostRecord* record)
{
    TakeThreadRandomState();
    g_module.record = record;
    g_module.hdc = reinterpret_cast<HDC>(static_cast<uintptr_t>(record->hdc));
    GdiSurface surface(g_module.hdc, g_module.spriteDC);
    switch (record->message) {
    case ModuleMessage_Initialize:
        OnInitialize(*record);
        break;
    case ModuleMessage_Start:
        Layout(g_skyline, surface, AreaWidth(*record), AreaHeight(*record));
        break;
    case ModuleMessage_DrawFrame:
        Frame(g_skyline, surface, AreaWidth(*record), AreaHeight(*record));
        break;
    case ModuleMessage_End:
        OnEnd(surface, *record);
        break;
    default:
        break;
    }
    g_module.record = nullptr;
    KeepThreadRandomState();
    return 0;
}
