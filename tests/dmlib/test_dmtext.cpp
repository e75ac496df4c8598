#include <gtest/gtest.h>

#include "dmtext.h"
#include "test_codepage.h"

TEST(TextServices, SingleByteCodePageHasNoLeadBytes)
{
    ScopedCodePage cp(1252);
    if (!cp.active())
        GTEST_SKIP() << "code page 1252 is not the active one";
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(0, DmText_IsLeadByte(static_cast<unsigned char>(c))) << "byte " << c;
    EXPECT_EQ(0, DmText_CompareNoCase("Setup.EXE", "setup.exe"));
    EXPECT_NE(0, DmText_CompareNoCase("setup.ex", "setup.exe"));
}

TEST(TextServicesDbcs, NextStepsOverDoubleByteCharactersButNotPastTheEnd)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    const char text[] = "\x95\x5C" "a\x81";  // a character with trail byte '\', 'a', a lone lead byte
    EXPECT_EQ(1, DmText_IsLeadByte(0x95));
    EXPECT_EQ(0, DmText_IsLeadByte('a'));
    EXPECT_EQ(text + 2, DmText_Next(text));
    EXPECT_EQ(text + 3, DmText_Next(text + 2));
    EXPECT_EQ(text + 4, DmText_Next(text + 3));
    EXPECT_EQ(text + 4, DmText_Next(text + 4));
    EXPECT_EQ(0, DmText_CompareNoCase("\x95\x5C" "ABC", "\x95\x5C" "abc"));
}
