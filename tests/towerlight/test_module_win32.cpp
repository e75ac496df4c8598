#include "memsurface.h"
#include "module_fixture_win32.h"
#include "skyline.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

namespace {

constexpr uint32_t kPatternDib = 0x00123456;  // a background the module never draws
const uint32_t kPatternColour = 0x00563412;
const uint32_t kFlasherRed = SkylineColour(128, 0, 0);

bool IsWindowColour(uint32_t c)
{
    int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = c >> 16;
    return red == green && blue == 0 && red >= 65;
}

// The shades of all window pixels seen on the canvas, and the topmost row holding one.
struct WindowsSeen {
    std::set<int> shades;
    int topRow = -1;
};

WindowsSeen ScanWindows(const DibCanvas& canvas)
{
    WindowsSeen seen;
    for (int y = canvas.Height() - 1; y >= 0; --y)
        for (int x = 0; x < canvas.Width(); ++x) {
            uint32_t c = canvas.Pixel(x, y);
            if (IsWindowColour(c)) {
                seen.shades.insert(c & 0xFF);
                seen.topRow = y;
            }
        }
    return seen;
}

bool HasPixel(const DibCanvas& canvas, uint32_t colour)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) == colour)
                return true;
    return false;
}

void RunFrames(const LoadedModule& m, HostRecord& r, int frames)
{
    Send(m, r, ModuleMessage_Initialize);
    Send(m, r, ModuleMessage_Start);
    for (int i = 0; i < frames; ++i)
        Send(m, r, ModuleMessage_DrawFrame);
}

} // namespace

TEST(TowerlightModule, LoadsAndExportsTheDecoratedEntry)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.library) << "LoadLibrary failed: " << GetLastError();
    EXPECT_NE(nullptr, m.entry);
    EXPECT_EQ(nullptr, GetProcAddress(m.library, "Module"));
}

TEST(TowerlightModule, ClampsTheControlValues)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    DibCanvas canvas(320, 1000);
    ASSERT_TRUE(canvas.Ok());

    // 250 buildings would give every window the brightest shade; 100 spread them out.
    HostRecord many = MakeRecord(canvas.Dc(), 0, 0, 320, 1000, 250, 34, 0);
    RunFrames(m, many, 600);
    WindowsSeen seen = ScanWindows(canvas);
    ASSERT_FALSE(seen.shades.empty());
    EXPECT_GE(*seen.shades.begin(), 156);
    EXPECT_GT(seen.shades.size(), 1u);

    // Height 0 means 5 %: roofs down to row 950, below the 20-pixel minimum of row 980.
    HostRecord low = MakeRecord(canvas.Dc(), 0, 0, 320, 1000, 100, 0, 0);
    RunFrames(m, low, 600);
    seen = ScanWindows(canvas);
    EXPECT_GT(seen.topRow, 950);
    EXPECT_LT(seen.topRow, 980);

    // Height 100 means 95 %: no roof above row 50.
    HostRecord high = MakeRecord(canvas.Dc(), 0, 0, 320, 1000, 100, 100, 0);
    RunFrames(m, high, 600);
    seen = ScanWindows(canvas);
    EXPECT_GT(seen.topRow, 50);
    EXPECT_LT(seen.topRow, 150);

    // No buildings: no windows, and the flasher stays off although it is asked for.
    HostRecord none = MakeRecord(canvas.Dc(), 0, 0, 320, 1000, -5, 34, 1);
    RunFrames(m, none, 600);
    EXPECT_TRUE(ScanWindows(canvas).shades.empty());
    EXPECT_FALSE(HasPixel(canvas, kFlasherRed));
    Send(m, none, ModuleMessage_End);
}

TEST(TowerlightModule, IgnoresUnknownMessagesAndAnswersZero)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    DibCanvas canvas(64, 48);
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 64, 48, 27, 34, 1);
    canvas.Fill(kPatternDib);
    for (int message : {0, 1, 6, 12, -1}) {
        EXPECT_EQ(0, Send(m, r, message)) << "message " << message;
        EXPECT_TRUE(canvas.AllEqual(kPatternColour)) << "message " << message;
    }
}

TEST(TowerlightModule, EndAfterEndOnlyClears)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    DibCanvas canvas(64, 48);
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 64, 48, 27, 34, 1);
    RunFrames(m, r, 20);
    EXPECT_EQ(0, Send(m, r, ModuleMessage_End));
    EXPECT_TRUE(canvas.AllEqual(0));
    canvas.Fill(kPatternDib);
    EXPECT_EQ(0, Send(m, r, ModuleMessage_End));
    EXPECT_TRUE(canvas.AllEqual(0));
    // Start without Initialize after End: the same skyline, still drawing.
    EXPECT_EQ(0, Send(m, r, ModuleMessage_Start));
    EXPECT_EQ(0, Send(m, r, ModuleMessage_DrawFrame));
}

