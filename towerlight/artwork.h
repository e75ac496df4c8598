// The module's pictures, drawn in code so that the resource generator and the native
// preview paint exactly the same pixels: the meteor sprite and the module icon, both as
// indices into the standard sixteen-colour palette.
#pragma once

#include <cstdint>

constexpr int Artwork_PaletteSize = 16;
constexpr int Artwork_SpriteWidth = 32;
constexpr int Artwork_SpriteHeight = 64;  // two frames of 32 rows
constexpr int Artwork_IconSize = 32;

// Colour values 0x00BBGGRR, as the animation uses them.
extern const uint32_t Artwork_Palette[Artwork_PaletteSize];

// Rows 0-31 a fireball falling down and to the right, rows 32-63 its mirror image, both
// on black (index 0), which the exclusive-or drawing leaves unchanged.
void Artwork_DrawSprite(uint8_t pixels[Artwork_SpriteHeight][Artwork_SpriteWidth]);

// A framed night sky with stars above a row of lit buildings.
void Artwork_DrawIcon(uint8_t pixels[Artwork_IconSize][Artwork_IconSize]);
