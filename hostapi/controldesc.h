// Control descriptors: the module's resources of type 1000, one per user control, that
// tell a host which controls to show.  Little-endian; texts are zero-terminated in the
// code page of the resource's language.  Beside them a module carries its about text, a
// Rich Text Format document per language.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int ControlDesc_ResourceType = 1000;
constexpr int AboutText_ResourceType = 2000;
constexpr int AboutText_ResourceId = 40;
constexpr int ControlDesc_LabelSize = 22;
constexpr int ControlDesc_UnitsSize = 16;
constexpr size_t ControlDesc_CheckBoxSize = 32;
constexpr size_t ControlDesc_SliderSize = 56;
constexpr size_t ControlDesc_EndSize = 32;
constexpr size_t ControlDesc_MaxSize = ControlDesc_SliderSize;

enum ControlKind : uint16_t {
    ControlKind_End = 0,
    ControlKind_Slider = 2,
    ControlKind_CheckBox = 5,
};

struct ControlDesc {
    uint16_t kind;
    char label[ControlDesc_LabelSize];  // always terminated
    int32_t defaultValue;
    // Sliders only.
    char units[ControlDesc_UnitsSize];  // always terminated
    uint16_t minimum;
    uint16_t maximum;
    uint16_t sliderOption;
};

// Reads one descriptor.  1 on success; 0 for an unknown kind, a resource shorter than its
// kind needs, or a text field without its terminator.
int ControlDesc_Parse(const void* data, size_t size, ControlDesc* out);

// Lays the descriptor out as the resource holds it; reserved bytes and the bytes after
// each text's terminator are zero.  Returns the size written, or 0 when the buffer is
// too small or the kind unknown.
size_t ControlDesc_Write(const ControlDesc& desc, void* out, size_t outSize);