TEST(TowerlightModule, DrawsFromTheOriginWithTheRectanglesSize)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    DibCanvas canvas(800, 100);
    canvas.Fill(kPatternDib);
    HostRecord r = MakeRecord(canvas.Dc(), 100, 20, 740, 100, 27, 34, 1);
    Send(m, r, ModuleMessage_Initialize);
    Send(m, r, ModuleMessage_Start);
    for (int y = 0; y < 100; ++y) {
        uint32_t cleared = y < 80 ? 0u : kPatternColour;
        EXPECT_EQ(cleared, canvas.Pixel(0, y)) << "row " << y;
        EXPECT_EQ(cleared, canvas.Pixel(639, y)) << "row " << y;
        EXPECT_EQ(kPatternColour, canvas.Pixel(640, y)) << "row " << y;
    }
    Send(m, r, ModuleMessage_End);
}

TEST(TowerlightModule, RepeatedInitializeKeepsOneSprite)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    DibCanvas canvas(64, 48);
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 64, 48, 27, 34, 1);
    // More Initialize messages than the process has GDI handles: were the earlier
    // sprites kept, the table would be full by the end.
    for (int i = 0; i < 34000; ++i)
        Send(m, r, ModuleMessage_Initialize);
    HBITMAP probe = CreateCompatibleBitmap(canvas.Dc(), 8, 8);
    EXPECT_NE(nullptr, probe);
    if (probe)
        DeleteObject(probe);
    Send(m, r, ModuleMessage_End);
}

// The module seeds from the clock at Initialize; a reference run of the same animation
// in memory from the same second must give the same picture, pixel for pixel.
TEST(TowerlightModule, AWholeRunDrawsTheSkylineAndEndsBlack)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    const int W = 320, H = 240, kFrames = 1000;
    DibCanvas canvas(W, H);
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, W, H, 27, 34, 1);
    time_t seed;
    do {
        seed = time(nullptr);
        Send(m, r, ModuleMessage_Initialize);
    } while (time(nullptr) != seed);

    SkylineState ref;
    memset(&ref, 0, sizeof ref);
    ref.count = 27;
    ref.heightPercent = 34;
    ref.spriteLoaded = 1;
    ref.spriteWidth = 32;
    ref.spriteFrameHeight = 32;
    MemorySurface expected(W, H);
    SeedRandom(static_cast<uint32_t>(seed));
    Layout(ref, expected, W, H);
    Send(m, r, ModuleMessage_Start);
    for (int i = 0; i < kFrames; ++i) {
        Send(m, r, ModuleMessage_DrawFrame);
        Frame(ref, expected, W, H);
    }

    // The flasher follows the real clock, so its cell is checked on its own.
    auto inFlasher = [&](int x, int y) {
        return x >= ref.flasherX && x < ref.flasherX + 4 && y >= ref.flasherY &&
               y < ref.flasherY + 4;
    };
    int mismatches = 0, windows = 0, stars = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t c = canvas.Pixel(x, y);
            if (inFlasher(x, y)) {
                EXPECT_TRUE(c == 0 || c == kFlasherRed || c == expected.Pixel(x, y))
                    << x << "," << y;
                continue;
            }
            if (c != expected.Pixel(x, y) && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << c
                              << " expected " << expected.Pixel(x, y);
            if (c == 0)
                continue;
            bool inBuilding = HitTest(ref, x, y) != -1;
            bool window = inBuilding && IsWindowColour(c);
            windows += window;
            stars += !inBuilding;
        }
    EXPECT_EQ(0, mismatches);
    EXPECT_GT(windows, 0);
    EXPECT_GT(stars, 0);

    // Every window pixel has the shade of one of the buildings it lies in.
    std::set<int> shades;
    for (int i = 0; i < 27; ++i)
        shades.insert(255 - 7 * i);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t c = canvas.Pixel(x, y);
            if (HitTest(ref, x, y) != -1 && IsWindowColour(c)) {
                ASSERT_TRUE(shades.count(c & 0xFF)) << x << "," << y;
            }
        }

    EXPECT_EQ(0, Send(m, r, ModuleMessage_End));
    EXPECT_TRUE(canvas.AllEqual(0));
}
