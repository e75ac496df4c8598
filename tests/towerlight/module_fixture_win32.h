// The display module loaded as a host loads it, and a 32-bit DIB section to draw on.
#pragma once

#include "hostrecord.h"

#include <windows.h>

#include <cstring>

using ModuleEntry = int(__stdcall*)(const HostRecord*);

// Loads Towerlight.dm from the test's own folder, where the build puts it.
struct LoadedModule {
    HMODULE library = LoadLibraryA("Towerlight.dm");
    // Through void*: FARPROC and the entry's type differ in their arguments.
    ModuleEntry entry = library ? reinterpret_cast<ModuleEntry>(reinterpret_cast<void*>(
                                      GetProcAddress(library, "_Module@4")))
                                : nullptr;
    ~LoadedModule()
    {
        if (library)
            FreeLibrary(library);
    }
};

// A top-down 32-bit DIB section selected into a memory context.
class DibCanvas {
public:
    DibCanvas(int width, int height) : width_(width), height_(height)
    {
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~DibCanvas()
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    bool Ok() const { return dc_ && bits_; }
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // As a colour value 0x00BBGGRR (the DIB holds 0x00RRGGBB).
    uint32_t Pixel(int x, int y) const
    {
        GdiFlush();
        uint32_t v = bits_[static_cast<size_t>(y) * width_ + x] & 0x00FFFFFFu;
        return ((v & 0xFF) << 16) | (v & 0xFF00) | (v >> 16);
    }
    void Fill(uint32_t dibValue)
    {
        GdiFlush();
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = dibValue;
    }
    bool AllEqual(uint32_t colour) const
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (Pixel(x, y) != colour)
                    return false;
        return true;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// A record as a host fills it: everything the module does not read stays zero.
inline HostRecord MakeRecord(HDC dc, int left, int top, int right, int bottom,
                             int buildings, int heightPercent, int flasher)
{
    HostRecord r;
    memset(&r, 0, sizeof r);
    r.hdc = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dc));
    r.drawRect = HostRect{left, top, right, bottom};
    r.controlValues[0] = buildings;
    r.controlValues[1] = heightPercent;
    r.controlValues[2] = flasher;
    return r;
}

inline int Send(const LoadedModule& m, HostRecord& r, int message)
{
    r.message = message;
    return m.entry(&r);
}
