/*
 * Runs a table of screen saver command lines through SaverArgs_Parse and checks the run mode and
 * window number each should give. The accepted rows share one form: a slash or dash, one letter in
 * either case and, for some letters, a decimal number after blanks or a colon. Empty, blank and
 * null lines count as a request for the settings.
 */
#include "saverargs.h"

#include <gtest/gtest.h>

TEST(SaverArgs, ReadsEveryFormWindowsPasses)
{
    const struct {
        const char* commandLine;
        SaverRun run;
        // Expected number from the text, so "/C:4242" gives 4242, and 0 where an accepted line
        // carries none.
        uintptr_t window;
    } cases[] = {
        {"", SaverRun_Settings, 0},
        {"   ", SaverRun_Settings, 0},
        {nullptr, SaverRun_Settings, 0},
        {"/s", SaverRun_Screen, 0},
        {"/S", SaverRun_Screen, 0},
        {"-s", SaverRun_Screen, 0},
        {"  /s  ", SaverRun_Screen, 0},
        {"/p 1234", SaverRun_Preview, 1234},
        {"/p:1234", SaverRun_Preview, 1234},
        {"-P 1234", SaverRun_Preview, 1234},
        {"/p\t  66", SaverRun_Preview, 66},
        {"/l 77", SaverRun_Preview, 77},
        {"/c", SaverRun_Settings, 0},
        {"/C:4242", SaverRun_Settings, 4242},
        {"-c 99", SaverRun_Settings, 99},
        {"/a 5", SaverRun_Password, 5},
        {"/A:5", SaverRun_Password, 5},
        // Nothing that could be misread is acted on.
        {"/p", SaverRun_Invalid, 0},
        {"/p:", SaverRun_Invalid, 0},
        {"/p 0", SaverRun_Invalid, 0},
        {"/p abc", SaverRun_Invalid, 0},
        {"/p 12x", SaverRun_Invalid, 0},
        {"/p 12 13", SaverRun_Invalid, 0},
        {"/p -12", SaverRun_Invalid, 0},
        {"/p 99999999999999999999999", SaverRun_Invalid, 0},
        {"/a", SaverRun_Invalid, 0},
        {"/s 12", SaverRun_Invalid, 0},
        {"/save", SaverRun_Invalid, 0},
        {"/x", SaverRun_Invalid, 0},
        {"s", SaverRun_Invalid, 0},
        {"/", SaverRun_Invalid, 0},
        {"/c junk", SaverRun_Invalid, 0},
    };
    for (const auto& c : cases) {
        SaverArgs args = SaverArgs_Parse(c.commandLine);
        const char* shown = c.commandLine ? c.commandLine : "(null)";
        EXPECT_EQ(c.run, args.run) << "'" << shown << "'";
        // The window is not compared for rejected lines, so the 0 in those rows promises nothing.
        if (c.run != SaverRun_Invalid) {
            EXPECT_EQ(c.window, args.window) << "'" << shown << "'";
        }
    }
}
