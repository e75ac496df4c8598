#include "gdisurface_win32.h"

void GdiSurface::SetPixel(int x, int y, uint32_t colour)
{
    // A palette-relative colour is GDI's own PALETTERGB form: on a palette display GDI
    // picks the nearest entry, on a true-colour one it draws the colour as given.
    ::SetPixel(hdc_, x, y, colour);
}

void GdiSurface::FillBlack(int width, int height)
{
    RECT area;
    SetRect(&area, 0, 0, width, height);
    FillRect(hdc_, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void GdiSurface::XorSprite(int x, int y, int width, int height, int srcY)
{
    if (spriteDC_)
        BitBlt(hdc_, x, y, width, height, spriteDC_, 0, srcY, SRCINVERT);
}

uint32_t GdiSurface::TickCount()
{
    return GetTickCount();
}
