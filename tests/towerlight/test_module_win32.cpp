#include "memsurface.h"
#include "module_fixture_win32.h"
#include "module_resources_win32.h"
#include "skyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kPatternDib = 0x00123456;  // a background the module never draws
const uint32_t kPatternColour = 0x00563412;
const uint32_t kFlasherRed = SkylineColour(128, 0, 0);

bool IsWindowColour(uint32_t c)
{
    int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = c >> 16;
    return red == green && blue == 0 && red >= 65;
}

void RunFrames(const LoadedModule& m, HostRecord& r, int frames)
{
    Send(m, r, ModuleMessage_Initialize);
    Send(m, r, ModuleMessage_Start);
    for (int i = 0; i < frames; ++i)
        Send(m, r, ModuleMessage_DrawFrame);
}

// Pixels of the flasher's disc (its 4 x 4 cell without the corners) that are not lit red.
int UnlitFlasherPixels(const DibCanvas& canvas, const SkylineState& s)
{
    int unlit = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            int x = s.flasherX + column, y = s.flasherY + row;
            bool corner = (row == 0 || row == 3) && (column == 0 || column == 3);
            bool inside = x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height();
            unlit += !corner && inside && canvas.Pixel(x, y) != kFlasherRed;
        }
    return unlit;
}

// What the module should make of the host's control values.
struct Settings {
    int count, percent, flasher;
};

// The pixels where the module's picture and the reference differ, the first few reported.
// With a flasher state, its cell may hold either of its two colours, since only the
// flasher follows the real clock.
int PixelsThatDiffer(const DibCanvas& canvas, const MemorySurface& picture,
                     const SkylineState* flasher)
{
    auto inFlasher = [&](int x, int y) {
        return flasher && x >= flasher->flasherX && x < flasher->flasherX + 4 &&
            y >= flasher->flasherY && y < flasher->flasherY + 4;
    };
    int mismatches = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            uint32_t c = canvas.Pixel(x, y), want = picture.Pixel(x, y);
            if (c == want || (inFlasher(x, y) && (c == 0 || c == kFlasherRed)))
                continue;
            if (++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << c << " expected "
                              << want;
        }
    return mismatches;
}

// Sends Initialize within one second of the clock and answers that second, the seed the
// module took.
uint32_t InitializeAndTakeSeed(const LoadedModule& m, HostRecord& r)
{
    time_t seed;
    do {
        seed = time(nullptr);
        Send(m, r, ModuleMessage_Initialize);
    } while (time(nullptr) != seed);
    return static_cast<uint32_t>(seed);
}

// The picture in memory, remembering every pixel a meteor's sprite has covered: the
// exclusive-or leaves traces there whose colours no single step of the animation paints.
class MeteorTracingSurface : public MemorySurface {
public:
    MeteorTracingSurface(int width, int height)
        : MemorySurface(width, height), covered_(static_cast<size_t>(width) * height)
    {
    }

    void XorSprite(int x, int y, int width, int height, int srcY) override
    {
        MemorySurface::XorSprite(x, y, width, height, srcY);
        for (int row = std::max(y, 0); row < std::min(y + height, Height()); ++row)
            for (int column = std::max(x, 0); column < std::min(x + width, Width()); ++column)
                covered_[static_cast<size_t>(row) * Width() + column] = true;
    }

    bool MeteorCovered(int x, int y) const
    {
        return covered_[static_cast<size_t>(y) * Width() + x];
    }

private:
    std::vector<bool> covered_;
};

// The module seeds from the clock at Initialize.  Run it, and beside it the portable
// animation in memory from the same second with the expected settings: the pictures must
// agree pixel for pixel.  Only the flasher follows the real clock, so its cell is allowed
// its two colours.  Returns the number of pixels that differ.
int DrawBesideReference(const LoadedModule& m, const DibCanvas& canvas, HostRecord& r,
                        Settings expected, int frames, SkylineState* ref,
                        MeteorTracingSurface& picture)
{
    uint32_t seed = InitializeAndTakeSeed(m, r);
    memset(ref, 0, sizeof *ref);
    ref->count = expected.count;
    ref->heightPercent = expected.percent;
    ref->spriteLoaded = 1;
    ref->spriteWidth = 32;
    ref->spriteFrameHeight = 32;
    const int W = canvas.Width(), H = canvas.Height();
    SeedRandom(seed);
    Layout(*ref, picture, W, H);
    Send(m, r, ModuleMessage_Start);
    for (int i = 0; i < frames; ++i) {
        Send(m, r, ModuleMessage_DrawFrame);
        Frame(*ref, picture, W, H);
        if (i == 0 && expected.flasher) {
            EXPECT_EQ(0, UnlitFlasherPixels(canvas, *ref)) << "the first frame lights the flasher";
        }
    }
    return PixelsThatDiffer(canvas, picture, expected.flasher ? ref : nullptr);
}

