// A grayed copy of a bitmap: every other pixel, in a checkerboard, turned black.
#include <windows.h>

#include "dmlib_win32.h"

namespace {

// An 8 x 8 monochrome pattern, one WORD per row (monochrome rows are WORD aligned),
// alternating 0x55 and 0xAA: a one-pixel checkerboard.
const WORD kCheckerboard[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

}  // namespace

HBITMAP CreateGrayedBitmap(HBITMAP source)
{
    BITMAP info = {};
    if (!source || !GetObjectA(source, sizeof info, &info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0)
        return NULL;

    HBITMAP result = NULL;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kCheckerboard);
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : NULL;
    HBITMAP grayed =
        CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, NULL);
    HDC sourceDc = CreateCompatibleDC(NULL);
    HDC targetDc = CreateCompatibleDC(NULL);
    HGDIOBJ oldSource = sourceDc ? SelectObject(sourceDc, source) : NULL;
    HGDIOBJ oldTarget = targetDc && grayed ? SelectObject(targetDc, grayed) : NULL;
    HGDIOBJ oldBrush = oldTarget && brush ? SelectObject(targetDc, brush) : NULL;
    // A monochrome pattern paints its set bits in the background colour and its clear
    // bits in the text colour; with white and black, SRCERASE (source AND NOT
    // destination) blackens the set pixels and keeps the source under the clear ones.
    if (oldSource && oldBrush) {
        SetTextColor(targetDc, RGB(0, 0, 0));
        SetBkColor(targetDc, RGB(255, 255, 255));
        if (PatBlt(targetDc, 0, 0, info.bmWidth, info.bmHeight, PATCOPY) &&
            BitBlt(targetDc, 0, 0, info.bmWidth, info.bmHeight, sourceDc, 0, 0, SRCERASE))
            result = grayed;
    }

    if (oldBrush)
        SelectObject(targetDc, oldBrush);
    if (oldTarget)
        SelectObject(targetDc, oldTarget);
    if (oldSource)
        SelectObject(sourceDc, oldSource);
    if (grayed && grayed != result)
        DeleteObject(grayed);
    if (targetDc)
        DeleteDC(targetDc);
    if (sourceDc)
        DeleteDC(sourceDc);
    if (brush)
        DeleteObject(brush);
    if (pattern)
        DeleteObject(pattern);
    return result;
}
