/*
 * Reads the resources of Towerlight.dm straight from the built binary and compares them with bytes
 * and values computed here. The fixture opens the module as a data file before a test and frees it
 * afterwards; its two lookups return a resource's bytes in one language and the set of languages
 * that carry it. Small builders lay out check box and slider descriptors at fixed offsets, so the
 * expected bytes do not depend on the code under test. Other tests decode the about text, the
 * sprite, the icon and the version block, and the sprite test also loads the module as code to
 * fetch the bitmap through GDI.
 */
#include "controldesc.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The full set of Windows language identifiers expected for descriptors 1 to 3. It must name the
// same languages as kLabels, because one gives the expected set and the other the expected bytes.
const WORD kLanguages[] = {0x409, 0x407, 0x40C, 0x411, 0xC0A};

struct Labels {
    WORD language;
    const char* buildings;
    const char* height;
    const char* flasher;
};

// Bytes in each language's code page: Windows-1252, Shift-JIS for Japanese.
const Labels kLabels[] = {
    {0x409, "Buildings:", "Bldg Height:", "Flasher"},
    {0x407, "Geb\xE4ude:", "H\xF6he:", "Blinken"},
    {0x40C, "B\xE2timents:", "Hauteur:", "Clignotement"},
    {0x411, "\xCB\xDE\xD9\xC3\xDE\xA8\xDD\xB8\xDE",
     "\xCB\xDE\xD9\xC3\xDE\xA8\xDD\xB8\xDE\x82\xCC\x8D\x82\x82\xB3", "Flasher"},
    {0xC0A, "ES: Buildings:", "ES: Bldg Height:", "ES: Flasher"},
};

// The descriptors as a host reads them, laid out here by their offsets: little-endian,
// texts zero-terminated with zeros after them, reserved fields zero.
void PutText(std::vector<uint8_t>& bytes, size_t at, const char* text)
{
    // The terminator is not copied: it comes from the zeros already in the buffer. The text must
    // therefore fit with at least one zero left after it.
    memcpy(&bytes[at], text, strlen(text));
}

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size)
{
    // The lowest byte goes first: 34 in four bytes becomes 22 00 00 00 in hex. A size of 2 drops
    // the upper half of the value.
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A check box takes 32 bytes: kind 5 at 0, the label in bytes 2 to 23 and the default value at 24.
// Bytes 28 to 31 stay zero.
std::vector<uint8_t> CheckBox(const char* label, int32_t defaultValue)
{
    std::vector<uint8_t> bytes(32, 0);
    PutLittleEndian(bytes, 0, 5, 2);
    PutText(bytes, 2, label);
    // The cast keeps the bit pattern of a negative default, so -7 would be stored as F9 FF FF FF.
    PutLittleEndian(bytes, 24, static_cast<uint32_t>(defaultValue), 4);
    return bytes;
}

// A slider begins with the same 32 bytes as a check box, so it is built from one, grown to 56
// bytes and given its own kind. Bytes 52 and 53, between the maximum and the option, stay zero.
std::vector<uint8_t> Slider(const char* label, int32_t defaultValue, uint16_t minimum,
                            uint16_t maximum, const char* units, uint16_t option)
{
    std::vector<uint8_t> bytes = CheckBox(label, defaultValue);
    bytes.resize(56, 0);
    PutLittleEndian(bytes, 0, 2, 2);
    PutText(bytes, 32, units);
    PutLittleEndian(bytes, 48, minimum, 2);
    PutLittleEndian(bytes, 50, maximum, 2);
    PutLittleEndian(bytes, 54, option, 2);
    return bytes;
}

// The last parameter carries the address of the caller's set through the Windows callback.
// Returning TRUE keeps the enumeration going; FALSE would stop it after the first language.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param)
{
    reinterpret_cast<std::set<WORD>*>(param)->insert(language);
    return TRUE;
}

class ModuleResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opening the module as a data file maps its resources without running its entry point.
        module_ = LoadLibraryExA("Towerlight.dm", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module_);
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, so the handle can still be
        // null here.
        if (module_)
            FreeLibrary(module_);
    }

    // The resource's bytes in exactly that language, or nothing.
    std::vector<uint8_t> Bytes(LPCSTR type, int id, WORD language)
    {
        HRSRC found = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), language);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const uint8_t* p = static_cast<const uint8_t*>(LockResource(loaded));
        // The locked pointer refers to memory of the module, so the bytes are copied out and stay
        // valid after it is freed. The size is asked with the handle from the find call, not the
        // loaded one.
        return std::vector<uint8_t>(p, p + SizeofResource(module_, found));
    }

    // If the module has no such resource, the callback is never called and the set comes back
    // empty, which the end-of-list test relies on.
    std::set<WORD> Languages(LPCSTR type, int id)
    {
        std::set<WORD> languages;
        EnumResourceLanguagesA(module_, type, MAKEINTRESOURCEA(id), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        return languages;
    }

    HMODULE module_ = nullptr;
};

