/*
 * Holds the picture as one array of colours, row after row, and drops whatever falls outside it.
 * The constructor turns the sprite's palette indices into colours once, and XorSprite combines
 * these with the pixels, so repeating a blit restores what was underneath.
 */
#include "memsurface.h"

#include "artwork.h"

#include <cstddef>

// The pixel array is sized from the clamped members, which are declared before it and so
// initialised first.
MemorySurface::MemorySurface(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * height_, 0),
      sprite_(Artwork_SpriteWidth * Artwork_SpriteHeight)
{
    uint8_t indices[Artwork_SpriteHeight][Artwork_SpriteWidth];
    Artwork_DrawSprite(indices);
    for (int y = 0; y < Artwork_SpriteHeight; ++y)
        for (int x = 0; x < Artwork_SpriteWidth; ++x)
            sprite_[y * Artwork_SpriteWidth + x] = Artwork_Palette[indices[y][x]];
}

void MemorySurface::SetPixel(int x, int y, uint32_t colour)
{
    if (Inside(x, y))
        pixels_[static_cast<size_t>(y) * width_ + x] = colour & 0x00FFFFFFu;
}

void MemorySurface::FillBlack(int width, int height)
{
    for (int y = 0; y < height && y < height_; ++y)
        for (int x = 0; x < width && x < width_; ++x)
            pixels_[static_cast<size_t>(y) * width_ + x] = 0;
}

void MemorySurface::XorSprite(int x, int y, int width, int height, int srcY)
{
    for (int row = 0; row < height; ++row) {
        int sy = srcY + row;
        // Skips the row instead of stopping, because a negative srcY can still reach sprite rows
        // later on.
        if (sy < 0 || sy >= Artwork_SpriteHeight)
            continue;
        for (int column = 0; column < width && column < Artwork_SpriteWidth; ++column)
            if (Inside(x + column, y + row))
                pixels_[static_cast<size_t>(y + row) * width_ + x + column] ^=
                    sprite_[sy * Artwork_SpriteWidth + column];
    }
}

uint32_t MemorySurface::Pixel(int x, int y) const
{
    return Inside(x, y) ? pixels_[static_cast<size_t>(y) * width_ + x] : 0;
}
