// How much of a picture is Towerlight's lit windows, for the tests that check that the
// skyline plays: a lit window is red and green equal and bright with no blue, a colour
// nothing else on the screen shows.
#pragma once

#include "testpng_win32.h"

inline int SkylineLitPixels(const TestPicture& picture)
{
    int count = 0;
    for (uint32_t p : picture.pixels) {
        const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        count += red == green && red >= 65 && blue == 0;
    }
    return count;
}