LPCSTR Type(int type)
{
    return MAKEINTRESOURCEA(type);
}

}  // namespace

TEST_F(ModuleResources, DescriptorsOfEveryLanguageByteForByte)
{
    const std::set<WORD> all(std::begin(kLanguages), std::end(kLanguages));
    for (const Labels& lang : kLabels) {
        SCOPED_TRACE(testing::Message() << "case " << (&lang - kLabels));
        const std::vector<uint8_t> expected[] = {
            Slider(lang.buildings, 27, 0, 100, "", 0),
            Slider(lang.height, 34, 5, 95, "%", 2),
            CheckBox(lang.flasher, 1),
        };
        for (int id = 1; id <= 3; ++id) {
            SCOPED_TRACE("language " + std::to_string(lang.language) + " id " + std::to_string(id));
            // Comparing whole sets catches an extra language as well as a missing one.
            EXPECT_EQ(all, Languages(Type(ControlDesc_ResourceType), id));
            // Identifiers start at 1 and the array at 0, so identifier 2, the height slider, is
            // compared with expected[1].
            EXPECT_EQ(expected[id - 1], Bytes(Type(ControlDesc_ResourceType), id, lang.language));
        }
    }
}

TEST_F(ModuleResources, OnlyEnglishEndsTheList)
{
    // Descriptor 4 is 32 zero bytes, so its kind is 0. It exists in English alone, and no
    // descriptor 5 follows in any language.
    EXPECT_EQ(std::set<WORD>{0x409}, Languages(Type(ControlDesc_ResourceType), 4));
    std::vector<uint8_t> end = Bytes(Type(ControlDesc_ResourceType), 4, 0x409);
    EXPECT_EQ(std::vector<uint8_t>(32, 0), end);
    EXPECT_TRUE(Languages(Type(ControlDesc_ResourceType), 5).empty());
}

TEST_F(ModuleResources, AboutTextInEveryLanguage)
{
    // The European versions carry the English body word for word, in 8-point Arial.
    const char* const kEnglishBody[] = {
        "\\f1\\fs16 The number of buildings can be varied from 0 to 100.\\par",
        "\\f1\\fs16 The maximum height of the buildings can be varied from 5% to 95% of the "
        "monitor height.\\par",
        "\\f1\\fs16 The 'flasher' is a flashing red light which, if enabled, will appear atop "
        "the tallest building.\\par",
    };
    // "biru no kazu wa" in Shift-JIS under a Japanese code page.
    const char* const kJapaneseBody[] = {
        "\\'83\\'72\\'83\\'8b\\'82\\'cc\\'90\\'94\\'82\\'cd",
    };
    const struct {
        WORD language;
        const char* title;  // bold 12-point Arial
        const char* const* body;
        size_t bodyLines;
    } cases[] = {
        {0x409, "\\f1\\fs24\\b Towerlight\\b0", kEnglishBody, 3},
        {0x407, "\\f1\\fs24\\b German: Towerlight\\b0", kEnglishBody, 3},
        {0x40C, "\\f1\\fs24\\b French: Towerlight\\b0", kEnglishBody, 3},
        {0xC0A, "\\f1\\fs24\\b Spanish: Towerlight\\b0", kEnglishBody, 3},
        {0x411, "\\f1\\fs24\\b Towerlight\\b0", kJapaneseBody, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Bytes(Type(2000), 40, c.language);
        std::string text(bytes.begin(), bytes.end());
        SCOPED_TRACE("language " + std::to_string(c.language));
        // Position 0 means that the text must begin with this header, not merely contain it.
        EXPECT_EQ(0u, text.find("{\\rtf1\\ansi"));
        EXPECT_NE(std::string::npos, text.find("\\deflang1033"));
        EXPECT_NE(std::string::npos, text.find("{\\f0\\froman\\fcharset0 Times New Roman;}"));
        EXPECT_NE(std::string::npos, text.find("{\\f1\\fswiss\\fcharset0 Arial;}"));
        EXPECT_NE(std::string::npos, text.find(c.title));
        for (size_t line = 0; line < c.bodyLines; ++line)
            EXPECT_NE(std::string::npos, text.find(c.body[line])) << c.body[line];
        // This also covers the Japanese text, whose one expected line above does not include the
        // percentage.
        EXPECT_NE(std::string::npos, text.find("95%"));
        // Both sides are booleans: the Japanese text must name code page 932 and the others must
        // not.
        EXPECT_EQ(c.language == 0x411, text.find("\\ansicpg932") != std::string::npos);
        // Line breaks may follow the closing brace, so the last character that is not one is
        // examined.
        EXPECT_EQ('}', text[text.find_last_not_of("\r\n")]);
    }
}

TEST_F(ModuleResources, SpriteIsTwoMirroredFramesOnBlack)
{
    std::vector<uint8_t> dib = Bytes(RT_BITMAP, 101, 0x409);
    // The palette is 16 entries of 4 bytes, and 64 rows of 32 four-bit pixels take 16 bytes each.
    // The raw pointer reads below need all 1128 bytes, hence a fatal check.
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER) + 64 + 64 * 16);
    BITMAPINFOHEADER header;
    memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(32, header.biWidth);
    EXPECT_EQ(64, header.biHeight);
    EXPECT_EQ(4, header.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);

    const uint32_t standard[16] = {0x000000, 0xBF0000, 0x00BF00, 0xBFBF00, 0x0000BF, 0xBF00BF,
                                   0x00BFBF, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const uint8_t* palette = dib.data() + header.biSize;
    for (int i = 0; i < 16; ++i) {
        // Palette entries are stored blue, green, red, unused. Bytes 00 00 BF give 0xBF0000, the
        // dark red of entry 1.
        uint32_t rgb = (palette[4 * i + 2] << 16) | (palette[4 * i + 1] << 8) | palette[4 * i];
        EXPECT_EQ(standard[i], rgb) << "palette entry " << i;
    }
    // Rows are stored bottom first, two pixels a byte.
    const uint8_t* bits = palette + 64;
    // Takes y from the top although the rows are stored from the bottom: pixel(5, 63) is in byte 2
    // of the first stored row. An odd x is the low half of its byte, an even x the high half.
    auto pixel = [&](int x, int y) {
        uint8_t b = bits[(63 - y) * 16 + x / 2];
        return x % 2 ? b & 0x0F : b >> 4;
    };
    int headRight = 0, headLeft = 0, tailRight = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The lower frame is the upper one flipped left to right, so (0, 0) must equal (31,
            // 32).
            ASSERT_EQ(pixel(x, y), pixel(31 - x, 32 + y)) << x << "," << y;
            bool head = pixel(x, y) == 11 || pixel(x, y) == 9;  // bright yellow, red
            // Bright pixels may appear in the lower half of the upper frame only on the right,
            // while dark red must occur at its upper left: the head leads down and to the right.
            headRight += head && x >= 16 && y >= 16;
            headLeft += head && x < 16 && y >= 16;
            tailRight += pixel(x, y) == 1 && x < 16 && y < 16;  // dark red
        }
    EXPECT_GT(headRight, 0);
    EXPECT_EQ(0, headLeft);
    EXPECT_GT(tailRight, 0);
    EXPECT_EQ(0, pixel(0, 0));
    EXPECT_EQ(0, pixel(31, 0));

    HBITMAP loaded = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
    EXPECT_EQ(nullptr, loaded);  // the test program has no sprite: the module's is found
    HMODULE code = LoadLibraryA("Towerlight.dm");
    ASSERT_NE(nullptr, code);
    loaded = LoadBitmapA(code, MAKEINTRESOURCEA(101));
    ASSERT_NE(nullptr, loaded);
    BITMAP info;
    ASSERT_EQ(static_cast<int>(sizeof info), GetObjectA(loaded, sizeof info, &info));
    EXPECT_EQ(32, info.bmWidth);
    EXPECT_EQ(64, info.bmHeight);
    DeleteObject(loaded);
    FreeLibrary(code);
}

