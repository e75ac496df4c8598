/*
 * Writes small pictures with WicPng_WriteBgra into a scratch folder and checks what lands on disk,
 * what is refused and what the call does to the calling thread's COM state. The tests share one
 * padded 3 by 2 picture from TestPixels and form their output paths with the fixture's File. The
 * writer's answer is read as 1 for success and 0 for refusal, and TestPng_Read decodes a finished
 * file for comparison. The COM test runs the writer on threads it creates, since COM
 * initialisation belongs to a thread.
 */
#include "test_scratch_win32.h"
#include "testpng_win32.h"
#include "wicpng.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

namespace {

class WicPngTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to write
    // without its folder.
    void SetUp() override { ASSERT_TRUE(Exists(folder_.path())) << folder_.path(); }
    std::string File(const char* name) const { return folder_ / name; }
    ScratchFolder folder_;
};

// Three columns, two rows, with four bytes of padding after each row so that a writer
// that ignores the stride shifts the second row.
const int kWidth = 3, kHeight = 2, kStride = kWidth * 4 + 4;
// Alpha differs between pixels (FF, 80, 40 in the first row), so a writer that drops or flattens
// it is noticed. With a stride of 16 the buffer is 32 bytes and the second row starts at byte 16.
std::vector<BYTE> TestPixels()
{
    static const BYTE rows[kHeight][kWidth * 4] = {
        {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0xFF, 0x00, 0x00, 0x40},
        {0x00, 0xFF, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x10, 0xFE, 0xFD, 0xFC, 0xFF},
    };
    // The padding keeps the value 0xCC, which no pixel uses. A writer that took rows as packed
    // would start the second row at byte 12 and bring CC CC CC CC into the picture.
    std::vector<BYTE> buffer(kStride * kHeight, 0xCC);
    for (int y = 0; y < kHeight; ++y)
        memcpy(&buffer[y * kStride], rows[y], sizeof rows[y]);
    return buffer;
}

