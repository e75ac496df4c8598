/*
 * Checks three pieces of the saver host without starting a process or loading a module: the
 * extraction of plain text from RTF, the parsing of the command line, and the writing and parsing
 * of control descriptors. Two helpers wrap the C-style calls, supplying buffers and turning
 * results into strings and booleans. The tests lean on limits: buffers one byte short, numbers out
 * of range, unclosed groups and fields without a terminator.
 */
#include "controldesc.h"
#include "options.h"
#include "rtftext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// outSize counts the terminator, so 4 leaves room for three characters. The returned length must
// agree with the terminated string, which also shows that the terminator is where the count says.
std::string Text(const char* rtf, size_t outSize = 256)
{
    std::vector<char> out(outSize, 'X');
    size_t n = RtfText_Extract(rtf, strlen(rtf), out.data(), out.size());
    EXPECT_EQ(n, strlen(out.data()));
    return out.data();
}

// The arguments are taken by value because the program name is put in front of them, as in a real
// argv. The message is handed back on success too, and starts out empty.
bool Parse(std::vector<const char*> args, SaverOptions* o, std::string* error = nullptr)
{
    args.insert(args.begin(), "saverhost");
    char message[256] = "";
    int ok =
        SaverOptions_Parse(static_cast<int>(args.size()), args.data(), o, message, sizeof message);
    if (error)
        *error = message;
    return ok != 0;
}

}  // namespace

TEST(RtfText, KeepsTheVisibleTextOnly)
{
    // A space that ends a control word is swallowed, as after \tab, but one after a hex escape is
    // text: \'72 followed by " c" keeps its space. Font and colour tables and groups marked \*
    // vanish whole, raw line breaks are dropped, and text after the outermost closing brace is
    // ignored. Broken input still yields what can be read: \'zz leaves zz, and a lone backslash at
    // the end disappears.
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\b Title\\b0\\par Body\\par}",
         "Title\nBody\n"},
        {"{\\rtf1 a\\'e4b\\'83\\'72 c}",
         "a\xE4"
         "b\x83\x72 c"},
        {"{\\rtf1 x{\\*\\generator Tool;}y{\\colortbl;\\red0;}z}", "xyz"},
        {"{\\rtf1 \\{braces\\}\\\\ and\\tab tab\\~ok\\line}", "{braces}\\ and\ttab ok\n"},
        {"{\\rtf1 line\r\nbreaks\nvanish}", "linebreaksvanish"},
        {"{\\rtf1 \\fs-24 negative\\par}", "negative\n"},
        {"{\\rtf1 bad\\'zz hex}", "badzz hex"},
        {"{\\rtf1 open group", "open group"},
        {"{\\rtf1 early} after", "early"},
        {"trailing\\", "trailing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Text(c.rtf)) << c.rtf;
}

TEST(RtfText, CutsToTheBufferAndSurvivesDeepNesting)
{
    EXPECT_EQ("abc", Text("{\\rtf1 abcdef}", 4));
    // Text inside a thousand open groups is given up, yet the result is still a properly
    // terminated empty string.
    std::string deep(1000, '{');
    deep += "deep";
    EXPECT_EQ("", Text(deep.c_str()));
    // A buffer of one byte has room for the terminator alone, so the length is 0.
    char one[1] = {'X'};
    EXPECT_EQ(0u, RtfText_Extract("{x}", 3, one, 1));
    EXPECT_EQ('\0', one[0]);
}

TEST(SaverOptions, ReadsEveryMode)
{
    SaverOptions o;
    ASSERT_TRUE(Parse({"T:\\m.dm", "--list"}, &o));
    EXPECT_STREQ("T:\\m.dm", o.modulePath);
    EXPECT_EQ(SaverMode_List, o.mode);
    // No size was given, so these are the defaults.
    EXPECT_EQ(640, o.width);
    EXPECT_EQ(480, o.height);

    ASSERT_TRUE(Parse({"m.dm", "--render", "out.png", "--frames", "25", "--size", "320x200",
                       "--value", "1=-5", "--value", "3=0"},
                      &o));
    EXPECT_EQ(SaverMode_Render, o.mode);
    EXPECT_STREQ("out.png", o.outputPath);
    EXPECT_EQ(25, o.frames);
    EXPECT_EQ(320, o.width);
    EXPECT_EQ(200, o.height);
    // Control numbers start at 1 and the arrays at 0, so "1=-5" lands in slot 0. The separate flag
    // is what tells control 3, set to 0, from control 2, which was not given.
    EXPECT_TRUE(o.valueGiven[0]);
    EXPECT_EQ(-5, o.values[0]);
    EXPECT_FALSE(o.valueGiven[1]);
    EXPECT_TRUE(o.valueGiven[2]);
    EXPECT_EQ(0, o.values[2]);

    // The mode may stand after the options that belong to it.
    ASSERT_TRUE(Parse({"m.dm", "--fps", "60", "--play", "--seconds", "3"}, &o));
    EXPECT_EQ(SaverMode_Play, o.mode);
    EXPECT_EQ(60, o.fps);
    EXPECT_EQ(3, o.seconds);
}