// The sprite bitmaps and memory contexts the module was given, in order.
std::vector<HGDIOBJ> g_spriteHandles;
HBITMAP(WINAPI* g_loadBitmap)(HINSTANCE, LPCSTR);
HDC(WINAPI* g_createCompatibleDC)(HDC);

HBITMAP WINAPI RecordLoadBitmap(HINSTANCE instance, LPCSTR name)
{
    HBITMAP bitmap = g_loadBitmap(instance, name);
    g_spriteHandles.push_back(bitmap);
    return bitmap;
}

HDC WINAPI RecordCreateCompatibleDC(HDC dc)
{
    HDC memory = g_createCompatibleDC(dc);
    g_spriteHandles.push_back(memory);
    return memory;
}

}  // namespace

TEST(TowerlightModule, LoadsAndExportsTheDecoratedEntry)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.library) << "LoadLibrary failed: " << GetLastError();
    EXPECT_NE(nullptr, m.entry);
    EXPECT_EQ(nullptr, GetProcAddress(m.library, "Module"));
}

TEST(TowerlightModule, ClampsTheControlValues)
{
    // 480 rows, so that 5 % (24 rows) and the 20-row minimum lay out differently.
    DibCanvas canvas(320, 480);
    ASSERT_TRUE(canvas.Ok());
    const struct {
        int count, percent, flasher;
        Settings expected;
    } cases[] = {
        {-5, 34, 1, {0, 34, 0}},  // no buildings, so no flasher either
        {250, 34, 1, {100, 34, 1}}, {27, 0, 0, {27, 5, 0}},
        {27, 100, 1, {27, 95, 1}},  {0, 34, 1, {0, 34, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // A fresh copy each time: the meteor's pause counter outlives End.
        LoadedModule m;
        ASSERT_NE(nullptr, m.entry);
        HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 320, 480, c.count, c.percent, c.flasher);
        SkylineState ref;
        MeteorTracingSurface picture(320, 480);
        EXPECT_EQ(0, DrawBesideReference(m, canvas, r, c.expected, 300, &ref, picture))
            << c.count << "/" << c.percent << "/" << c.flasher;
        Send(m, r, ModuleMessage_End);
    }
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
        EXPECT_TRUE(AllEqual(canvas, kPatternColour)) << "message " << message;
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
    EXPECT_TRUE(AllEqual(canvas, 0));
    canvas.Fill(kPatternDib);
    EXPECT_EQ(0, Send(m, r, ModuleMessage_End));
    EXPECT_TRUE(AllEqual(canvas, 0));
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

TEST(TowerlightModule, ReleasesTheSpriteBeforeASecondInitializeAndAtEnd)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    g_spriteHandles.clear();
    ImportHook bitmaps(m.library, "LoadBitmapA", reinterpret_cast<void*>(RecordLoadBitmap));
    ImportHook contexts(m.library, "CreateCompatibleDC",
                        reinterpret_cast<void*>(RecordCreateCompatibleDC));
    ASSERT_TRUE(bitmaps.Ok() && contexts.Ok());
    g_loadBitmap = reinterpret_cast<decltype(g_loadBitmap)>(bitmaps.Original());
    g_createCompatibleDC = reinterpret_cast<decltype(g_createCompatibleDC)>(contexts.Original());

    DibCanvas canvas(64, 48);
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 64, 48, 27, 34, 1);
    Send(m, r, ModuleMessage_Initialize);
    ASSERT_EQ(2u, g_spriteHandles.size());
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(g_spriteHandles[0]));
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(g_spriteHandles[1]));

    Send(m, r, ModuleMessage_Initialize);
    ASSERT_EQ(4u, g_spriteHandles.size());
    ASSERT_EQ(4u, std::set<HGDIOBJ>(g_spriteHandles.begin(), g_spriteHandles.end()).size());
    EXPECT_EQ(0u, GetObjectType(g_spriteHandles[0])) << "the first sprite is kept";
    EXPECT_EQ(0u, GetObjectType(g_spriteHandles[1])) << "the first memory context is kept";
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(g_spriteHandles[2]));
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(g_spriteHandles[3]));

    Send(m, r, ModuleMessage_End);
    EXPECT_EQ(0u, GetObjectType(g_spriteHandles[2])) << "End keeps the sprite";
    EXPECT_EQ(0u, GetObjectType(g_spriteHandles[3])) << "End keeps the memory context";
}

