// The check-box images of the check list, cut from the system's own strip of check
// boxes so that the list's boxes match the buttons of the rest of the system.
#define OEMRESOURCE
#include <windows.h>

#include "dmlib_win32.h"

namespace {

// The strip holds 4 columns and 3 rows of equal cells; row 0 has the unchecked box in
// column 0 and the checked box in column 1.
const int kStripColumns = 4;
const int kStripRows = 3;
const int kUncheckedBox = 2;

}  // namespace

HBITMAP GetOBMCheckBoxBitmap(int which)
{
    HBITMAP strip = LoadBitmapA(NULL, MAKEINTRESOURCEA(OBM_CHECKBOXES));
    BITMAP stripInfo = {};
    if (!strip || !GetObjectA(strip, sizeof stripInfo, &stripInfo)) {
        if (strip)
            DeleteObject(strip);
        return NULL;
    }
    const int cellWidth = stripInfo.bmWidth / kStripColumns;
    const int cellHeight = stripInfo.bmHeight / kStripRows;
    const int cellLeft = which == kUncheckedBox ? 0 : cellWidth;

    HBITMAP result = NULL;
    HDC screen = GetDC(NULL);
    HDC source = screen ? CreateCompatibleDC(screen) : NULL;
    HDC target = screen ? CreateCompatibleDC(screen) : NULL;
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HBITMAP cell = screen && cellWidth > 0 && cellHeight > 0
        ? CreateCompatibleBitmap(screen, cellWidth, cellHeight)
        : NULL;
    HGDIOBJ oldSource = source ? SelectObject(source, strip) : NULL;
    HGDIOBJ oldTarget = target && cell ? SelectObject(target, cell) : NULL;
    HGDIOBJ oldBrush = oldTarget && window ? SelectObject(target, window) : NULL;
    if (oldSource && oldBrush && PatBlt(target, 0, 0, cellWidth, cellHeight, PATCOPY) &&
        BitBlt(target, 0, 0, cellWidth, cellHeight, source, cellLeft, 0, SRCCOPY)) {
        result = cell;
    }

    if (oldBrush)
        SelectObject(target, oldBrush);
    if (oldTarget)
        SelectObject(target, oldTarget);
    if (oldSource)
        SelectObject(source, oldSource);
    if (cell && cell != result)
        DeleteObject(cell);
    if (window)
        DeleteObject(window);
    if (target)
        DeleteDC(target);
    if (source)
        DeleteDC(source);
    if (screen)
        ReleaseDC(NULL, screen);
    DeleteObject(strip);
    return result;
}
