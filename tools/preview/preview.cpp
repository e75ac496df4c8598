// Renders the skyline without Windows: the animation drawn in memory, the last frame
// written as a PNG and the run as an animated GIF.
//   skyline-preview OUT.png OUT.gif [--frames N] [--size WxH] [--buildings N]
//                   [--height PERCENT] [--flasher 0|1] [--seed N] [--fps N] [--gif-every N]
#include "artwork.h"
#include "memsurface.h"
#include "skyline.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The settings of one run, with the defaults for options not given. The two paths have no default,
// so they may be read only after ParseOptions has succeeded. The numbers are long because
// ParseLong fills them directly; the ranges it is given keep the values that main narrows within
// int.
struct PreviewOptions {
    const char* pngPath;
    const char* gifPath;
    long frames = 3000;
    long width = 640;
    long height = 480;
    long buildings = 27;
    long heightPercent = 34;
    long flasher = 1;
    long seed = 1;
    long fps = 30;
    long gifEvery = 10;  // animation frames per GIF frame
};

// Reads a whole decimal number from low to high and writes *out only on success, so a rejected
// text leaves the default alone. A null text, which ParseOptions passes when the last option has
// no value, is a plain failure.
bool ParseLong(const char* text, long low, long high, long* out)
{
    if (!text)
        return false;
    // strtol sets errno on overflow but does not clear it, so an ERANGE left from earlier would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // end == text catches a text without digits and *end catches anything after the number:
    // "30fps" stops at the 'f' and fails.
    if (end == text || *end || errno == ERANGE || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// Splits at the first 'x' and lets ParseLong judge both halves: "640x480" gives 640 and 480, while
// "640x" fails on its empty second half. The width may already be stored when the height fails,
// but ParseOptions then gives up and main uses neither.
bool ParseSize(const char* text, long* width, long* height)
{
    if (!text)
        return false;
    const char* x = strchr(text, 'x');
    if (!x || x == text)
        return false;
    std::string w(text, x);
    return ParseLong(w.c_str(), 1, 8192, width) && ParseLong(x + 1, 1, 8192, height);
}

// After the two paths the arguments are taken in pairs of name and value. A repeated option is
// accepted and the last one counts. Too few arguments give no message here, since main prints the
// usage after any failure.
bool ParseOptions(int argc, char** argv, PreviewOptions* o)
{
    if (argc < 3)
        return false;
    o->pngPath = argv[1];
    o->gifPath = argv[2];
    for (int i = 3; i < argc; i += 2) {
        const char* name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Stays false for a name that matches no branch, so an unknown option and a bad value end
        // in the same message.
        bool ok = false;
        if (!strcmp(name, "--frames"))
            ok = ParseLong(value, 1, 10000000, &o->frames);
        else if (!strcmp(name, "--size"))
            ok = ParseSize(value, &o->width, &o->height);
        else if (!strcmp(name, "--buildings"))
            ok = ParseLong(value, 0, Skyline_MaxBuildings, &o->buildings);
        else if (!strcmp(name, "--height"))
            ok = ParseLong(value, 5, 95, &o->heightPercent);
        else if (!strcmp(name, "--flasher"))
            ok = ParseLong(value, 0, 1, &o->flasher);
        else if (!strcmp(name, "--seed"))
            ok = ParseLong(value, 0, 0xFFFFFFFFL, &o->seed);
        else if (!strcmp(name, "--fps"))
            ok = ParseLong(value, 1, 1000, &o->fps);
        else if (!strcmp(name, "--gif-every"))
            ok = ParseLong(value, 1, 1000000, &o->gifEvery);
        if (!ok) {
            fprintf(stderr, "skyline-preview: bad argument %s %s\n", name, value ? value : "");
            return false;
        }
    }
    return true;
}

// Colours are packed with red in the low byte, then green, then blue: 0x000080 is a red of 128,
// not a blue.
int Red(uint32_t c)
{
    return c & 0xFF;
}
int Green(uint32_t c)
{
    return (c >> 8) & 0xFF;
}
int Blue(uint32_t c)
{
    return (c >> 16) & 0xFF;
}

bool WritePng(const char* path, const MemorySurface& surface)
{
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // Made before setjmp, so a jump back from libpng finds it whole and it is destroyed normally
    // on return.
    std::vector<png_byte> row(static_cast<size_t>(surface.Width()) * 3);
    // libpng reports an error by jumping back to this setjmp with a non-zero value; the block is
    // then skipped and control reaches the clean-up with ok still false.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, surface.Width(), surface.Height(), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface.Height(); ++y) {
            for (int x = 0; x < surface.Width(); ++x) {
                uint32_t c = surface.Pixel(x, y);
                row[3 * x] = static_cast<png_byte>(Red(c));
                row[3 * x + 1] = static_cast<png_byte>(Green(c));
                row[3 * x + 2] = static_cast<png_byte>(Blue(c));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed in any case. It also flushes, so a full disk
    // can still turn the result to false here.
    return fclose(file) == 0 && ok;
}

// A fixed palette for every GIF frame: the colour cube for the stars, the sprite's sixteen
// colours, a ramp of window shades, the flasher's red, and one index for "unchanged".
class GifPalette {
public:
    static constexpr int kTransparent = 255;

    // Fills the indices in a fixed order: the cube at 0 to 215, the sprite's colours at 216 to
    // 231, the window shades at 232 to 253, the red at 254 and the transparent entry at 255. The
    // table is full, so a new colour needs one of these groups to shrink. The lookup comes last
    // because Nearest searches the finished colours.
    GifPalette()
    {
        int n = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    Set(n++, r * 51, g * 51, b * 51);
        for (uint32_t c : Artwork_Palette)
            Set(n++, Red(c), Green(c), Blue(c));
        for (int i = 0; i < 22; ++i) {
            // Equal red and green from 65 to 255: i = 1 gives 65 + 190 / 21 = 74, and i = 21 gives
            // 65 + 190 = 255.
            int shade = 65 + i * 190 / 21;
            Set(n++, shade, shade, 0);
        }
        Set(n++, 128, 0, 0);
        Set(n, 0, 0, 0);  // the transparent index
        // Nearest entry for every colour at five bits a component.
        lookup_.resize(32 * 32 * 32);
        for (int key = 0; key < 32 * 32 * 32; ++key)
            lookup_[key] = Nearest(((key >> 10) & 31) * 255 / 31, ((key >> 5) & 31) * 255 / 31,
                                   (key & 31) * 255 / 31);
    }

    const GifColorType* Colours() const { return colours_; }
    // Drops the low three bits of each component to form the key the constructor used. A red of
    // 128 is level 16, which was matched as 16 * 255 / 31 = 131; the flasher's 128 is nearer to
    // that than the cube's 102 and 153.
    GifByteType Index(uint32_t c) const
    {
        return lookup_[((Red(c) >> 3) << 10) | ((Green(c) >> 3) << 5) | (Blue(c) >> 3)];
    }

private:
    void Set(int i, int r, int g, int b)
    {
        colours_[i].Red = static_cast<GifByteType>(r);
        colours_[i].Green = static_cast<GifByteType>(g);
        colours_[i].Blue = static_cast<GifByteType>(b);
    }
    // Takes the smallest squared distance in RGB; on a tie the lower index wins. The search stops
    // before kTransparent, so a painted pixel cannot turn into a hole that shows the frame before.
    GifByteType Nearest(int r, int g, int b) const
    {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < kTransparent; ++i) {
            long dr = r - colours_[i].Red, dg = g - colours_[i].Green, db = b - colours_[i].Blue;
            long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return static_cast<GifByteType>(best);
    }

    GifColorType colours_[256] = {};
    std::vector<GifByteType> lookup_;
};

// An animated GIF that loops; each frame paints only the pixels that changed, the rest
// stays transparent over the frame before.
class GifWriter {
public:
    // A failure at any step leaves ok_ false, which AddFrame and Close then report, so the caller
    // need not test the object after making it.
    GifWriter(const char* path, int width, int height, int delayCs)
        : width_(width), height_(height), delayCs_(delayCs),
          previous_(static_cast<size_t>(width) * height), row_(width)
    {
        // Opened here rather than by giflib, which would make the file private to its
        // owner; giflib closes it.
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0)
            return;
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        if (!gif_) {
            close(fd);
            return;
        }
        map_ = GifMakeMapObject(256, palette_.Colours());
        // The version is part of the header that EGifPutScreenDesc writes, so it is chosen first.
        // The loop and transparency extensions belong to GIF89a.
        EGifSetGifVersion(gif_, true);
        ok_ = map_ && EGifPutScreenDesc(gif_, width, height, 8, 0, map_) == GIF_OK &&
            PutLoopForever();
    }
    ~GifWriter() { Close(); }

    // Appends the surface as one full-size image and keeps its colours in previous_ for the next
    // call. Once a write has failed, later calls return false without writing.
    bool AddFrame(const MemorySurface& surface)
    {
        if (!ok_)
            return false;
        GraphicsControlBlock control = {};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delayCs_;
        // The first frame has nothing beneath it, so it is painted whole and has no transparent
        // index.
        control.TransparentColor = first_ ? NO_TRANSPARENT_COLOR : GifPalette::kTransparent;
        GifByteType extension[4];
        size_t size = EGifGCBToExtension(&control, extension);
        // A control extension applies to the image that follows it, so it goes before the image
        // descriptor.
        ok_ = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), extension) ==
                GIF_OK &&
            EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr) == GIF_OK;
        for (int y = 0; ok_ && y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                uint32_t c = surface.Pixel(x, y);
                uint32_t& before = previous_[static_cast<size_t>(y) * width_ + x];
                // Full colours are compared, not palette indices. The test of first_ keeps the
                // zeros that previous_ starts with from passing for a black frame already shown.
                row_[x] = !first_ && c == before ? GifPalette::kTransparent : palette_.Index(c);
                before = c;
            }
            ok_ = EGifPutLine(gif_, row_.data(), width_) == GIF_OK;
        }
        first_ = false;
        return ok_;
    }

    // May be called again: the pointers are cleared, so the destructor's call after main's does
    // nothing more. ok_ is tested after EGifCloseFile so that the file is closed even when a frame
    // has failed.
    bool Close()
    {
        if (gif_) {
            int error = 0;
            ok_ = EGifCloseFile(gif_, &error) == GIF_OK && ok_;
            gif_ = nullptr;
        }
        if (map_) {
            GifFreeMapObject(map_);
            map_ = nullptr;
        }
        return ok_;
    }

