/*
 * Checks that a control's value is held within its descriptor's range, and how starting values are
 * chosen. Slider and CheckBox build bare descriptors. One test sends single values through
 * ControlValue_Clamp; the other hands ControlValues_Start a row of controls with matching arrays
 * of stored values and presence flags.
 */
#include "controlvalues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

ControlDesc Slider(int32_t defaultValue, uint16_t minimum, uint16_t maximum)
{
    ControlDesc d = {};
    d.kind = ControlKind_Slider;
    strcpy(d.label, "Slider:");
    d.defaultValue = defaultValue;
    d.minimum = minimum;
    d.maximum = maximum;
    return d;
}

ControlDesc CheckBox(int32_t defaultValue)
{
    // The range stays 0 to 0, yet the cases below expect 1 to stay 1 and -1 to become 1: a check
    // box goes by zero or not.
    ControlDesc d = {};
    d.kind = ControlKind_CheckBox;
    strcpy(d.label, "Check");
    d.defaultValue = defaultValue;
    return d;
}

}  // namespace

TEST(ControlValues, ClampsToTheDescriptorsRange)
{
    const struct {
        ControlDesc desc;
        int32_t value;
        int32_t expected;
    } cases[] = {
        {Slider(34, 5, 95), 50, 50},
        {Slider(34, 5, 95), 5, 5},
        {Slider(34, 5, 95), 95, 95},
        {Slider(34, 5, 95), 4, 5},
        {Slider(34, 5, 95), 96, 95},
        {Slider(34, 5, 95), -7, 5},
        {Slider(34, 5, 95), INT32_MIN, 5},
        {Slider(34, 5, 95), INT32_MAX, 95},
        {Slider(0, 0, 65535), 70000, 65535},
        // An upside-down range still gives one value.
        {Slider(0, 60, 40), 50, 60},
        {CheckBox(1), 0, 0},
        {CheckBox(1), 1, 1},
        {CheckBox(1), -1, 1},
        {CheckBox(1), 5000, 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, ControlValue_Clamp(c.desc, c.value)) << "case " << i;
        ++i;
    }
}

TEST(ControlValues, StartFromWhatWasStoredElseFromTheDefault)
{
    const ControlDesc controls[] = {Slider(27, 0, 100), Slider(34, 5, 95), CheckBox(1),
                                    Slider(200, 0, 100)};
    const int32_t stored[] = {12, 500, 0, 0};
    const bool present[] = {true, true, false, false};
    // -1 lies outside each range used here, so an entry left unwritten would fail its check.
    int32_t values[4] = {-1, -1, -1, -1};
    ControlValues_Start(controls, 4, stored, present, values);
    EXPECT_EQ(12, values[0]);
    EXPECT_EQ(95, values[1]);
    EXPECT_EQ(1, values[2]);    // not stored: the default
    EXPECT_EQ(100, values[3]);  // a default out of its own range is clamped too

    // Without presence flags the stored 12 and 500 are ignored and the defaults count.
    ControlValues_Start(controls, 4, stored, nullptr, values);
    EXPECT_EQ(27, values[0]);
    EXPECT_EQ(34, values[1]);
}