TEST(TowerlightModule, AWholeRunDrawsTheSkylineAndEndsBlack)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    const int W = 320, H = 240;
    DibCanvas canvas(W, H);
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, W, H, 27, 34, 1);
    SkylineState ref;
    MeteorTracingSurface picture(W, H);
    EXPECT_EQ(0, DrawBesideReference(m, canvas, r, Settings{27, 34, 1}, 1000, &ref, picture));

    // Stars only in the sky; inside the buildings only windows, or black.
    int windows = 0, stars = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t c = canvas.Pixel(x, y);
            bool inBuilding = HitTest(ref, x, y) != -1;
            windows += c != 0 && inBuilding && IsWindowColour(c);
            stars += c != 0 && !inBuilding;
        }
    EXPECT_GT(windows, 0);
    EXPECT_GT(stars, 0);

    // Every window pixel has the shade of one of the buildings it lies in.  A meteor's
    // yellow exclusive-ored with a window leaves a dimmer yellow of no building's shade, so
    // pixels a meteor crossed are left to the comparison with the reference above.
    std::set<int> shades;
    for (int i = 0; i < 27; ++i)
        shades.insert(255 - 7 * i);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t c = canvas.Pixel(x, y);
            if (HitTest(ref, x, y) != -1 && IsWindowColour(c) && !picture.MeteorCovered(x, y)) {
                ASSERT_TRUE(shades.count(c & 0xFF)) << x << "," << y;
            }
        }

    EXPECT_EQ(0, Send(m, r, ModuleMessage_End));
    EXPECT_TRUE(AllEqual(canvas, 0));
}

TEST(TowerlightModule, EachThreadDrawsFromAGeneratorOfItsOwn)
{
    LoadedModule m;
    ASSERT_NE(nullptr, m.entry);
    const int W = 160, H = 120, kFrames = 20;
    DibCanvas canvas(W, H);
    ASSERT_TRUE(canvas.Ok());
    // No flasher, so that the clock plays no part, and too few frames for a meteor.
    HostRecord r = MakeRecord(canvas.Dc(), 0, 0, W, H, 27, 34, 0);
    SkylineState ref;
    memset(&ref, 0, sizeof ref);
    ref.count = 27;
    ref.heightPercent = 34;
    MemorySurface picture(W, H);

    // This thread seeds its generator and lays out a skyline.
    SeedRandom(InitializeAndTakeSeed(m, r));
    Send(m, r, ModuleMessage_Start);
    Layout(ref, picture, W, H);
    uint32_t seededState = RandomState();

    // A thread that never saw Initialize lays out and draws from a generator at 1.
    std::thread([&] {
        Send(m, r, ModuleMessage_Start);
        for (int i = 0; i < kFrames; ++i)
            Send(m, r, ModuleMessage_DrawFrame);
    }).join();
    SeedRandom(1);
    Layout(ref, picture, W, H);
    for (int i = 0; i < kFrames; ++i)
        Frame(ref, picture, W, H);

    // The first thread goes on from where its own generator was.
    for (int i = 0; i < kFrames; ++i)
        Send(m, r, ModuleMessage_DrawFrame);
    SeedRandom(seededState);
    for (int i = 0; i < kFrames; ++i)
        Frame(ref, picture, W, H);

    EXPECT_EQ(0, PixelsThatDiffer(canvas, picture, nullptr));
    Send(m, r, ModuleMessage_End);
}

// A host that has run out of TLS indexes, through other libraries or its own, still gets
// its skyline.
TEST(TowerlightModule, DrawsWhenTheProcessHasNoTlsIndexLeft)
{
    std::vector<DWORD> taken;
    for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken.push_back(index);
    {
        LoadedModule m;
        EXPECT_NE(nullptr, m.entry);
        DibCanvas canvas(160, 120);
        if (m.entry && canvas.Ok()) {
            HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 160, 120, 27, 34, 1);
            SkylineState ref;
            MeteorTracingSurface picture(160, 120);
            EXPECT_EQ(0,
                      DrawBesideReference(m, canvas, r, Settings{27, 34, 1}, 200, &ref, picture));
            Send(m, r, ModuleMessage_End);
        }
    }
    for (DWORD index : taken)
        TlsFree(index);
    EXPECT_FALSE(taken.empty());
}
