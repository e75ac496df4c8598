// The cost of one animation step natively: against a counting surface (the animation
// alone) and against the in-memory picture the preview draws into.
#include "bench_counting_surface.h"
#include "memsurface.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 200000;

// Runs on from whatever state it is given, so a caller that wants comparable runs must lay out the
// skyline anew before each. The clock is steady, so a change of the system time cannot bend the
// figure.
template<typename Surface>
double SecondsFor(Surface& surface, SkylineState& state, int frames)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        Frame(state, surface, kWidth, kHeight);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main()
{
    SkylineState state;
    CountingSurface counting;
    PrepareDefaultSkyline(&state, counting, kWidth, kHeight);
    double seconds = SecondsFor(counting, state, kFrames);
    double writesPerFrame = static_cast<double>(counting.pixelWrites) / kFrames;
    // The time per write is the whole time over the writes, so work that sets no pixel is spread
    // over them too: 500 ns a frame at 10 writes gives 50 ns.
    printf("Frame, counting surface: %.0f ns per frame, %.1f pixel writes per frame, "
           "%.1f ns per pixel write (%d frames of %dx%d, 27 buildings)\n",
           seconds * 1e9 / kFrames, writesPerFrame, seconds * 1e9 / counting.pixelWrites, kFrames,
           kWidth, kHeight);

    MemorySurface picture(kWidth, kHeight);
    // Resets the state and the seed that the first run has used up, so both runs set out from the
    // same settings.
    PrepareDefaultSkyline(&state, picture, kWidth, kHeight);
    seconds = SecondsFor(picture, state, kFrames);
    // Divides by the write count of the counting run.
    printf("Frame, memory picture:   %.0f ns per frame, %.1f ns per pixel write\n",
           seconds * 1e9 / kFrames, seconds * 1e9 / (writesPerFrame * kFrames));
    return 0;
}
