#include "moduleexports.h"

#include <stdint.h>
#include <string.h>

namespace {

// The names a host looks the entry up by: the decorated name of the one-argument
// __stdcall entry first, then what other tools make of it.
const char* const kDisplayEntryNames[] = {"_Module@4", "Module@4", "Module"};
const char kLegacyEntryName[] = "MODULE";

constexpr uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kOptionalMagic32 = 0x10B;
constexpr uint16_t kOptionalMagic64 = 0x20B;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;

struct Image {
    const uint8_t* bytes;
    size_t size;
    size_t sections;  // offset of the section table
    uint16_t sectionCount;
};

bool Read16(const Image& image, size_t at, uint16_t* value)
{
    if (at > image.size || image.size - at < 2)
        return false;
    *value = static_cast<uint16_t>(image.bytes[at] | image.bytes[at + 1] << 8);
    return true;
}

bool Read32(const Image& image, size_t at, uint32_t* value)
{
    uint16_t low, high;
    if (!Read16(image, at, &low) || !Read16(image, at + 2, &high))
        return false;
    *value = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
    return true;
}

// The file offset of a relative virtual address, through the section that holds it.
bool FileOffset(const Image& image, uint32_t rva, size_t* offset)
{
    for (uint16_t i = 0; i < image.sectionCount; ++i) {
        size_t header = image.sections + i * kSectionHeaderSize;
        uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
        if (!Read32(image, header + 8, &virtualSize) ||
            !Read32(image, header + 12, &virtualAddress) || !Read32(image, header + 16, &rawSize) ||
            !Read32(image, header + 20, &rawOffset))
            return false;
        uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
        if (rva >= virtualAddress && rva - virtualAddress < extent) {
            uint32_t into = rva - virtualAddress;
            if (into >= rawSize)
                return false;  // in the section's zero fill, not in the file
            *offset = static_cast<size_t>(rawOffset) + into;
            return *offset < image.size;
        }
    }
    return false;
}

// A name of the export table, terminated inside the file.
bool NameAt(const Image& image, uint32_t rva, const char** name)
{
    size_t offset;
    if (!FileOffset(image, rva, &offset))
        return false;
    const void* end = memchr(image.bytes + offset, '\0', image.size - offset);
    if (!end)
        return false;
    *name = reinterpret_cast<const char*>(image.bytes + offset);
    return true;
}

ModuleKind KindOfName(const char* name)
{
    for (const char* entry : kDisplayEntryNames)
        if (strcmp(name, entry) == 0)
            return ModuleKind_Display;
    return strcmp(name, kLegacyEntryName) == 0 ? ModuleKind_Legacy : ModuleKind_None;
}

// The export directory's place, from the optional header; 0 when there is none.
bool ExportDirectory(const Image& image, size_t optionalHeader, uint16_t optionalSize,
                     uint32_t* rva)
{
    uint16_t magic;
    if (!Read16(image, optionalHeader, &magic))
        return false;
    // The count of data directories and the first of them, by the header's width.
    size_t countAt = magic == kOptionalMagic32 ? 92 : magic == kOptionalMagic64 ? 108 : 0;
    uint32_t count;
    if (!countAt || countAt + 8 + 4 > optionalSize ||
        !Read32(image, optionalHeader + countAt, &count) || count < 1)
        return false;
    return Read32(image, optionalHeader + countAt + 4, rva) && *rva != 0;
}

}  // namespace

ModuleKind ModuleExports_Kind(const void* data, size_t size)
{
    Image image = {static_cast<const uint8_t*>(data), size, 0, 0};
    uint16_t dosMagic, optionalSize;
    uint32_t peAt, signature, exportRva, nameCount, namesRva;
    if (!data || !Read16(image, 0, &dosMagic) || dosMagic != kDosMagic ||
        !Read32(image, 0x3C, &peAt) || !Read32(image, peAt, &signature) ||
        signature != kPeSignature || !Read16(image, peAt + 4 + 2, &image.sectionCount) ||
        !Read16(image, peAt + 4 + 16, &optionalSize))
        return ModuleKind_None;
    size_t optionalHeader = static_cast<size_t>(peAt) + 4 + kFileHeaderSize;
    image.sections = optionalHeader + optionalSize;
    size_t directory;
    if (!ExportDirectory(image, optionalHeader, optionalSize, &exportRva) ||
        !FileOffset(image, exportRva, &directory) || !Read32(image, directory + 24, &nameCount) ||
        !Read32(image, directory + 32, &namesRva))
        return ModuleKind_None;
    ModuleKind kind = ModuleKind_None;
    size_t names;
    // A table of names that does not fit in the file is damaged, whatever its first rows.
    if (nameCount > 0 &&
        (!FileOffset(image, namesRva, &names) || nameCount > (image.size - names) / 4))
        return ModuleKind_None;
    for (uint32_t i = 0; i < nameCount; ++i) {
        uint32_t nameRva;
        const char* name;
        if (!Read32(image, names + 4 * static_cast<size_t>(i), &nameRva) ||
            !NameAt(image, nameRva, &name))
            return ModuleKind_None;
        ModuleKind found = KindOfName(name);
        // A file that exports both entries is played as a display module.
        if (found == ModuleKind_Display)
            return found;
        if (found != ModuleKind_None)
            kind = found;
    }
    return kind;
}
