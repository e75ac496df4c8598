#include "recording_surface.h"
#include "skyline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

const uint32_t kFlasherRed = SkylineColour(128, 0, 0);

SkylineState EmptyState()
{
    SkylineState s;
    memset(&s, 0, sizeof s);
    s.heightPercent = 34;
    return s;
}

void AddBuilding(SkylineState& s, int top, int left, int right, int pattern)
{
    s.buildings[s.count++] = Building{top, left, right, static_cast<uint8_t>(pattern)};
}

uint32_t WindowColour(int shade)
{
    return SkylineColour(shade, shade, 0) | SkylineColour_PaletteRelative;
}

// Draws that one Frame makes before the flasher and the meteor when no patch hits.
constexpr int kFrameDrawsWithoutHits = 6 + 50 * 3 + 30 * 2 + 15 * 2;

}  // namespace

TEST(SkylineRandom, FollowsTheGeneratorAndItsBounds)
{
    SeedRandom(1);
    EXPECT_EQ(41, Random(32768));
    EXPECT_EQ(18467, Random(32768));
    EXPECT_EQ(6334, Random(32768));

    // A bound of 0 answers 0 without a draw; a negative bound works on its magnitude.
    SeedRandom(1);
    EXPECT_EQ(0, Random(0));
    EXPECT_EQ(0, MinRandom(0));
    EXPECT_EQ(1, Random(-10));    // 41
    EXPECT_EQ(1, MinRandom(-7));  // 18467 % 7 = 1, 6334 % 7 = 6
    EXPECT_EQ(26500 % 13, Random(13));
}

// The module keeps one state per thread and swaps it in and out around every call.
TEST(SkylineRandom, AStateTakenAndPutBackContinuesItsOwnSequence)
{
    ReferenceDraws first(99), second(7);
    uint32_t kept[2] = {99, 7};
    for (int round = 0; round < 4; ++round) {
        for (int which = 0; which < 2; ++which) {
            SeedRandom(kept[which]);
            ReferenceDraws& ref = which == 0 ? first : second;
            EXPECT_EQ(ref.Next(), Random(32768)) << "round " << round << ", state " << which;
            EXPECT_EQ(ref.Bounded(1000), Random(1000)) << "round " << round << ", state " << which;
            kept[which] = RandomState();
        }
    }
}

TEST(SkylineLayout, MatchesTheWorkedExample)
{
    SkylineState s = EmptyState();
    s.count = 3;
    RecordingSurface surface;
    SeedRandom(1);
    Layout(s, surface, 640, 480);

    const Building expected[3] = {{439, 235, 286, 8}, {404, 62, 103, 0}, {480, 168, 207, 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].top, s.buildings[i].top) << "building " << i;
        EXPECT_EQ(expected[i].left, s.buildings[i].left) << "building " << i;
        EXPECT_EQ(expected[i].right, s.buildings[i].right) << "building " << i;
        EXPECT_EQ(expected[i].pattern, s.buildings[i].pattern) << "building " << i;
    }
    EXPECT_EQ(80, s.flasherX);
    EXPECT_EQ(400, s.flasherY);
    // Layout only clears: the skyline appears through its windows later.
    ASSERT_EQ(1u, surface.ops.size());
    EXPECT_EQ(FillOp(640, 480), surface.ops[0]);
}

TEST(SkylineLayout, LowAreaKeepsAMinimumHeightAndFloorsNegativeRoofs)
{
    // A 10-pixel area still uses a maximum height of 20, so roofs can lie above the area;
    // their widths then come from floor shifts and a negative MinRandom bound.
    SkylineState s = EmptyState();
    s.count = 40;
    s.heightPercent = 5;
    RecordingSurface surface;
    SeedRandom(7);
    Layout(s, surface, 300, 10);

    ReferenceDraws ref(7);
    bool sawNegativeRoof = false;
    for (int i = 0; i < s.count; ++i) {
        int top = 10 - ref.Bounded(20);
        int width = (top >> 4) + ref.MinBounded(top >> 3) + 8;
        width = width < 16 ? 16 : width;
        int left = ref.Bounded(300) - width / 2;
        int pattern = ref.Bounded(8) * 8;
        EXPECT_EQ(top, s.buildings[i].top) << "building " << i;
        EXPECT_EQ(left, s.buildings[i].left) << "building " << i;
        EXPECT_EQ(left + width, s.buildings[i].right) << "building " << i;
        EXPECT_EQ(pattern, s.buildings[i].pattern) << "building " << i;
        sawNegativeRoof = sawNegativeRoof || top < 0;
    }
    EXPECT_TRUE(sawNegativeRoof);
}

