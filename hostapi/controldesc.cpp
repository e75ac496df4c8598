/*
 * Converts control descriptors between a byte record with little-endian numbers and the
 * ControlDesc struct. The 16-bit kind at the front decides the record's size, and both directions
 * check that size before they touch the remaining fields. For an end record only the kind is
 * converted; the other kinds add a label and a default value, and a slider also has units, limits
 * and an option. Both directions return 0 on refusal.
 */
#include "controldesc.h"

#include <cstring>

namespace {

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t ReadI32(const uint8_t* p)
{
    // Each byte is widened to unsigned first, since shifting a top byte of 0x80 or more by 24
    // would overflow a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteI32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A text field must hold its terminator; the bytes after it carry no meaning.
bool ReadText(const uint8_t* field, size_t fieldSize, char* out)
{
    const void* end = memchr(field, 0, fieldSize);
    if (!end)
        return false;
    memcpy(out, field, static_cast<const uint8_t*>(end) - field + 1);
    return true;
}

// The field is zeroed already: the text is cut to leave room for its terminator.
void WriteText(uint8_t* field, size_t fieldSize, const char* text)
{
    memcpy(field, text, strnlen(text, fieldSize - 1));
}

size_t SizeOfKind(uint16_t kind)
{
    switch (kind) {
    case ControlKind_End:
        return ControlDesc_EndSize;
    case ControlKind_Slider:
        return ControlDesc_SliderSize;
    case ControlKind_CheckBox:
        return ControlDesc_CheckBoxSize;
    default:
        // No known kind has size 0, so callers take it as a refusal.
        return 0;
    }
}

// Byte positions within a record. Bytes between fields, such as 52 and 53, are ignored on reading
// and written as zero.
enum Offset {
    Offset_Kind = 0,
    Offset_Label = 2,
    Offset_Default = 24,
    Offset_Units = 32,
    Offset_Minimum = 48,
    Offset_Maximum = 50,
    Offset_SliderOption = 54,
};

}  // namespace

int ControlDesc_Parse(const void* data, size_t size, ControlDesc* out)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < 2)
        return 0;
    // Filled locally, so a refused record leaves *out untouched; fields the kind lacks stay zero.
    ControlDesc desc = {};
    desc.kind = ReadU16(p + Offset_Kind);
    size_t needed = SizeOfKind(desc.kind);
    if (needed == 0 || size < needed)
        return 0;
    if (desc.kind != ControlKind_End) {
        if (!ReadText(p + Offset_Label, ControlDesc_LabelSize, desc.label))
            return 0;
        desc.defaultValue = ReadI32(p + Offset_Default);
    }
    if (desc.kind == ControlKind_Slider) {
        if (!ReadText(p + Offset_Units, ControlDesc_UnitsSize, desc.units))
            return 0;
        desc.minimum = ReadU16(p + Offset_Minimum);
        desc.maximum = ReadU16(p + Offset_Maximum);
        desc.sliderOption = ReadU16(p + Offset_SliderOption);
    }
    *out = desc;
    return 1;
}

size_t ControlDesc_Write(const ControlDesc& desc, void* out, size_t outSize)
{
    size_t size = SizeOfKind(desc.kind);
    if (size == 0 || outSize < size)
        return 0;
    uint8_t* p = static_cast<uint8_t*>(out);
    // Clears the gaps and supplies the terminators that WriteText relies on.
    memset(p, 0, size);
    WriteU16(p + Offset_Kind, desc.kind);
    if (desc.kind == ControlKind_End)
        return size;
    WriteText(p + Offset_Label, ControlDesc_LabelSize, desc.label);
    WriteI32(p + Offset_Default, desc.defaultValue);
    if (desc.kind == ControlKind_Slider) {
        WriteText(p + Offset_Units, ControlDesc_UnitsSize, desc.units);
        WriteU16(p + Offset_Minimum, desc.minimum);
        WriteU16(p + Offset_Maximum, desc.maximum);
        WriteU16(p + Offset_SliderOption, desc.sliderOption);
    }
    return size;
}
