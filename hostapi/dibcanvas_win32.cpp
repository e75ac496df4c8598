/*
 * Owns a memory context and the pixel buffer selected into it, so GDI calls and direct pointer
 * access reach the same pixels.
 */
#include "dibcanvas_win32.h"

#include <cstring>

DibCanvas::DibCanvas(int width, int height) : width_(width), height_(height)
{
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    // An early return leaves bits_ null, so Ok reports the failure.
    if (!dc_)
        return;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_)
        return;
    bits_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
}

DibCanvas::~DibCanvas()
{
    // GDI does not delete a bitmap still selected into a context, so the original one goes back
    // first.
    if (previous_)
        SelectObject(dc_, previous_);
    if (bitmap_)
        DeleteObject(bitmap_);
    if (dc_)
        DeleteDC(dc_);
}

const uint32_t* DibCanvas::Bits() const
{
    GdiFlush();
    return bits_;
}

uint32_t DibCanvas::Pixel(int x, int y) const
{
    uint32_t v = Bits()[static_cast<size_t>(y) * width_ + x] & 0x00FFFFFFu;
    // Swaps red and blue: DIB value 0x00112233 becomes colour value 0x00332211.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | (v >> 16);
}

void DibCanvas::Fill(uint32_t dibValue)
{
    GdiFlush();
    for (size_t i = 0; i < static_cast<size_t>(width_) * height_; ++i)
        bits_[i] = dibValue;
}