TEST(SkylineLayout, AnyAreaSizeWrapsAtThirtyTwoBits)
{
    // A host's rectangle can give any size; roofs, flasher and meteor then wrap like the
    // 32-bit arithmetic they are, and the sanitizers of the native build stop the test at
    // the first overflow.
    const struct {
        int width, height;
    } cases[] = {{640, INT_MIN + 5}, {INT_MIN, INT_MAX}, {INT_MAX, -1}};
    for (const auto& c : cases) {
        SkylineState s = EmptyState();
        s.count = 100;
        s.heightPercent = 95;
        s.flasherEnabled = 1;
        s.spriteLoaded = 1;
        s.spriteWidth = 32;
        s.spriteFrameHeight = 32;
        RecordingSurface surface;
        SeedRandom(11);
        Layout(s, surface, c.width, c.height);

        ReferenceDraws ref(11);
        int64_t maxHeight = static_cast<int64_t>(c.height) * 95 / 100;
        maxHeight = maxHeight < 20 ? 20 : maxHeight;
        for (int i = 0; i < s.count; ++i) {
            uint32_t drop = static_cast<uint32_t>(ref.Bounded(static_cast<int>(maxHeight)));
            int32_t top = static_cast<int32_t>(static_cast<uint32_t>(c.height) - drop);
            EXPECT_EQ(top, s.buildings[i].top) << c.width << "x" << c.height << " building " << i;
            ref.MinBounded(top >> 3);
            ref.Bounded(c.width);
            ref.Bounded(8);
        }

        // A meteor whose next step would pass the largest coordinate stops there.
        s.meteorActive = 1;
        s.meteorDir = 1;
        s.meteorX = INT_MAX - 3;
        s.meteorY = INT_MAX - 5;
        for (int frame = 0; frame < 100; ++frame) {
            surface.tick += 501;
            Frame(s, surface, c.width, c.height);
            if (frame == 0) {
                EXPECT_EQ(0, s.meteorActive) << c.width << "x" << c.height;
            }
        }
        FlasherOff(s, surface);
        MeteorStop(s, surface);
    }
}

TEST(SkylineLayout, FlasherGoesToTheFirstOfTheTallest)
{
    struct Case {
        int tops[3];
        int expectX, expectY;
    } cases[] = {
        {{300, 200, 200}, 118, 196},  // a tie: the lower index wins
        {{480, 480, 480}, 0, 0},      // roofs at the bottom edge never carry it
        {{479, 480, 480}, 18, 475},
    };
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        SkylineState s = EmptyState();
        for (int i = 0; i < 3; ++i)
            AddBuilding(s, cases[c].tops[i], 100 * i, 100 * i + 40, 0);
        PlaceFlasher(s, 480);
        EXPECT_EQ(cases[c].expectX, s.flasherX) << "case " << c;
        EXPECT_EQ(cases[c].expectY, s.flasherY) << "case " << c;
    }
}

TEST(SkylineWindows, ShadeFallsWithTheBuildingIndex)
{
    struct Case {
        int count, index, shade;
    } cases[] = {
        {1, 0, 255}, {27, 0, 255}, {27, 1, 248}, {27, 26, 73}, {100, 0, 255}, {100, 99, 156},
    };
    for (const Case& c : cases) {
        SkylineState s = EmptyState();
        for (int i = 0; i < c.count; ++i)
            AddBuilding(s, 0, 0, 7, 56);  // pattern 7: column 0 lit in row 0
        RecordingSurface surface;
        PlotWindow(s, surface, 0, 0, c.index);
        ASSERT_EQ(1u, surface.ops.size()) << c.count << "/" << c.index;
        EXPECT_EQ(PixelOp(0, 0, WindowColour(c.shade)), surface.ops[0])
            << c.count << "/" << c.index;
    }
}

