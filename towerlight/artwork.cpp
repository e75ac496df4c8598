/*
 * Computes the meteor sprite and the icon pixel by pixel as palette indices. The sprite is one
 * fireball frame and its mirror image; the icon is built in layers, border and sky first, then
 * stars, then buildings over them. Callers look the indices up in the palette, so the enum values
 * and the palette order must stay in step.
 */
#include "artwork.h"

#include <cstring>

namespace {

enum PaletteIndex : uint8_t {
    Black = 0,
    DarkRed = 1,
    DarkYellow = 3,
    DarkBlue = 4,
    LightGrey = 7,
    DarkGrey = 8,
    Red = 9,
    Yellow = 11,
    White = 15,
};

constexpr int kFrame = 32;

// Head centred at (23, 23) of the frame; the tail runs back up to the upper left, thinning.
void DrawFireball(uint8_t frame[kFrame][kFrame])
{
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) {
            int dx = x - 23, dy = y - 23;
            int distance2 = dx * dx + dy * dy;
            // Distance across the diagonal, and how far back along it.
            int across = x - y;
            // The tail's half-width grows with the square root of this sum: at 8 only the diagonal
            // itself is lit, at 33 it reaches 3 to either side.
            int along = x + y;
            if (distance2 <= 4)
                frame[y][x] = Yellow;
            else if (distance2 <= 13)
                frame[y][x] = Red;
            else if (along >= 8 && along < 44 && across * across * 3 <= along - 6)
                frame[y][x] = ((x * 7 + y * 3) % 5 == 0) ? DarkYellow : DarkRed;
        }
}

}  // namespace

const uint32_t Artwork_Palette[Artwork_PaletteSize] = {
    0x000000, 0x0000BF, 0x00BF00, 0x00BFBF, 0xBF0000, 0xBF00BF, 0xBFBF00, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

void Artwork_DrawSprite(uint8_t pixels[Artwork_SpriteHeight][Artwork_SpriteWidth])
{
    // DrawFireball writes only the lit pixels, so the background must be cleared first.
    memset(pixels, Black, Artwork_SpriteHeight * Artwork_SpriteWidth);
    uint8_t(*right)[kFrame] = pixels;
    // The second frame starts at row 32; mirroring moves the head from column 23 to 31 - 23 = 8.
    uint8_t(*left)[kFrame] = pixels + kFrame;
    DrawFireball(right);
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            left[y][x] = right[y][kFrame - 1 - x];
}

void Artwork_DrawIcon(uint8_t pixels[Artwork_IconSize][Artwork_IconSize])
{
    constexpr int n = Artwork_IconSize;
    static const struct {
        int8_t left, right, top;
    } kBuildings[] = {
        {2, 8, 17}, {9, 13, 12}, {14, 20, 19}, {21, 25, 14}, {26, 29, 21},
    };
    static const struct {
        int8_t x, y;
        uint8_t colour;
    } kStars[] = {
        {5, 4, White},   {11, 6, Yellow}, {17, 3, White},  {24, 7, White}, {27, 4, Yellow},
        {4, 10, Yellow}, {19, 10, White}, {15, 14, White}, {7, 13, White},
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool frame = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
            pixels[y][x] = frame ? ((x == 0 || y == 0) ? LightGrey : DarkGrey) : Black;
        }
    for (const auto& star : kStars)
        pixels[star.y][star.x] = star.colour;
    for (const auto& b : kBuildings)
        for (int y = b.top; y < n - 2; ++y)
            for (int x = b.left; x <= b.right; ++x) {
                // A building from 2 to 8 with top 17 gets windows in columns 3, 5 and 7 of rows
                // 18, 21, 24 and 27.
                bool window = (y - b.top) % 3 == 1 && (x - b.left) % 2 == 1 && x < b.right;
                pixels[y][x] = window ? Yellow : DarkBlue;
            }
}
