#include "skyline.h"

// The layout widths and the window columns rely on shifts of negative values rounding
// towards minus infinity.
static_assert((-9 >> 3) == -2, "arithmetic right shift required");

namespace {

// One word for the process.  A thread-local word would be emulated in the Windows build,
// and the emulation keeps a TLS index after the module is unloaded; the module instead
// swaps each thread's own word in around every call.
uint32_t g_randomState = 1;

// One row a byte, bit k being column k.
const uint8_t kWindowPatterns[64] = {
    0x00, 0x00, 0x00, 0x66, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44, 0x44, 0x00, 0x00, 0x44, 0x44,
    0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC6,
    0x00, 0x00, 0x54, 0x54, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x48, 0x48, 0x48, 0x00,
    0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
};

const uint32_t kFlasherRed = SkylineColour(128, 0, 0);
constexpr uint32_t kFlasherPeriodMs = 500;
constexpr int kMeteorStep = 8;
constexpr int kMeteorLaunchFrames = 60;

// Sums in the animation's coordinates wrap at 32 bits: a host's rectangle may give any
// area size, and the roofs, the flasher and the meteor derived from it must stay defined.
int32_t Add32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int Draw()
{
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

// The cell's rows 0 and 3 are two pixels wide, rows 1 and 2 four: a small disc of light.
void DrawFlasher(const SkylineState& state, SkylineSurface& surface, uint32_t colour)
{
    static const struct {
        int8_t column, row;
    } kShape[12] = {
        {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
        {1, 3}, {2, 3}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
    };
    for (const auto& cell : kShape)
        surface.SetPixel(Add32(state.flasherX, cell.column), Add32(state.flasherY, cell.row),
                         colour);
}

void UpdateFlasher(SkylineState& state, SkylineSurface& surface)
{
    if (!state.flasherEnabled)
        return;
    uint32_t now = surface.TickCount();
    // Unsigned subtraction keeps the interval right across the wrap of the counter.
    if (now - state.flasherLastTick <= kFlasherPeriodMs)
        return;
    state.flasherLastTick = now;
    uint32_t colour = state.flasherLit ? SkylineColour_Black : kFlasherRed;
    state.flasherLit = !state.flasherLit;
    DrawFlasher(state, surface, colour);
}

void BlitMeteor(const SkylineState& state, SkylineSurface& surface)
{
    surface.XorSprite(state.meteorX, state.meteorY, state.spriteWidth, state.spriteFrameHeight,
                      state.meteorSrcY);
}

// Counts the frames without a meteor; true on the frame where a launch may be tried.
bool CountMeteorPause(SkylineState& state)
{
    if (++state.meteorCounter < kMeteorLaunchFrames)
        return false;
    state.meteorCounter = 0;
    return true;
}

void MoveMeteor(SkylineState& state, SkylineSurface& surface, int width, int height)
{
    int nx = Add32(state.meteorX, state.meteorDir ? kMeteorStep : -kMeteorStep);
    int ny = Add32(state.meteorY, kMeteorStep);
    int hit =
        HitTest(state, Add32(nx, state.spriteWidth / 2), Add32(ny, state.spriteFrameHeight / 2));
    BlitMeteor(state, surface);
    // Only the corner is tested, so a meteor may run partly past the right or bottom edge.
    if (hit == -1 && nx >= 0 && nx < width && ny < height) {
        state.meteorX = nx;
        state.meteorY = ny;
        BlitMeteor(state, surface);
    } else {
        state.meteorActive = 0;
    }
}

void TryLaunchMeteor(SkylineState& state, SkylineSurface& surface, int width)
{
    if (!CountMeteorPause(state))
        return;
    if (Random(32767) <= 30000)
        return;
    state.meteorDir = Random(2);
    state.meteorX = Random(width);
    state.meteorY = 0;
    state.meteorSrcY = state.meteorDir ? 0 : state.spriteFrameHeight;
    BlitMeteor(state, surface);
    state.meteorActive = 1;
}

void UpdateMeteor(SkylineState& state, SkylineSurface& surface, int width, int height)
{
    if (!state.spriteLoaded)
        return;
    if (state.meteorActive)
        MoveMeteor(state, surface, width, height);
    else
        TryLaunchMeteor(state, surface, width);
}

}  // namespace

void SeedRandom(uint32_t seed)
{
    g_randomState = seed;
}

uint32_t RandomState()
{
    return g_randomState;
}

int Random(int n)
{
    if (n == 0)
        return 0;
    // The draw is never negative, so a negative bound still gives 0..|n|-1.
    return Draw() % n;
}

int MinRandom(int n)
{
    int a = Random(n);
    int b = Random(n);
    return a < b ? a : b;
}

// The first of several equally tall buildings wins; a roof at the bottom edge never
// carries the flasher.
void PlaceFlasher(SkylineState& state, int height)
{
    int best = height;
    state.flasherX = 0;
    state.flasherY = 0;
    for (int i = 0; i < state.count; ++i) {
        const Building& b = state.buildings[i];
        if (b.top < best) {
            best = b.top;
            state.flasherY = Add32(b.top, -4);
            state.flasherX = ((b.left + b.right) >> 1) - 2;
        }
    }
}

int HitTest(const SkylineState& state, int x, int y)
{
    for (int i = 0; i < state.count; ++i) {
        const Building& b = state.buildings[i];
        if (b.top <= y && b.left <= x && x <= b.right)
            return i;
    }
    return -1;
}

void PlotWindow(const SkylineState& state, SkylineSurface& surface, int px, int py, int i)
{
    const Building& b = state.buildings[i];
    // Lower indices win the hit tests, so they get the brighter windows; the low byte
    // is all that the colour keeps.
    int shade = (255 + i * (-192 / state.count)) & 0xFF;
    if (px < b.left || px > b.right || py < b.top)
        return;
    unsigned row = (static_cast<unsigned>(py) + static_cast<unsigned>(b.top)) & 7u;
    unsigned column = (static_cast<unsigned>(px) + static_cast<unsigned>(b.left)) & 7u;
    if (kWindowPatterns[b.pattern + row] & (1u << column))
        surface.SetPixel(px, py, SkylineColour(shade, shade, 0) | SkylineColour_PaletteRelative);
}

void Layout(SkylineState& state, SkylineSurface& surface, int width, int height)
{
    surface.FillBlack(width, height);
    int maxHeight = static_cast<int>(static_cast<int64_t>(height) * state.heightPercent / 100);
    if (maxHeight < 20)
        maxHeight = 20;
    for (int i = 0; i < state.count; ++i) {
        Building& b = state.buildings[i];
        b.top = Add32(height, -Random(maxHeight));
        // Buildings lower on the screen are wider.
        int buildingWidth = (b.top >> 4) + MinRandom(b.top >> 3) + 8;
        if (buildingWidth < 16)
            buildingWidth = 16;
        b.left = Random(width) - buildingWidth / 2;
        b.right = b.left + buildingWidth;
        b.pattern = static_cast<uint8_t>(Random(8) * 8);
    }
    PlaceFlasher(state, height);
}

void Frame(SkylineState& state, SkylineSurface& surface, int width, int height)
{
    int blue = Random(255);
    int green = Random(255);
    int red = Random(255);
    int x = Random(width);
    int y = MinRandom(height);
    if (HitTest(state, x, y) == -1)
        surface.SetPixel(x, y, SkylineColour(red, green, blue));

    // Darkness near the top, where the stars crowd, then anywhere: it also puts out windows.
    for (int n = 0; n < 50; ++n) {
        x = Random(width);
        y = MinRandom(height);
        surface.SetPixel(x, y, SkylineColour_Black);
    }
    for (int n = 0; n < 30; ++n) {
        x = Random(width);
        y = Random(height);
        surface.SetPixel(x, y, SkylineColour_Black);
    }

    for (int n = 0; n < 15; ++n) {
        x = Random(width);
        y = Random(height);
        int i = HitTest(state, x, y);
        if (i == -1)
            continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                PlotWindow(state, surface, x + dx, y + dy, i);
    }

    UpdateFlasher(state, surface);
    UpdateMeteor(state, surface, width, height);
}

void FlasherOff(SkylineState& state, SkylineSurface& surface)
{
    if (state.flasherEnabled && state.flasherLit)
        DrawFlasher(state, surface, SkylineColour_Black);
    state.flasherLit = 0;
    state.flasherLastTick = 0;
}

void MeteorStop(SkylineState& state, SkylineSurface& surface)
{
    if (state.meteorActive) {
        BlitMeteor(state, surface);
        state.meteorActive = 0;
    } else {
        CountMeteorPause(state);
    }
}
