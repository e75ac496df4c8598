// A drawing surface in memory: the skyline as a picture without any window system, for
// the preview and for comparing what the module drew.  It has no palette, so a
// palette-relative colour is drawn as the exact colour it names.
#pragma once

#include "skyline.h"

#include <vector>

class MemorySurface : public SkylineSurface {
public:
    MemorySurface(int width, int height);

    void SetPixel(int x, int y, uint32_t colour) override;
    void FillBlack(int width, int height) override;
    void XorSprite(int x, int y, int width, int height, int srcY) override;
    uint32_t TickCount() override { return tick; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // 0x00BBGGRR, or 0 outside the surface.
    uint32_t Pixel(int x, int y) const;
    const std::vector<uint32_t>& Pixels() const { return pixels_; }  // rows top first

    // What TickCount answers; the caller moves it on.
    uint32_t tick = 0;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> sprite_;  // colours of the module's sprite, rows top first
};