TEST(SkylineWindows, PatternFollowsTheBuildingsOwnOriginAndBounds)
{
    SkylineState s = EmptyState();
    AddBuilding(s, 0, -5, 20, 40);  // pattern 5: row 3 lights columns 3 and 6
    AddBuilding(s, 0, 30, 60, 40);
    RecordingSurface surface;
    for (int x = -8; x <= 22; ++x)
        PlotWindow(s, surface, x, 3, 0);
    // Column (x + left) mod 8, also for the negative sums left of x = 5.
    std::vector<SurfaceOp> expected;
    for (int x : {-5, 0, 3, 8, 11, 16, 19})
        expected.push_back(PixelOp(x, 3, WindowColour(255)));
    EXPECT_EQ(expected, surface.ops);

    // Above the roof, or inside another building only: nothing, not even black.
    surface.ops.clear();
    s.buildings[0].top = 5;
    PlotWindow(s, surface, 0, 3, 0);
    PlotWindow(s, surface, 33, 3, 0);
    EXPECT_TRUE(surface.ops.empty());
}

TEST(SkylineHitTest, LowestIndexWinsAndBottomIsOpen)
{
    SkylineState s = EmptyState();
    AddBuilding(s, 100, 0, 50, 0);
    AddBuilding(s, 50, 40, 90, 0);
    struct Case {
        int x, y, expected;
    } cases[] = {
        {45, 120, 0}, {45, 60, 1},  {0, 100, 0},  {50, 100, 0},
        {51, 99, 1},  {91, 60, -1}, {20, 99, -1}, {20, 100000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, HitTest(s, c.x, c.y)) << c.x << "," << c.y;
    s.count = 0;
    EXPECT_EQ(-1, HitTest(s, 45, 120));
}

namespace {

// The flasher's pixels as the frame draws them: a small disc in its 4 x 4 cell.
std::vector<SurfaceOp> FlasherOps(int x, int y, uint32_t colour)
{
    const int cells[12][2] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                              {1, 3}, {2, 3}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
    std::vector<SurfaceOp> ops;
    for (const auto& c : cells)
        ops.push_back(PixelOp(x + c[0], y + c[1], colour));
    return ops;
}

// The ops of the frame after the sky's 81 pixel writes (no buildings, so no windows).
std::vector<SurfaceOp> AfterSky(const RecordingSurface& surface)
{
    return std::vector<SurfaceOp>(surface.ops.begin() + 81, surface.ops.end());
}

}  // namespace

TEST(SkylineFlasher, TogglesOnlyAfterMoreThan500Milliseconds)
{
    struct Step {
        uint32_t tick;
        int toggles;  // 0 none, 1 red, 2 black
    };
    const struct {
        const char* name;
        uint32_t lastTick;
        Step steps[3];
    } cases[] = {
        {"from zero", 0, {{500, 0}, {501, 1}, {1001, 0}}},
        {"blinks", 0, {{501, 1}, {1002, 2}, {1503, 1}}},
        {"across the wrap", 0xFFFFFF00u, {{0xF4, 0}, {0xF5, 1}, {0x2E9, 0}}},
    };
    for (const auto& c : cases) {
        SkylineState s = EmptyState();
        s.flasherEnabled = 1;
        s.flasherX = 10;
        s.flasherY = 20;
        s.flasherLastTick = c.lastTick;
        for (const Step& step : c.steps) {
            RecordingSurface surface;
            surface.tick = step.tick;
            Frame(s, surface, 64, 48);
            std::vector<SurfaceOp> expected;
            if (step.toggles)
                expected = FlasherOps(10, 20, step.toggles == 1 ? kFlasherRed : 0);
            EXPECT_EQ(expected, AfterSky(surface)) << c.name << " at " << step.tick;
        }
    }
}

TEST(SkylineFlasher, OffDarkensALitFlasherAndRestartsItsTimer)
{
    SkylineState s = EmptyState();
    s.flasherEnabled = 1;
    s.flasherX = 3;
    s.flasherY = 4;
    RecordingSurface surface;
    surface.tick = 9000;
    Frame(s, surface, 64, 48);
    ASSERT_EQ(1, s.flasherLit);

    surface.ops.clear();
    FlasherOff(s, surface);
    EXPECT_EQ(FlasherOps(3, 4, 0), surface.ops);
    EXPECT_EQ(0, s.flasherLit);
    EXPECT_EQ(0u, s.flasherLastTick);

    // Dark already, or disabled: nothing drawn.
    surface.ops.clear();
    FlasherOff(s, surface);
    s.flasherLit = 1;
    s.flasherEnabled = 0;
    FlasherOff(s, surface);
    EXPECT_TRUE(surface.ops.empty());

    // The next run lights it on its first frame.
    s.flasherEnabled = 1;
    surface.tick = 501;
    Frame(s, surface, 64, 48);
    EXPECT_EQ(FlasherOps(3, 4, kFlasherRed), AfterSky(surface));
}

namespace {

SkylineState MeteorState(int x, int y, int dir)
{
    SkylineState s = EmptyState();
    s.spriteLoaded = 1;
    s.spriteWidth = 32;
    s.spriteFrameHeight = 32;
    s.meteorActive = 1;
    s.meteorX = x;
    s.meteorY = y;
    s.meteorDir = dir;
    s.meteorSrcY = dir ? 0 : 32;
    return s;
}

}  // namespace

TEST(SkylineMeteor, StepsStrikesAndLeaves)
{
    struct Case {
        const char* name;
        int x, y, dir;
        bool building;  // one whose roof is at y = 40 over x 100..140
        bool moves;
    } cases[] = {
        {"steps right", 100, 0, 1, false, true},
        {"steps left", 100, 0, 0, false, true},
        {"strikes a roof below its centre", 92, 16, 1, true, false},
        {"passes beside the roof", 40, 8, 1, true, true},
        {"stops at x = -3", 5, 8, 0, false, false},
        {"stops at the right edge", 632, 8, 1, false, false},
        {"runs past the bottom until its corner leaves", 300, 464, 1, false, true},
        {"leaves at the bottom", 300, 472, 1, false, false},
    };
    for (const Case& c : cases) {
        SkylineState s = MeteorState(c.x, c.y, c.dir);
        if (c.building)
            AddBuilding(s, 40, 100, 140, 0);
        int srcY = c.dir ? 0 : 32;
        int nx = c.dir ? c.x + 8 : c.x - 8;
        RecordingSurface surface;
        // Windows of the building are painted too; only the sprite blits matter here.
        Frame(s, surface, 640, 480);
        std::vector<SurfaceOp> blits;
        for (const SurfaceOp& op : surface.ops)
            if (op.kind == SurfaceOp::Xor)
                blits.push_back(op);
        std::vector<SurfaceOp> expected = {XorOp(c.x, c.y, 32, 32, srcY)};
        if (c.moves)
            expected.push_back(XorOp(nx, c.y + 8, 32, 32, srcY));
        EXPECT_EQ(expected, blits) << c.name;
        EXPECT_EQ(c.moves ? 1 : 0, s.meteorActive) << c.name;
        EXPECT_EQ(c.moves ? nx : c.x, s.meteorX) << c.name;
    }
}

TEST(SkylineMeteor, LaunchesEverySixtiethFrameWithItsOwnDraws)
{
    // Find a seed whose launch draw succeeds, from the generator computed by hand.
    uint32_t seed = 1;
    for (;; ++seed) {
        ReferenceDraws ref(seed);
        ref.Skip(kFrameDrawsWithoutHits);
        if (ref.Bounded(32767) > 30000)
            break;
    }
    ReferenceDraws ref(seed);
    ref.Skip(kFrameDrawsWithoutHits + 1);
    int dir = ref.Bounded(2);
    int x = ref.Bounded(640);

    SkylineState s = MeteorState(0, 0, 0);
    s.meteorActive = 0;
    s.meteorCounter = 58;
    RecordingSurface surface;
    SeedRandom(seed);
    Frame(s, surface, 640, 480);  // the 59th frame: no launch, no draw
    EXPECT_EQ(59, s.meteorCounter);
    EXPECT_EQ(0, s.meteorActive);

    surface.ops.clear();
    SeedRandom(seed);
    Frame(s, surface, 640, 480);
    EXPECT_EQ(0, s.meteorCounter);
    ASSERT_EQ(1, s.meteorActive);
    EXPECT_EQ(dir, s.meteorDir);
    EXPECT_EQ(XorOp(x, 0, 32, 32, dir ? 0 : 32), surface.ops.back());
}

TEST(SkylineMeteor, NeverLaunchesWithoutASprite)
{
    SkylineState s = EmptyState();
    s.meteorCounter = 59;
    RecordingSurface surface;
    Frame(s, surface, 640, 480);
    EXPECT_EQ(59, s.meteorCounter);
    EXPECT_EQ(81u, surface.ops.size());
}

TEST(SkylineMeteor, StopErasesOrOnlyCounts)
{
    SkylineState s = MeteorState(50, 60, 0);
    RecordingSurface surface;
    MeteorStop(s, surface);
    EXPECT_EQ(std::vector<SurfaceOp>{XorOp(50, 60, 32, 32, 32)}, surface.ops);
    EXPECT_EQ(0, s.meteorActive);

    // Without a meteor the pause counter runs on and wraps, but nothing launches and
    // the generator is left alone.
    surface.ops.clear();
    s.meteorCounter = 59;
    SeedRandom(1);
    MeteorStop(s, surface);
    EXPECT_EQ(0, s.meteorCounter);
    EXPECT_EQ(0, s.meteorActive);
    EXPECT_TRUE(surface.ops.empty());
    EXPECT_EQ(41, Random(32768));
}

TEST(SkylineFrame, WritesInTheOrderOfItsDraws)
{
    // One building over the lower half, lit by pattern 1 (columns 2 and 6 in rows 2, 3,
    // 6 and 7), so that stars fall only in the sky and patches land only below.
    const int W = 64, H = 48;
    SkylineState s = EmptyState();
    AddBuilding(s, 24, -10, 80, 8);
    const uint8_t rows[8] = {0x00, 0x00, 0x44, 0x44, 0x00, 0x00, 0x44, 0x44};
    const uint32_t seed = 12345;

    ReferenceDraws ref(seed);
    std::vector<SurfaceOp> expected;
    int blue = ref.Bounded(255), green = ref.Bounded(255), red = ref.Bounded(255);
    int x = ref.Bounded(W), y = ref.MinBounded(H);
    if (y < 24)
        expected.push_back(PixelOp(x, y, SkylineColour(red, green, blue)));
    for (int n = 0; n < 50; ++n) {
        x = ref.Bounded(W);
        y = ref.MinBounded(H);
        expected.push_back(PixelOp(x, y, 0));
    }
    for (int n = 0; n < 30; ++n) {
        x = ref.Bounded(W);
        y = ref.Bounded(H);
        expected.push_back(PixelOp(x, y, 0));
    }
    for (int n = 0; n < 15; ++n) {
        x = ref.Bounded(W);
        y = ref.Bounded(H);
        if (y < 24)
            continue;
        for (int py = y - 1; py <= y + 1; ++py)
            for (int px = x - 1; px <= x + 1; ++px)
                if (py >= 24 && (rows[(py + 24) & 7] >> ((px - 10) & 7) & 1))
                    expected.push_back(PixelOp(px, py, WindowColour(255)));
    }

    RecordingSurface surface;
    SeedRandom(seed);
    Frame(s, surface, W, H);
    EXPECT_EQ(expected, surface.ops);
    // The frame made exactly these draws and no more.
    EXPECT_EQ(ref.Next(), Random(32768));
}
