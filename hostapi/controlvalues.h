// The values a host hands a module: every control starts from the value the user saved,
// brought into the control's range, or from the descriptor's default.
#pragma once

#include "controldesc.h"

#include <cstdint>

// A slider's value clamped to its range; a check box is on (1) for any nonzero value.
int32_t ControlValue_Clamp(const ControlDesc& desc, int32_t value);

// The value of each of count controls: stored[i] when present[i], else the default, both
// clamped.  present may be null when nothing is stored.
void ControlValues_Start(const ControlDesc* controls, int count, const int32_t* stored,
                         const bool* present, int32_t* values);
