// Writes the module's binary resources into a folder for the resource scripts to take in:
// the meteor sprite (sprite.bmp), the icon (towerlight.ico) and the control descriptors of
// every language (controls_LANG_ID.bin).  Runs on the build machine.
//   resgen OUTPUT_FOLDER
#include "artwork.h"
#include "controldesc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& b, uint32_t v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteBytes = Artwork_PaletteSize * 4;

// A 4-bit BITMAPINFOHEADER and the sixteen-colour palette.
void PutInfoAndPalette(Bytes& b, int width, int height, uint32_t imageBytes)
{
    PutU32(b, kInfoHeaderSize);
    PutU32(b, static_cast<uint32_t>(width));
    PutU32(b, static_cast<uint32_t>(height));
    PutU16(b, 1);  // planes
    PutU16(b, 4);  // bits per pixel
    PutU32(b, 0);  // uncompressed
    PutU32(b, imageBytes);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, Artwork_PaletteSize);
    PutU32(b, 0);
    for (uint32_t colour : Artwork_Palette) {
        // RGBQUAD order: blue, green, red, zero.
        b.push_back(static_cast<uint8_t>(colour >> 16));
        b.push_back(static_cast<uint8_t>(colour >> 8));
        b.push_back(static_cast<uint8_t>(colour));
        b.push_back(0);
    }
}

// Device-independent bitmaps store the bottom row first, two pixels a byte, rows padded
// to four bytes.
void PutPixels4(Bytes& b, const uint8_t* pixels, int width, int height)
{
    int rowBytes = ((width + 7) / 8) * 4;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels + y * width;
        for (int i = 0; i < rowBytes; ++i) {
            int x = 2 * i;
            uint8_t hi = x < width ? row[x] : 0;
            uint8_t lo = x + 1 < width ? row[x + 1] : 0;
            b.push_back(static_cast<uint8_t>((hi << 4) | lo));
        }
    }
}

Bytes SpriteBitmapFile()
{
    uint8_t pixels[Artwork_SpriteHeight][Artwork_SpriteWidth];
    Artwork_DrawSprite(pixels);
    Bytes image;
    PutPixels4(image, &pixels[0][0], Artwork_SpriteWidth, Artwork_SpriteHeight);
    uint32_t offBits = 14 + kInfoHeaderSize + kPaletteBytes;
    Bytes file;
    file.push_back('B');
    file.push_back('M');
    PutU32(file, offBits + static_cast<uint32_t>(image.size()));
    PutU32(file, 0);
    PutU32(file, offBits);
    PutInfoAndPalette(file, Artwork_SpriteWidth, Artwork_SpriteHeight,
                      static_cast<uint32_t>(image.size()));
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

Bytes IconFile()
{
    constexpr int n = Artwork_IconSize;
    uint8_t pixels[n][n];
    Artwork_DrawIcon(pixels);
    Bytes image;
    PutPixels4(image, &pixels[0][0], n, n);
    // An all-zero AND mask: every pixel of the icon is opaque.
    image.insert(image.end(), static_cast<size_t>(n * 4), 0);
    Bytes dib;
    // An icon image's header counts the colour rows and the mask rows together.
    PutInfoAndPalette(dib, n, 2 * n, static_cast<uint32_t>(image.size()));
    dib.insert(dib.end(), image.begin(), image.end());

    Bytes file;
    PutU16(file, 0);
    PutU16(file, 1);  // an icon
    PutU16(file, 1);  // one image
    file.push_back(n);
    file.push_back(n);
    file.push_back(Artwork_PaletteSize);
    file.push_back(0);
    PutU16(file, 1);
    PutU16(file, 4);
    PutU32(file, static_cast<uint32_t>(dib.size()));
    PutU32(file, 6 + 16);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

struct LanguageLabels {
    const char* tag;
    // Labels in the language's ANSI code page: Windows-1252, Shift-JIS for Japanese.
    const char* buildings;
    const char* height;
    const char* flasher;
};

const LanguageLabels kLanguages[] = {
    {"en", "Buildings:", "Bldg Height:", "Flasher"},
    {"de", "Geb\xE4ude:", "H\xF6he:", "Blinken"},
    {"fr", "B\xE2timents:", "Hauteur:", "Clignotement"},
    // Half-width katakana for "building", then "no takasa" in full-width characters.
    {"ja", "\xCB\xDE\xD9\xC3\xDE\xA8\xDD\xB8\xDE",
     "\xCB\xDE\xD9\xC3\xDE\xA8\xDD\xB8\xDE\x82\xCC\x8D\x82\x82\xB3", "Flasher"},
    {"es", "ES: Buildings:", "ES: Bldg Height:", "ES: Flasher"},
};

ControlDesc Slider(const char* label, int32_t defaultValue, uint16_t minimum, uint16_t maximum,
                   const char* units, uint16_t option)
{
    ControlDesc d = {};
    d.kind = ControlKind_Slider;
    snprintf(d.label, sizeof d.label, "%s", label);
    d.defaultValue = defaultValue;
    snprintf(d.units, sizeof d.units, "%s", units);
    d.minimum = minimum;
    d.maximum = maximum;
    d.sliderOption = option;
    return d;
}

ControlDesc CheckBox(const char* label, int32_t defaultValue)
{
    ControlDesc d = {};
    d.kind = ControlKind_CheckBox;
    snprintf(d.label, sizeof d.label, "%s", label);
    d.defaultValue = defaultValue;
    return d;
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (!ok)
        fprintf(stderr, "resgen: could not write %s\n", path.c_str());
    return ok;
}

bool WriteDescriptor(const std::string& folder, const char* tag, int id, const ControlDesc& d)
{
    Bytes bytes(ControlDesc_MaxSize);
    size_t size = ControlDesc_Write(d, bytes.data(), bytes.size());
    if (size == 0) {
        fprintf(stderr, "resgen: descriptor %d of %s does not fit\n", id, tag);
        return false;
    }
    bytes.resize(size);
    return WriteBytes(folder + "/controls_" + tag + "_" + std::to_string(id) + ".bin", bytes);
}

bool WriteDescriptors(const std::string& folder)
{
    bool ok = true;
    for (const LanguageLabels& lang : kLanguages) {
        ok = WriteDescriptor(folder, lang.tag, 1, Slider(lang.buildings, 27, 0, 100, "", 0)) && ok;
        ok = WriteDescriptor(folder, lang.tag, 2, Slider(lang.height, 34, 5, 95, "%", 2)) && ok;
        ok = WriteDescriptor(folder, lang.tag, 3, CheckBox(lang.flasher, 1)) && ok;
    }
    // Only the base language ends the list; a host falls back to it for the end.
    ControlDesc end = {};
    return WriteDescriptor(folder, "en", 4, end) && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: resgen OUTPUT_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = WriteBytes(folder + "/sprite.bmp", SpriteBitmapFile());
    ok = WriteBytes(folder + "/towerlight.ico", IconFile()) && ok;
    ok = WriteDescriptors(folder) && ok;
    return ok ? 0 : 1;
}
