// Where each monitor's skyline goes in the full-screen saver window, which covers the
// whole virtual screen: every monitor gets an area of its own, laid out for its own size.
// Portable: rectangles in, rectangles out.
#pragma once

#include <stdint.h>

struct ScreenRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The areas of the monitors (screen coordinates, as the platform lists them) in the
// coordinates of window (the window's rectangle on the screen): each monitor moved by
// the window's origin and cut to the window.  A monitor that is empty, lies outside the
// window or shows the same area as one before it (a mirrored display) gets none.  Returns
// the number of areas written, at most maxAreas.
int MonitorLayout_Areas(const ScreenRect& window, const ScreenRect* monitors, int count,
                        ScreenRect* areas, int maxAreas);
