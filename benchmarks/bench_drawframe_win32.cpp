// The cost of one DrawFrame through the delivered module, on a 32-bit DIB section, as a
// host calls it.  The pixel writes per frame come from the same animation on a counting
// surface.
#include "bench_counting_surface.h"
#include "bench_harness_win32.h"
#include "dibcanvas_win32.h"
#include "displaymodule_win32.h"
#include "hostsession_win32.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 20000;

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "Towerlight.dm";
    DisplayModule module;
    char error[512];
    if (!DisplayModule_Load(path, &module, error, sizeof error)) {
        fprintf(stderr, "bench_drawframe: %s\n", error);
        return 1;
    }
    DibCanvas canvas(kWidth, kHeight);
    const int32_t values[3] = {27, 34, 1};
    HostSession session;
    HostSession_Begin(&session, module.entry, canvas.Dc(), kWidth, kHeight, values, 3);
    double start = BenchNow();
    for (int i = 0; i < kFrames; ++i)
        HostSession_Send(&session, ModuleMessage_DrawFrame);
    GdiFlush();
    double seconds = BenchNow() - start;
    HostSession_Send(&session, ModuleMessage_End);
    DisplayModule_Free(&module);

    SkylineState state;
    CountingSurface counting;
    PrepareDefaultSkyline(&state, counting, kWidth, kHeight);
    for (int i = 0; i < kFrames; ++i)
        Frame(state, counting, kWidth, kHeight);
    double writesPerFrame = static_cast<double>(counting.pixelWrites) / kFrames;
    printf("DrawFrame through the module on a DIB section: %.1f us per frame, "
           "%.1f pixel writes per frame, %.0f ns per pixel write (%d frames of %dx%d)\n",
           seconds * 1e6 / kFrames, writesPerFrame, seconds * 1e9 / (writesPerFrame * kFrames),
           kFrames, kWidth, kHeight);
    return 0;
}
