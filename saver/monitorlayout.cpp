/*
 * Intersects each monitor's rectangle with the window's and shifts the result so that the window's
 * corner becomes (0, 0), leaving out empty and repeated results.
 */
#include "monitorlayout.h"

namespace {

int32_t Max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

bool Same(const ScreenRect& a, const ScreenRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

int MonitorLayout_Areas(const ScreenRect& window, const ScreenRect* monitors, int count,
                        ScreenRect* areas, int maxAreas)
{
    int written = 0;
    for (int i = 0; i < count && written < maxAreas; ++i) {
        const ScreenRect& m = monitors[i];
        // Cut to the window first, in screen coordinates, so that no sum can overflow.
        ScreenRect cut = {Max(m.left, window.left), Max(m.top, window.top),
                          Min(m.right, window.right), Min(m.bottom, window.bottom)};
        if (cut.left >= cut.right || cut.top >= cut.bottom)
            continue;
        // With a window from -1280 to 1920 across, a monitor from 0 to 1920 becomes 1280 to 3200.
        // Repeats are looked for after cutting and shifting, so monitors that differ only outside
        // the window count as one.
        ScreenRect area = {cut.left - window.left, cut.top - window.top, cut.right - window.left,
                           cut.bottom - window.top};
        bool shown = false;
        for (int j = 0; j < written && !shown; ++j)
            shown = Same(areas[j], area);
        if (!shown)
            areas[written++] = area;
    }
    return written;
}
