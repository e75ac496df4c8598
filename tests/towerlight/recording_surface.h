// A drawing surface that records every call in order, with a tick counter the test sets.
#pragma once

#include "skyline.h"

#include <ostream>
#include <vector>

// One type stands for all three calls, so a whole run can be held in one vector and compared
// element by element. Equality looks at every field, whatever the kind, so fields a kind does not
// use must be zero, as the builders below leave them.
struct SurfaceOp {
    enum Kind { Pixel, Fill, Xor } kind;
    int x, y;
    uint32_t colour;          // Pixel
    int width, height, srcY;  // Fill (width, height) and Xor
    bool operator==(const SurfaceOp& o) const
    {
        return kind == o.kind && x == o.x && y == o.y && colour == o.colour && width == o.width &&
            height == o.height && srcY == o.srcY;
    }
};

// Readable failure messages.
inline void PrintTo(const SurfaceOp& op, std::ostream* os)
{
    // Indexed by kind, so the order must follow the enum.
    static const char* const kNames[] = {"Pixel", "Fill", "Xor"};
    *os << kNames[op.kind] << "(" << op.x << ", " << op.y << ", colour " << std::hex << op.colour
        << std::dec << ", " << op.width << " x " << op.height << ", srcY " << op.srcY << ")";
}

inline SurfaceOp PixelOp(int x, int y, uint32_t colour)
{
    return {SurfaceOp::Pixel, x, y, colour, 0, 0, 0};
}

inline SurfaceOp XorOp(int x, int y, int width, int height, int srcY)
{
    return {SurfaceOp::Xor, x, y, 0, width, height, srcY};
}

inline SurfaceOp FillOp(int width, int height)
{
    return {SurfaceOp::Fill, 0, 0, 0, width, height, 0};
}

// Records through the same builders that tests can use for their expected lists. The tick never
// advances by itself.
class RecordingSurface : public SkylineSurface {
public:
    std::vector<SurfaceOp> ops;
    uint32_t tick = 0;

    void SetPixel(int x, int y, uint32_t colour) override { ops.push_back(PixelOp(x, y, colour)); }
    void FillBlack(int width, int height) override { ops.push_back(FillOp(width, height)); }
    void XorSprite(int x, int y, int width, int height, int srcY) override
    {
        ops.push_back(XorOp(x, y, width, height, srcY));
    }
    uint32_t TickCount() override { return tick; }
};

// The generator as a test computes it by hand: state * 214013 + 2531011, bits 16..30.
class ReferenceDraws {
public:
    explicit ReferenceDraws(uint32_t seed) : state_(seed) { }
    int Next()
    {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. From seed 1 the
        // state becomes 2745024, and the first draw is 2745024 >> 16 = 41.
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    // A bound of 0 answers 0 without a draw, so the sequence does not move on; a hand count for
    // Skip must leave such calls out.
    int Bounded(int n) { return n == 0 ? 0 : Next() % n; }
    int MinBounded(int n)
    {
        // Two draws for any bound but 0, even when the first is already the smaller.
        int a = Bounded(n);
        int b = Bounded(n);
        return a < b ? a : b;
    }
    void Skip(int count)
    {
        for (int i = 0; i < count; ++i)
            Next();
    }

private:
    uint32_t state_;
};
