// The skyline's drawing surface over a device context: single pixels, a black fill, the
// sprite blitted from its memory context by exclusive or, and the system tick counter.
#pragma once

#include "skyline.h"

#include <windows.h>

class GdiSurface : public SkylineSurface {
public:
    // spriteDC may be null: the sprite blits then draw nothing.
    GdiSurface(HDC hdc, HDC spriteDC) : hdc_(hdc), spriteDC_(spriteDC) { }

    void SetPixel(int x, int y, uint32_t colour) override;
    void FillBlack(int width, int height) override;
    void XorSprite(int x, int y, int width, int height, int srcY) override;
    uint32_t TickCount() override;

private:
    HDC hdc_;
    HDC spriteDC_;
};
