// The night-skyline animation, independent of any window system: it draws through a
// SkylineSurface, so the module paints with GDI and the preview into memory.
#pragma once

#include <cstdint>

// Colour values are 0x00BBGGRR; with SkylineColour_PaletteRelative set the surface picks
// the nearest colour of its palette instead of the exact one.
constexpr uint32_t SkylineColour_PaletteRelative = 0x02000000u;
constexpr uint32_t SkylineColour_Black = 0x00000000u;

constexpr uint32_t SkylineColour(int red, int green, int blue)
{
    return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
        (static_cast<uint32_t>(blue & 0xFF) << 16);
}

// What the animation needs of a display, and nothing more.
class SkylineSurface {
public:
    virtual ~SkylineSurface() = default;
    // Pixels outside the surface are dropped.
    virtual void SetPixel(int x, int y, uint32_t colour) = 0;
    // Fills (0, 0)-(width, height) with black.
    virtual void FillBlack(int width, int height) = 0;
    // Exclusive-or of the sprite rows srcY..srcY+height-1 (columns 0..width-1) onto the
    // surface with their top-left corner at (x, y); the same call again restores the pixels.
    virtual void XorSprite(int x, int y, int width, int height, int srcY) = 0;
    // Milliseconds, wrapping at 2^32.
    virtual uint32_t TickCount() = 0;
};

constexpr int Skyline_MaxBuildings = 100;

struct Building {
    int32_t top;  // roof; the building reaches past the bottom of the area
    int32_t left;
    int32_t right;    // inclusive
    uint8_t pattern;  // byte offset into the window pattern table
};

struct SkylineState {
    // Settings made at Initialize.
    int count;          // 0..100
    int heightPercent;  // 5..95
    int flasherEnabled;
    // The sprite: spriteWidth x (2 * spriteFrameHeight) pixels, or none at all.
    int spriteLoaded;
    int spriteWidth;
    int spriteFrameHeight;

    Building buildings[Skyline_MaxBuildings];

    int32_t flasherX;
    int32_t flasherY;
    int flasherLit;
    uint32_t flasherLastTick;

    int meteorActive;
    int32_t meteorX;
    int32_t meteorY;
    int meteorDir;  // 1 = moving right, 0 = moving left
    int32_t meteorSrcY;
    int meteorCounter;
};

// The random generator: one state word, 1 until it is first seeded.  The module keeps a
// word per calling thread and puts it in place with SeedRandom for the length of each
// call, taking it back with RandomState afterwards.
void SeedRandom(uint32_t seed);
uint32_t RandomState();
int Random(int n);
int MinRandom(int n);

int HitTest(const SkylineState& state, int x, int y);
void PlotWindow(const SkylineState& state, SkylineSurface& surface, int px, int py, int i);

void PlaceFlasher(SkylineState& state, int height);
void Layout(SkylineState& state, SkylineSurface& surface, int width, int height);
void Frame(SkylineState& state, SkylineSurface& surface, int width, int height);
void FlasherOff(SkylineState& state, SkylineSurface& surface);
void MeteorStop(SkylineState& state, SkylineSurface& surface);
