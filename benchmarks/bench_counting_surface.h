// A surface that only counts what the animation asks of it, so that a benchmark measures
// the animation and not a picture.
#pragma once

#include "skyline.h"

class CountingSurface : public SkylineSurface {
public:
    long long pixelWrites = 0;
    long long blits = 0;
    uint32_t tick = 0;

    void SetPixel(int, int, uint32_t) override { ++pixelWrites; }
    void FillBlack(int, int) override { }
    void XorSprite(int, int, int, int, int) override { ++blits; }
    uint32_t TickCount() override { return tick += 33; }
};

// The settings a host gives by default, laid out from a fixed seed.
inline void PrepareDefaultSkyline(SkylineState* state, SkylineSurface& surface, int width,
                                  int height)
{
    *state = SkylineState();
    state->count = 27;
    state->heightPercent = 34;
    state->flasherEnabled = 1;
    state->spriteLoaded = 1;
    state->spriteWidth = 32;
    state->spriteFrameHeight = 32;
    SeedRandom(1);
    Layout(*state, surface, width, height);
}
