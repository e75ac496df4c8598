// The native preview run as a person runs it; its PNG and GIF read back with the same
// libraries.
#include "artwork.h"
#include "memsurface.h"
#include "skyline.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These repeat the size, frame count and GIF interval on the command line in
// WritesTheAnimationAsPngAndGif; change them together.
const int W = 160, H = 120, kFrames = 120, kGifEvery = 10;

std::string Scratch(const char* name)
{
    return std::string(::testing::TempDir()) + "skyline-" + name;
}

// Answers the program's exit status, or -1 if it did not exit normally, which no real status from
// 0 to 255 can equal.
int RunPreview(const std::string& arguments)
{
    std::string command = std::string(SKYLINE_PREVIEW) + " " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0x00BBGGRR pixels of an RGB PNG.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Asking for RGB makes libpng convert whatever the file holds to three bytes a pixel. It must
    // be set before PNG_IMAGE_SIZE, which works out the buffer from the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->resize(static_cast<size_t>(*width) * *height);
    for (size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] = SkylineColour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
}

// The last picture of the animated GIF: each frame drawn over the one before, its
// transparent pixels leaving that one showing.
bool LastGifPicture(const std::string& path, std::vector<uint32_t>* pixels, int* frames,
                    bool* loops)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return false;
    // A GIF of another size is refused here, and the loop over the frames is then skipped. The
    // file is still closed below.
    bool ok = DGifSlurp(gif) == GIF_OK && gif->SWidth == W && gif->SHeight == H;
    // Starts black and is not cleared between frames, so a transparent pixel keeps the colour an
    // earlier frame gave it.
    pixels->assign(static_cast<size_t>(W) * H, 0);
    *frames = gif->ImageCount;
    *loops = false;
    for (int f = 0; ok && f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control;
        // For a frame without a control block giflib sets TransparentColor to -1, which no raster
        // index equals, so all its pixels are drawn.
        DGifSavedExtensionToGCB(gif, f, &control);
        // A frame's own colour map takes precedence over the one shared by the file.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int i = 0; i < W * H; ++i) {
            int index = image.RasterBits[i];
            if (index == control.TransparentColor)
                continue;
            const GifColorType& c = map->Colors[index];
            (*pixels)[i] = SkylineColour(c.Red, c.Green, c.Blue);
        }
        // The request to loop is an application extension, which giflib stores with the frame that
        // follows it. Its name is 11 bytes with no terminator, hence the length check and memcmp.
        for (int e = 0; e < image.ExtensionBlockCount; ++e)
            *loops = *loops ||
                (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                 image.ExtensionBlocks[e].ByteCount == 11 &&
                 memcmp(image.ExtensionBlocks[e].Bytes, "NETSCAPE2.0", 11) == 0);
    }
    DGifCloseFile(gif, &error);
    return ok;
}

// The largest difference in any one channel, not the sum: 0x00102030 and 0x00142530 differ by 4, 5
// and 0, so the answer is 5.
int Distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

}  // namespace

TEST(SkylinePreview, WritesTheAnimationAsPngAndGif)
{
    std::string png = Scratch("preview.png"), gif = Scratch("preview.gif");
    ASSERT_EQ(0,
              RunPreview(png + " " + gif +
                         " --frames 120 --size 160x120 --seed 5 "
                         "--buildings 12 --height 60 --gif-every 10"));

    // The same run in memory: the PNG is its last frame, exactly.
    SkylineState state;
    // The settings must mirror the command line above. The flasher is not named there, so this
    // also expects the preview to have it on by default.
    memset(&state, 0, sizeof state);
    state.count = 12;
    state.heightPercent = 60;
    state.flasherEnabled = 1;
    state.spriteLoaded = 1;
    state.spriteWidth = Artwork_SpriteWidth;
    // One frame is half the height of the sprite artwork.
    state.spriteFrameHeight = Artwork_SpriteHeight / 2;
    MemorySurface expected(W, H);
    // Layout and Frame draw from the same generator, so the seed comes first and the calls must
    // follow in the preview's order; one extra draw would change everything after it.
    SeedRandom(5);
    Layout(state, expected, W, H);
    for (int frame = 1; frame <= kFrames; ++frame) {
        // Thirty frames a second, counted from frame 1: 33, 66, 100 and so on up to 4000.
        // Multiplying before dividing keeps the rounding from adding up; steps of 33 would end at
        // 3960.
        expected.tick = static_cast<uint32_t>(frame * 1000 / 30);
        Frame(state, expected, W, H);
    }
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(png, &pixels, &width, &height));
    ASSERT_EQ(W, width);
    ASSERT_EQ(H, height);
    EXPECT_EQ(expected.Pixels(), pixels);

    // The GIF ends on the same picture, within what its palette can show.
    std::vector<uint32_t> last;
    int frames = 0;
    bool loops = false;
    ASSERT_TRUE(LastGifPicture(gif, &last, &frames, &loops));
    EXPECT_EQ(kFrames / kGifEvery, frames);
    EXPECT_TRUE(loops);
    int far = 0;
    // A GIF frame has at most 256 colours, so each channel may be off by up to 32; a pixel further
    // away than that is counted.
    for (int i = 0; i < W * H; ++i)
        far += Distance(expected.Pixels()[i], last[i]) > 32;
    EXPECT_EQ(0, far);
    std::remove(png.c_str());
    std::remove(gif.c_str());
}

// Exit status 2 means the arguments were refused, and 1 that good arguments led to a failure, here
// a folder that does not exist. The values 101 and 4 lie just outside the range of 1 to 100
// buildings and 5 to 95 percent that the module clamps to; the preview refuses them instead.
TEST(SkylinePreview, RefusesBadArguments)
{
    std::string png = Scratch("bad.png"), gif = Scratch("bad.gif");
    for (const char* extra : {"--frames 0", "--size 10", "--buildings 101", "--height 4",
                              "--flasher 2", "--colour red", "--fps"})
        EXPECT_EQ(2, RunPreview(png + " " + gif + " " + extra)) << extra;
    EXPECT_EQ(2, RunPreview(png));
    EXPECT_EQ(1, RunPreview("/no/such/folder/a.png /no/such/folder/a.gif --frames 1"));
}
