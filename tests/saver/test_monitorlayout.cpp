/*
 * Checks how MonitorLayout_Areas turns monitor rectangles on the virtual screen into areas counted
 * from the window's top left corner. A table of layouts is run through it and compared as text, so
 * that a failed case prints both lists in full. A second test gives it fewer slots than there are
 * monitors.
 */
#include "monitorlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Order counts: the same rectangles in another order give another text, and an empty list gives an
// empty one.
std::string Text(const std::vector<ScreenRect>& rects)
{
    std::string text;
    for (const ScreenRect& r : rects)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
            std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
    return text;
}

}  // namespace

TEST(MonitorLayout, EachMonitorGetsItsOwnAreaInTheWindow)
{
    const struct {
        const char* label;
        ScreenRect window;  // the virtual screen
        std::vector<ScreenRect> monitors;
        // With the window's corner at (-1280,-256), a monitor at (0,0) is expected at (1280,256).
        std::vector<ScreenRect> areas;
    } cases[] = {
        {"one monitor", {0, 0, 1024, 768}, {{0, 0, 1024, 768}}, {{0, 0, 1024, 768}}},
        {"side by side",
         {0, 0, 2048, 768},
         {{0, 0, 1024, 768}, {1024, 0, 2048, 768}},
         {{0, 0, 1024, 768}, {1024, 0, 2048, 768}}},
        {"of different sizes, the smaller one lower",
         {0, 0, 2944, 1200},
         {{0, 0, 1920, 1200}, {1920, 432, 2944, 1200}},
         {{0, 0, 1920, 1200}, {1920, 432, 2944, 1200}}},
        {"the second left of and above the first",
         {-1280, -256, 1024, 768},
         {{0, 0, 1024, 768}, {-1280, -256, 0, 768}},
         {{1280, 256, 2304, 1024}, {0, 0, 1280, 1024}}},
        {"stacked, negative origin",
         {0, -1080, 1920, 1080},
         {{0, 0, 1920, 1080}, {0, -1080, 1920, 0}},
         {{0, 1080, 1920, 2160}, {0, 0, 1920, 1080}}},
        {"mirrored: one area",
         {0, 0, 800, 600},
         {{0, 0, 800, 600}, {0, 0, 800, 600}},
         {{0, 0, 800, 600}}},
        {"a monitor partly outside the window is cut to it",
         {0, 0, 1024, 768},
         {{512, 384, 1536, 1152}},
         {{512, 384, 1024, 768}}},
        {"empty and outside ones get none",
         {0, 0, 1024, 768},
         {{10, 10, 10, 500}, {2000, 0, 3000, 768}, {0, 0, 1024, 768}},
         {{0, 0, 1024, 768}}},
        {"extreme coordinates do not overflow",
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {{INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10}},
         {{0, 0, 10, 10}}},
    };
    for (const auto& c : cases) {
        // More slots than any case has monitors, so that room never limits the result here.
        std::vector<ScreenRect> areas(8);
        int n =
            MonitorLayout_Areas(c.window, c.monitors.data(), static_cast<int>(c.monitors.size()),
                                areas.data(), static_cast<int>(areas.size()));
        // Slots left unfilled would otherwise appear in the text as extra rectangles; a negative
        // count would become a huge size in resize, so it is taken as no areas.
        areas.resize(n < 0 ? 0 : n);
        EXPECT_EQ(Text(c.areas), Text(areas)) << c.label;
    }
}

TEST(MonitorLayout, NoMoreAreasThanRoomWasGiven)
{
    ScreenRect window = {0, 0, 3072, 768};
    ScreenRect monitors[] = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}, {2048, 0, 3072, 768}};
    ScreenRect areas[2] = {};
    EXPECT_EQ(2, MonitorLayout_Areas(window, monitors, 3, areas, 2));
    // The second slot holds the second monitor; the third is the one left out.
    EXPECT_EQ(1024, areas[1].left);
    // Without room the result is 0, not the number of slots needed.
    EXPECT_EQ(0, MonitorLayout_Areas(window, monitors, 3, areas, 0));
}
