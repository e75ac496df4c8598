// A top-down 32-bit DIB section selected into a memory context: where the saver host has
// a module draw offscreen, and what it copies to its window or writes as a picture.
#pragma once

#include <windows.h>

#include <cstdint>

class DibCanvas {
public:
    DibCanvas(int width, int height);
    ~DibCanvas();
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    bool Ok() const { return dc_ && bits_; }
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows top first, bytes B, G, R and one unused in each pixel; GDI's pending drawing
    // is flushed first.
    const uint32_t* Bits() const;
    // A pixel as a colour value 0x00BBGGRR.
    uint32_t Pixel(int x, int y) const;
    // Every pixel set to the DIB value 0x00RRGGBB.
    void Fill(uint32_t dibValue);

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};
