/*
 * Checks DmText's case-insensitive comparisons and its character stepping under a single-byte and
 * a double-byte code page. Tests whose outcome hangs on the code page make a ScopedCodePage first
 * and skip themselves when it is not the active one, so a run without 932 says nothing about
 * double-byte text. The table test without a ScopedCodePage keeps to ASCII strings.
 */
#include <gtest/gtest.h>

#include "dmtext.h"
#include "test_codepage.h"

TEST(TextServices, SingleByteCodePageHasNoLeadBytes)
{
    ScopedCodePage cp(1252);
    if (!cp.active())
        GTEST_SKIP() << "code page 1252 is not the active one";
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(0, DmText_IsLeadByte(static_cast<unsigned char>(c))) << "byte " << c;
    EXPECT_EQ(0, DmText_CompareNoCase("Setup.EXE", "setup.exe"));
    EXPECT_NE(0, DmText_CompareNoCase("setup.ex", "setup.exe"));
}

TEST(TextServices, EqualityWithoutCaseAgreesWithTheComparison)
{
    struct Case {
        const char* a;
        const char* b;
    } cases[] = {
        {"File12", "File12"},
        {"FILE12", "file12"},
        {"File12", "File1"},
        {"", ""},
        {"", "x"},
        {"C:\\Suite\\a.dll", "c:\\suite\\A.DLL"},
    };
    for (const Case& c : cases) {
        // Only zero or non-zero counts in the comparison's result, so it is reduced to 1 or 0
        // before it is matched with the equality's answer.
        EXPECT_EQ(DmText_CompareNoCase(c.a, c.b) == 0 ? 1 : 0, DmText_EqualsNoCase(c.a, c.b))
            << c.a << " / " << c.b;
    }
}

TEST(TextServices, SystemLocaleComparisonTakesExactlyTheGivenLength)
{
    ScopedCodePage cp(1252);
    if (!cp.active())
        GTEST_SKIP() << "code page 1252 is not the active one";
    // Length 9 stops just after "Setup.EXE", so " and more" plays no part, and length 0 makes even
    // "abc" and "xyz" the same. The literals are split after \xC4 and \xE4 because a hex escape
    // would take the following B or b as another digit.
    struct Case {
        const char* a;
        const char* b;
        size_t length;
        int same;
    } cases[] = {
        {"Setup.EXE and more", "setup.exe", 9, 1},
        {"setup.ex", "setup.ey", 8, 0},
        {"\xC4"
         "B.DLL",
         "\xE4"
         "b.dll",
         6, 1},
        {"abc", "xyz", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, DmText_SameNoCaseInSystemLocale(c.a, c.b, c.length)) << c.a;
}

TEST(TextServicesDbcs, NextStepsOverDoubleByteCharactersButNotPastTheEnd)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    const char text[] = "\x95\x5C"
                        "a\x81";  // a character with trail byte '\', 'a', a lone lead byte
    EXPECT_EQ(1, DmText_IsLeadByte(0x95));
    EXPECT_EQ(0, DmText_IsLeadByte('a'));
    // Offsets 0 and 1 hold the pair, 2 the 'a', 3 the lone lead byte and 4 the terminator. From 3
    // the step must give 4 and not 5, and from 4 it must stay.
    EXPECT_EQ(text + 2, DmText_Next(text));
    EXPECT_EQ(text + 3, DmText_Next(text + 2));
    EXPECT_EQ(text + 4, DmText_Next(text + 3));
    EXPECT_EQ(text + 4, DmText_Next(text + 4));
    EXPECT_EQ(0,
              DmText_CompareNoCase("\x95\x5C"
                                   "ABC",
                                   "\x95\x5C"
                                   "abc"));
}

TEST(TextServicesDbcs, SystemLocaleComparisonLeavesTrailBytesAsTheyAre)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // 0x95 0x41 and 0x95 0x61 are two different characters whose trail bytes look like
    // "A" and "a".
    EXPECT_EQ(0,
              DmText_SameNoCaseInSystemLocale("\x95"
                                              "A.DLL",
                                              "\x95"
                                              "a.dll",
                                              6));
    EXPECT_EQ(1,
              DmText_SameNoCaseInSystemLocale("\x95"
                                              "AB.DLL",
                                              "\x95"
                                              "Ab.dll",
                                              7));
}
