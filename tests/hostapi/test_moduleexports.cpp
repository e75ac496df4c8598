#include "moduleexports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A minimal 32-bit image: DOS header, PE header, optional header with one data
// directory, and one section at virtual address 0x1000 whose bytes hold the export
// directory, the table of name addresses and the names.
struct ImageBuilder {
    std::vector<uint8_t> bytes;

    void Put16(size_t at, uint32_t v)
    {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(v >> 8);
    }
    void Put32(size_t at, uint32_t v)
    {
        Put16(at, v & 0xFFFF);
        Put16(at + 2, v >> 16);
    }

    static constexpr size_t kPeAt = 0x40;
    static constexpr size_t kOptional = kPeAt + 24;
    static constexpr uint16_t kOptionalSize = 96 + 8;  // one data directory
    static constexpr size_t kSection = kOptional + kOptionalSize;
    static constexpr size_t kRaw = 0x200;
    static constexpr uint32_t kRva = 0x1000;

    explicit ImageBuilder(const std::vector<std::string>& names, uint16_t magic = 0x10B)
        : bytes(kRaw + 0x200, 0)
    {
        Put16(0, 0x5A4D);
        Put32(0x3C, kPeAt);
        Put32(kPeAt, 0x00004550);
        Put16(kPeAt + 6, 1);  // one section
        Put16(kPeAt + 20, kOptionalSize);
        Put16(kOptional, magic);
        Put32(kOptional + 92, 1);     // one data directory
        Put32(kOptional + 96, kRva);  // the export directory at the section's start
        Put32(kSection + 8, 0x200);   // virtual size
        Put32(kSection + 12, kRva);
        Put32(kSection + 16, 0x200);  // raw size
        Put32(kSection + 20, kRaw);
        // Export directory (40 bytes), then the name addresses, then the names.
        Put32(kRaw + 24, uint32_t(names.size()));
        Put32(kRaw + 32, kRva + 40);
        size_t text = 40 + 4 * names.size();
        for (size_t i = 0; i < names.size(); ++i) {
            Put32(kRaw + 40 + 4 * i, uint32_t(kRva + text));
            memcpy(&bytes[kRaw + text], names[i].c_str(), names[i].size() + 1);
            text += names[i].size() + 1;
        }
    }
    ModuleKind Kind(size_t size = SIZE_MAX) const
    {
        return ModuleExports_Kind(bytes.data(), size < bytes.size() ? size : bytes.size());
    }
};

}  // namespace

TEST(ModuleExports, TellsDisplayAndOldModulesByTheirEntry)
{
    const struct {
        std::vector<std::string> names;
        ModuleKind kind;
    } cases[] = {
        /* 0 */ {{"_Module@4"}, ModuleKind_Display},
        /* 1 */ {{"Module"}, ModuleKind_Display},
        /* 2 */ {{"GlobalLock16", "Module@4"}, ModuleKind_Display},
        /* 3 */ {{"MODULE"}, ModuleKind_Legacy},
        /* 4 */ {{"MODULE", "_Module@4"}, ModuleKind_Display},
        /* 5 */ {{"LoadDMModule3216", "ModuleMessage3216"}, ModuleKind_None},
        /* 6 */ {{"module", "Modules"}, ModuleKind_None},
        /* 7 */ {{}, ModuleKind_None},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].kind, ImageBuilder(cases[i].names).Kind()) << "case " << i;
}

TEST(ModuleExports, DamagedOrCutImagesAreNoModule)
{
    ImageBuilder good({"_Module@4"});
    ASSERT_EQ(ModuleKind_Display, good.Kind());
    const struct {
        const char* label;
        size_t at;  // where the damage goes; SIZE_MAX: no change, only a cut
        uint32_t value;
        size_t size;  // the bytes the reader sees
    } cases[] = {
        {"not MZ", 0, 0x4D5A, SIZE_MAX},
        {"PE header beyond the end", 0x3C, 0x7FFFFFF0, SIZE_MAX},
        {"no PE signature", ImageBuilder::kPeAt, 0x4C45, SIZE_MAX},
        {"unknown optional header", ImageBuilder::kOptional, 0x107, SIZE_MAX},
        {"no data directory", ImageBuilder::kOptional + 92, 0, SIZE_MAX},
        {"export directory outside every section", ImageBuilder::kOptional + 96, 0x9000, SIZE_MAX},
        {"name table outside every section", ImageBuilder::kRaw + 32, 0x5000, SIZE_MAX},
        {"a million names", ImageBuilder::kRaw + 24, 1000000, SIZE_MAX},
        {"cut inside the headers", SIZE_MAX, 0, 0x50},
        {"cut inside the name", SIZE_MAX, 0, ImageBuilder::kRaw + 40 + 4 + 3},
        {"empty", SIZE_MAX, 0, 0},
    };
    for (const auto& c : cases) {
        ImageBuilder image({"_Module@4"});
        if (c.at != SIZE_MAX)
            image.Put32(c.at, c.value);
        EXPECT_EQ(ModuleKind_None, image.Kind(c.size)) << c.label;
    }
    EXPECT_EQ(ModuleKind_None, ModuleExports_Kind(nullptr, 100));
}

TEST(ModuleExports, ReadsTheWiderHeaderOfA64BitImage)
{
    // The same layout with the 64-bit header's magic: its directories sit 16 bytes later.
    ImageBuilder image({"MODULE"}, 0x20B);
    image.Put32(ImageBuilder::kOptional + 108, 1);
    image.Put32(ImageBuilder::kOptional + 112, ImageBuilder::kRva);
    image.Put32(ImageBuilder::kOptional + 92, 0);
    image.Put32(ImageBuilder::kOptional + 96, 0);
    image.Put16(ImageBuilder::kPeAt + 20, ImageBuilder::kOptionalSize + 16);
    // The section table moves with the header's size.
    std::vector<uint8_t> section(image.bytes.begin() + ImageBuilder::kSection,
                                 image.bytes.begin() + ImageBuilder::kSection + 40);
    std::copy(section.begin(), section.end(), image.bytes.begin() + ImageBuilder::kSection + 16);
    EXPECT_EQ(ModuleKind_Legacy, image.Kind());
}
