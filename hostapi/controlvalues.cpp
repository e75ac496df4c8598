/*
 * Works out the starting value of each control, passing saved values and defaults through the same
 * clamp, so a default outside its own range is corrected too.
 */
#include "controlvalues.h"

int32_t ControlValue_Clamp(const ControlDesc& desc, int32_t value)
{
    if (desc.kind == ControlKind_CheckBox)
        return value != 0 ? 1 : 0;
    if (desc.kind != ControlKind_Slider)
        return value;
    // A descriptor whose range is upside down still gives one value: its minimum.
    int32_t low = desc.minimum;
    // Minimum 10 with maximum 3 gives high 10, so every value becomes 10.
    int32_t high = desc.maximum < desc.minimum ? desc.minimum : desc.maximum;
    return value < low ? low : value > high ? high : value;
}

void ControlValues_Start(const ControlDesc* controls, int count, const int32_t* stored,
                         const bool* present, int32_t* values)
{
    for (int i = 0; i < count; ++i) {
        int32_t value = present && present[i] ? stored[i] : controls[i].defaultValue;
        values[i] = ControlValue_Clamp(controls[i], value);
    }
}
