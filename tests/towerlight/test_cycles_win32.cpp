// A saver host or the display applet loads the module for every preview, so one process
// sees thousands of loads: each must give back all it took.
#include "module_fixture_win32.h"
#include "module_resources_win32.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(TowerlightCycles, ThousandsOfLoadsGiveBackWhatEachTook)
{
    const int kCycles = 2000;
    DibCanvas canvas(64, 48);
    ASSERT_TRUE(canvas.Ok());
    // The first cycle sets the baseline, so what a first load sets up once for the whole process
    // does not count as a loss. Later cycles must match it exactly.
    ProcessResources afterFirst = {};
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        {
            LoadedModule m;
            ASSERT_NE(nullptr, m.entry) << "cycle " << cycle << ": " << GetLastError();
            // Declared after the module, so it is destroyed first, while the library is still
            // loaded.
            LibraryLedger::Watch watch(m.library);
            ASSERT_EQ(4, watch.Watched()) << "the sprite's bitmap and context are watched";
            HostRecord r = MakeRecord(canvas.Dc(), 0, 0, 64, 48, 27, 34, 1);
            Send(m, r, ModuleMessage_Initialize);
            Send(m, r, ModuleMessage_Start);
            for (int frame = 0; frame < 3; ++frame)
                Send(m, r, ModuleMessage_DrawFrame);
            Send(m, r, ModuleMessage_End);
        }
        // The inner scope has ended, so the module has been freed. A null handle proves that it
        // really left the process and that the next cycle loads a fresh copy.
        ASSERT_EQ(nullptr, GetModuleHandleA("Towerlight.dm")) << "cycle " << cycle;
        ProcessResources now = MeasureProcessResources();
        if (cycle == 1) {
            afterFirst = now;
            printf("after the first cycle: %s\n", Describe(now).c_str());
            EXPECT_EQ(0u, now.heldByLibraries) << "End releases the sprite";
            continue;
        }
        // A change fails at the first cycle that shows it. The last cycle comes in here even
        // without a change, so that its figures are printed.
        if (now != afterFirst || cycle == kCycles) {
            printf("%s: %s\n", cycle == kCycles ? "after the last cycle" : "first change",
                   Describe(now).c_str());
            ASSERT_EQ(afterFirst, now) << "cycle " << cycle;
        }
    }
}