private:
    bool PutLoopForever()
    {
        static const GifByteType kApplication[] = "NETSCAPE2.0";
        // Sub-block 1 with a 16-bit repeat count, low byte first; a count of zero means repeat
        // without end.
        static const GifByteType kLoop[] = {1, 0, 0};
        return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
            EGifPutExtensionBlock(gif_, 11, kApplication) == GIF_OK &&
            EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK &&
            EGifPutExtensionTrailer(gif_) == GIF_OK;
    }

    int width_, height_, delayCs_;
    GifPalette palette_;
    GifFileType* gif_ = nullptr;
    ColorMapObject* map_ = nullptr;
    std::vector<uint32_t> previous_;
    std::vector<GifByteType> row_;
    bool first_ = true;
    bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    PreviewOptions o;
    if (!ParseOptions(argc, argv, &o)) {
        fprintf(stderr,
                "usage: skyline-preview OUT.png OUT.gif [--frames N] [--size WxH] "
                "[--buildings N] [--height PERCENT] [--flasher 0|1] [--seed N] [--fps N] "
                "[--gif-every N]\n");
        return 2;
    }
    const int W = static_cast<int>(o.width), H = static_cast<int>(o.height);
    SkylineState state;
    memset(&state, 0, sizeof state);
    state.count = static_cast<int>(o.buildings);
    state.heightPercent = static_cast<int>(o.heightPercent);
    // With no buildings the flasher is off, whatever --flasher says.
    state.flasherEnabled = o.buildings ? static_cast<int>(o.flasher) : 0;
    state.spriteLoaded = 1;
    state.spriteWidth = Artwork_SpriteWidth;
    state.spriteFrameHeight = Artwork_SpriteHeight / 2;

    MemorySurface surface(W, H);
    // GIF delays count hundredths of a second: 10 frames at 30 a second give 1000 / 30 = 33. A
    // quotient of zero, as for every frame at 1000 a second, is raised to 1 below.
    int delayCs = static_cast<int>(o.gifEvery * 100 / o.fps);
    GifWriter gif(o.gifPath, W, H, delayCs > 0 ? delayCs : 1);
    SeedRandom(static_cast<uint32_t>(o.seed));
    Layout(state, surface, W, H);
    bool ok = true;
    for (long frame = 1; frame <= o.frames && ok; ++frame) {
        // The time in milliseconds is worked out from the frame number, not added up, so rounding
        // does not build up: at 30 a second frame 1 is at 33 and frame 30 at exactly 1000.
        surface.tick = static_cast<uint32_t>(frame * 1000 / o.fps);
        Frame(state, surface, W, H);
        if (frame % o.gifEvery == 0)
            ok = gif.AddFrame(surface);
    }
    ok = gif.Close() && ok;
    if (!ok) {
        fprintf(stderr, "skyline-preview: cannot write %s\n", o.gifPath);
        return 1;
    }
    // The surface still holds the last frame drawn, even when that frame was not one of those put
    // in the GIF.
    if (!WritePng(o.pngPath, surface)) {
        fprintf(stderr, "skyline-preview: cannot write %s\n", o.pngPath);
        return 1;
    }
    printf("skyline-preview: %ld frames of %dx%d: %s, %s\n", o.frames, W, H, o.pngPath, o.gifPath);
    return 0;
}