TEST(SaverOptions, RefusesWhatItCannotUse)
{
    // Each row breaks one rule, such as a missing or second mode, an option without its value,
    // trailing characters after a number, or a number outside its range. Control numbers 0 and 70
    // are both refused.
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"m.dm"},
        {"m.dm", "--size", "640x480"},  // no mode
        {"m.dm", "--list", "--play"},   // two modes
        {"m.dm", "--render"},           // no output
        {"m.dm", "--play", "--size", "640"},
        {"m.dm", "--play", "--size", "0x480"},
        {"m.dm", "--play", "--size", "640x480x"},
        {"m.dm", "--play", "--size", "9000x480"},
        {"m.dm", "--play", "--fps", "0"},
        {"m.dm", "--play", "--fps", "12abc"},
        {"m.dm", "--play", "--seconds", "-1"},
        {"m.dm", "--play", "--value", "0=5"},
        {"m.dm", "--play", "--value", "70=5"},
        {"m.dm", "--play", "--value", "1=99999999999"},
        {"m.dm", "--play", "--value", "1"},
        {"m.dm", "--play", "--frames"},
        {"m.dm", "--play", "--colour", "red"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SaverOptions o;
        std::string error;
        EXPECT_FALSE(Parse(cases[i], &o, &error)) << "case " << i;
        // A refusal must also come with a message for the user.
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
    // The rest of this command line is valid, so the 300-character path is the reason for the
    // refusal.
    std::string longPath(300, 'a');
    SaverOptions o;
    EXPECT_FALSE(Parse({longPath.c_str(), "--list"}, &o));
}

TEST(ControlDescriptors, WriteAndParseTheFixedLayout)
{
    ControlDesc slider = {ControlKind_Slider, "Bldg Height:", 34, "%", 5, 95, 2};
    uint8_t bytes[64];
    // The buffer starts with a non-zero fill so that the zeros checked below must have been
    // written, and so that byte 56 can show that nothing went past the descriptor.
    memset(bytes, 0xEE, sizeof bytes);
    ASSERT_EQ(56u, ControlDesc_Write(slider, bytes, sizeof bytes));
    const uint8_t head[] = {2, 0, 'B', 'l', 'd', 'g', ' ', 'H', 'e', 'i', 'g', 'h', 't', ':', 0};
    EXPECT_EQ(0, memcmp(head, bytes, sizeof head));
    // From byte 24: the default in four bytes, four reserved zeros, then the units text at byte
    // 32.
    const uint8_t tail[] = {34, 0, 0, 0, 0, 0, 0, 0, '%', 0};
    EXPECT_EQ(0, memcmp(tail, bytes + 24, sizeof tail));
    // From byte 48: minimum 5, maximum 95, a reserved zero and option 2, each in two bytes.
    const uint8_t range[] = {5, 0, 95, 0, 0, 0, 2, 0};
    EXPECT_EQ(0, memcmp(range, bytes + 48, sizeof range));
    EXPECT_EQ(0xEE, bytes[56]);

    ControlDesc back;
    ASSERT_EQ(1, ControlDesc_Parse(bytes, 56, &back));
    EXPECT_STREQ("Bldg Height:", back.label);
    EXPECT_EQ(95, back.maximum);

    // A label of 21 characters fills the field with its terminator; 22 do not fit.
    ControlDesc box = {ControlKind_CheckBox, "123456789012345678901", -7, "", 0, 0, 0};
    ASSERT_EQ(32u, ControlDesc_Write(box, bytes, sizeof bytes));
    EXPECT_EQ(0, bytes[23]);
    ASSERT_EQ(1, ControlDesc_Parse(bytes, 32, &back));
    EXPECT_STREQ("123456789012345678901", back.label);
    EXPECT_EQ(-7, back.defaultValue);
    // Byte 23 is the last of the label field. Without a zero there the label would run on into the
    // default value, so the parser must refuse.
    bytes[23] = 'x';
    EXPECT_EQ(0, ControlDesc_Parse(bytes, 32, &back));

    // One byte less than a slider needs: the writer answers 0 instead of a size.
    EXPECT_EQ(0u, ControlDesc_Write(slider, bytes, 55));
    ControlDesc unknown = {7, "", 0, "", 0, 0, 0};
    EXPECT_EQ(0u, ControlDesc_Write(unknown, bytes, sizeof bytes));
}

TEST(ControlDescriptors, RefuseShortOrUnknownResources)
{
    // The remaining bytes are zero, so this is a slider with empty texts and a range of 0 to 0,
    // and the length alone decides the first two results.
    uint8_t bytes[56] = {2, 0};
    ControlDesc d;
    EXPECT_EQ(0, ControlDesc_Parse(bytes, 55, &d));  // a slider needs 56
    EXPECT_EQ(1, ControlDesc_Parse(bytes, 56, &d));
    bytes[0] = 5;
    EXPECT_EQ(0, ControlDesc_Parse(bytes, 31, &d));
    EXPECT_EQ(1, ControlDesc_Parse(bytes, 32, &d));
    bytes[0] = 3;
    EXPECT_EQ(0, ControlDesc_Parse(bytes, 56, &d));
    EXPECT_EQ(0, ControlDesc_Parse(bytes, 1, &d));
    EXPECT_EQ(0, ControlDesc_Parse(nullptr, 56, &d));
    const uint8_t end[32] = {};
    // The end marker parses successfully, so a reader of the list has to look at the kind and not
    // just at the result.
    ASSERT_EQ(1, ControlDesc_Parse(end, 32, &d));
    EXPECT_EQ(ControlKind_End, d.kind);
}