TEST_F(WicPngTest, RoundTripsPixelsInBothAlphaModes)
{
    const std::vector<BYTE> pixels = TestPixels();
    const struct Case {
        WicPng_AlphaMode mode;
        const char* name;
    } cases[] = {{WicPng_KeepAlpha, "alpha.png"}, {WicPng_Opaque, "opaque.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = File(c.name);
        ASSERT_EQ(1,
                  WicPng_WriteBgra(path.c_str(), pixels.data(), kWidth, kHeight, kStride, c.mode));
        TestPicture image;
        ASSERT_TRUE(TestPng_Read(path, &image));
        ASSERT_EQ(UINT(kWidth), image.width);
        ASSERT_EQ(UINT(kHeight), image.height);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The source is indexed by stride and the decoded picture by width alone: pixel
                // 0,1 is byte 16 here but element 3 of image.pixels.
                const BYTE* want = &pixels[y * kStride + x * 4];
                const BYTE* got = reinterpret_cast<const BYTE*>(&image.pixels[y * kWidth + x]);
                // A straight-alpha PNG keeps colour even under low alpha.
                for (int b = 0; b < 3; ++b)
                    EXPECT_EQ(want[b], got[b]) << "pixel " << x << "," << y << " byte " << b;
                // Opaque mode must replace the alpha and nothing else: the second pixel's 0x80
                // reads back as 0xFF while its colour bytes stay 00 00 FF.
                EXPECT_EQ(c.mode == WicPng_KeepAlpha ? want[3] : 0xFF, got[3])
                    << "alpha of pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(WicPngTest, ReplacesAnExistingFile)
{
    std::string path = File("again.png");
    const std::vector<BYTE> pixels = TestPixels();
    ASSERT_EQ(
        1, WicPng_WriteBgra(path.c_str(), pixels.data(), kWidth, kHeight, kStride, WicPng_Opaque));
    // The second picture is smaller on purpose: if the first file survived, the size read back
    // would still be 3 by 2. A stride of 16 remains valid for a width of 1, which needs only 4
    // bytes.
    ASSERT_EQ(1, WicPng_WriteBgra(path.c_str(), pixels.data(), 1, 1, kStride, WicPng_Opaque));
    TestPicture image;
    ASSERT_TRUE(TestPng_Read(path, &image));
    EXPECT_EQ(1u, image.width);
    EXPECT_EQ(1u, image.height);
}

TEST_F(WicPngTest, RefusesBadArgumentsAndLeavesNoFile)
{
    const std::vector<BYTE> pixels = TestPixels();
    std::string path = File("bad.png");
    std::string missingFolder = File("no such folder\\bad.png");
    // Each case spoils one thing and keeps the rest valid, so a refusal can be put down to it.
    // Case 6 has a stride of 11 where a row needs 12. In case 7 the stride 0x40000 times the
    // height 0x10000 is 0x400000000, which wraps to 0 in 32 bits, and the real buffer has only 32
    // bytes, so the refusal must come before the pixels are read.
    const struct Case {
        const char* path;
        const void* pixels;
        int width, height, stride;
    } cases[] = {
        /* 0 */ {nullptr, pixels.data(), kWidth, kHeight, kStride},
        /* 1 */ {"", pixels.data(), kWidth, kHeight, kStride},
        /* 2 */ {path.c_str(), nullptr, kWidth, kHeight, kStride},
        /* 3 */ {path.c_str(), pixels.data(), 0, kHeight, kStride},
        /* 4 */ {path.c_str(), pixels.data(), kWidth, 0, kStride},
        /* 5 */ {path.c_str(), pixels.data(), kWidth, -1, kStride},
        /* 6 */ {path.c_str(), pixels.data(), kWidth, kHeight, kWidth * 4 - 1},
        /* 7 */ {path.c_str(), pixels.data(), kWidth, 0x10000, 0x10000 * 4},
        /* 8 */ {missingFolder.c_str(), pixels.data(), kWidth, kHeight, kStride},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(0,
                  WicPng_WriteBgra(c.path, c.pixels, c.width, c.height, c.stride, WicPng_KeepAlpha))
            << "case " << i;
        EXPECT_FALSE(Exists(path)) << "case " << i;
    }
    EXPECT_FALSE(Exists(missingFolder));
}

// The writer runs on threads that have COM in either apartment, or none at all, and
// must leave each thread as it found it.
struct ComRun {
    DWORD model;  // 0: the thread has no COM when it calls
    std::string path;
    int written;
    bool leftInitialised;
};

DWORD WINAPI WriteInComModel(void* arg)
{
    ComRun* r = static_cast<ComRun*>(arg);
    if (r->model)
        CoInitializeEx(NULL, r->model);
    const std::vector<BYTE> pixels = TestPixels();
    r->written =
        WicPng_WriteBgra(r->path.c_str(), pixels.data(), kWidth, kHeight, kStride, WicPng_Opaque);
    // Asking again in the thread's own model tells whether COM is still set up here.
    HRESULT hr = CoInitializeEx(NULL, r->model ? r->model : DWORD(COINIT_MULTITHREADED));
    // CoInitializeEx answers S_FALSE when COM is already initialised on this thread in the same
    // model, and S_OK when this call is the one that set it up.
    r->leftInitialised = hr == S_FALSE;
    // S_FALSE counts as success and also needs its own CoUninitialize, so both answers are
    // balanced here. The call after it balances the one made at the top.
    if (SUCCEEDED(hr))
        CoUninitialize();
    if (r->model)
        CoUninitialize();
    return 0;
}

TEST_F(WicPngTest, LeavesTheCallersComStateAsItWas)
{
    ComRun runs[] = {{0, File("none.png"), 0, false},
                     {COINIT_APARTMENTTHREADED, File("sta.png"), 0, false},
                     {COINIT_MULTITHREADED, File("mta.png"), 0, false}};
    for (ComRun& run : runs) {
        SCOPED_TRACE(testing::Message() << "case " << (&run - runs));
        HANDLE thread = CreateThread(NULL, 0, WriteInComModel, &run, 0, NULL);
        ASSERT_TRUE(thread != NULL);
        // The thread fills in the run through the pointer it was given, so its results may be read
        // only once it has ended.
        DWORD waited = WaitForSingleObject(thread, 30000);
        CloseHandle(thread);
        // A thread still writing would race the checks below.
        ASSERT_EQ(WAIT_OBJECT_0, waited) << run.path;
        EXPECT_EQ(1, run.written) << run.path;
        EXPECT_EQ(run.model != 0, run.leftInitialised) << run.path;
        EXPECT_TRUE(Exists(run.path)) << run.path;
    }
}

}  // namespace