TEST_F(ModuleResources, IconGroupAndVersion)
{
    // An icon group is a 6-byte header and 14 bytes for each image. With one image the entry
    // starts at byte 6 and its last two bytes, 18 and 19, hold the identifier of the matching
    // RT_ICON resource.
    std::vector<uint8_t> group = Bytes(RT_GROUP_ICON, 100, 0x409);
    ASSERT_EQ(6u + 14u, group.size());
    EXPECT_EQ(1, group[2]);   // an icon
    EXPECT_EQ(1, group[4]);   // one image
    EXPECT_EQ(32, group[6]);  // width
    EXPECT_EQ(32, group[7]);  // height
    EXPECT_EQ(16, group[8]);  // colours
    EXPECT_EQ(4, group[12]);  // bits per pixel
    WORD imageId = static_cast<WORD>(group[18] | (group[19] << 8));
    EXPECT_EQ(1, imageId);
    std::vector<uint8_t> image = Bytes(RT_ICON, imageId, 0x409);
    // Header, 16-colour palette, 32 colour rows of 16 bytes and 32 mask rows of 4 bytes.
    ASSERT_GE(image.size(), 40u + 64 + 512 + 128);
    BITMAPINFOHEADER header;
    memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(32, header.biWidth);
    EXPECT_EQ(64, header.biHeight);  // colour rows and mask rows
    EXPECT_EQ(4, header.biBitCount);

    char path[MAX_PATH];
    // A bare name would be looked up along the library search path; the full path fixes the file
    // to the one in the current directory.
    ASSERT_NE(0u, GetFullPathNameA("Towerlight.dm", sizeof path, path, nullptr));
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_NE(0u, size);
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The returned pointer leads into info, so that buffer must outlive its use.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    // Each half holds two 16-bit numbers, so 0x00040000 with a low half of 0 reads as version
    // 4.0.0.0.
    EXPECT_EQ(0x00040000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00040000u, fixed->dwProductVersionMS);
}
