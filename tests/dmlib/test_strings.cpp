// Trimming, character search, bounded appending and line reading.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>

#include "dmlib.h"
#include "test_codepage.h"

namespace {

struct TrimCase {
    const char* input;
    const char* leading;
    const char* trailing;
    const char* both;
};

const TrimCase kTrimCases[] = {
    {"", "", "", ""},
    {"abc", "abc", "abc", "abc"},
    {" \t a b \t ", "a b \t ", " \t a b", "a b"},
    {" \t \t", "", "", ""},
    {"\n x\r", "\n x\r", "\n x\r", "\n x\r"},  // only space and tab are blanks
};

}  // namespace

TEST(Trim, RemovesSpacesAndTabsAtEachEnd)
{
    for (size_t i = 0; i < sizeof kTrimCases / sizeof kTrimCases[0]; ++i) {
        const TrimCase& c = kTrimCases[i];
        char buf[32];
        strcpy(buf, c.input);
        TrimLeadingSpaces(buf);
        EXPECT_STREQ(c.leading, buf) << "case " << i;
        strcpy(buf, c.input);
        TrimTrailingSpaces(buf);
        EXPECT_STREQ(c.trailing, buf) << "case " << i;
        strcpy(buf, c.input);
        TrimString(buf);
        EXPECT_STREQ(c.both, buf) << "case " << i;
    }
    TrimLeadingSpaces(nullptr);  // a null string is left alone
}

TEST(TrimDbcs, LeavesDoubleByteCharactersWhole)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // 0x81 0x40 is the double-byte ideographic space; its trail byte is not a blank,
    // and 0x83 0x20 would be a lead byte taking a blank as its trail.
    char buf[16];
    strcpy(buf,
           "\x81\x40"
           "a ");
    TrimString(buf);
    EXPECT_STREQ("\x81\x40"
                 "a",
                 buf);
    strcpy(buf, " a\x83 ");
    TrimString(buf);
    EXPECT_STREQ("a\x83 ", buf);
    strcpy(buf, " a\x83");  // ends inside a double-byte character
    TrimString(buf);
    EXPECT_STREQ("a\x83", buf);
}

TEST(FindCharacter, FindsTheFirstOccurrenceOrNull)
{
    const char text[] = "a\\b\\c";
    EXPECT_EQ(text + 1, FindCharacter(text, '\\'));
    EXPECT_EQ(text, FindCharacter(text, 'a'));
    EXPECT_EQ(nullptr, FindCharacter(text, 'x'));
    EXPECT_EQ(nullptr, FindCharacter(text, '\0'));
    EXPECT_EQ(nullptr, FindCharacter("", '\\'));
}

TEST(FindCharacterDbcs, NeverMatchesATrailByte)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    const char text[] = "\x95\x5C"
                        "\x83\x2E"
                        "x\\.";
    EXPECT_EQ(text + 5, FindCharacter(text, '\\'));
    EXPECT_EQ(text + 6, FindCharacter(text, '.'));
    EXPECT_EQ(nullptr, FindCharacter("\x95\x5C", '\\'));
    // A lead byte right before the terminator ends the walk there.
    const char lone[] = "ab\x95";
    EXPECT_EQ(nullptr, FindCharacter(lone, '\\'));
}

TEST(Lstrcatn, BoundsByTheWholeBufferSize)
{
    struct Case {
        const char* dst;
        const char* src;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"ab", "cd", 10, "abcd"}, {"ab", "cdef", 5, "abcd"},  // cut to size - 1
        {"abcd", "x", 5, "abcd"},                             // already size - 1 characters
        {"abcd", "x", 4, "abcd"},                             // size not above the length
        {"abcd", "x", 0, "abcd"}, {"", "xyz", 3, "xy"},      {"ab", "", 10, "ab"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char buf[16];
        memset(buf, '#', sizeof buf);
        strcpy(buf, cases[i].dst);
        EXPECT_EQ(buf, lstrcatn(buf, cases[i].src, cases[i].size)) << "case " << i;
        EXPECT_STREQ(cases[i].expected, buf) << "case " << i;
        const size_t size = static_cast<size_t>(cases[i].size);
        for (size_t b = std::max(size, strlen(buf) + 1); b < sizeof buf; ++b)
            EXPECT_EQ('#', buf[b]) << "case " << i << " wrote byte " << b;
    }
    char buf[4] = "ab";
    EXPECT_EQ(nullptr, lstrcatn(nullptr, "x", 4));
    EXPECT_EQ(buf, lstrcatn(buf, nullptr, 4));
    EXPECT_STREQ("ab", buf);
}

TEST(Lstrcatn, StopsAtAnUnterminatedBuffer)
{
    char buf[8];
    memset(buf, 'a', sizeof buf);
    lstrcatn(buf, "x", 4);
    EXPECT_EQ(std::string(8, 'a'), std::string(buf, sizeof buf));
}

TEST(LstrcatnDbcs, NeverSplitsADoubleByteCharacter)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // A half character left at the end would join with a later backslash.
    char buf[8] = "abcd";
    lstrcatn(buf, "e\x95\x5C", 7);
    EXPECT_STREQ("abcde", buf);
    lstrcatn(buf, "\x95\x5C", 8);
    EXPECT_STREQ("abcde\x95\x5C", buf);
}

TEST(CopyLineOfText, CopiesUpToCrLfAndReturnsTheNextLine)
{
    struct Case {
        const char* text;
        int size;
        const char* line;
        size_t nextOffset;
    };
    const Case cases[] = {
        {"one\r\ntwo", 16, "one", 5},
        {"no line end", 16, "no line end", 11},  // returns the terminator
        {"a\nb\rc\r\nd", 16, "a\nb\rc", 7},      // lone LF and CR stay in the line
        {"\r\n\r\nx", 16, "", 2},
        {"", 16, "", 0},
        {"longer line\r\nnext", 5, "long", 13},  // cut, next line still found
        {"abc\r\n", 1, "", 5},
        {"abc\r", 16, "abc\r", 4},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char buf[16];
        const char* next = CopyLineOfText(cases[i].text, buf, cases[i].size);
        EXPECT_STREQ(cases[i].line, buf) << "case " << i;
        EXPECT_EQ(cases[i].text + cases[i].nextOffset, next) << "case " << i;
    }
}

TEST(FindLineOfText, MatchesTrimmedLinesWithoutRegardToCase)
{
    const char text[] = "first\r\n  \t \r\n  SETUP.EXE \t\r\nsetup.exe";
    EXPECT_EQ(text + 13, FindLineOfText(text, "setup.exe"));
    EXPECT_EQ(text, FindLineOfText(text, "FIRST"));
    EXPECT_EQ(text + 7, FindLineOfText(text, ""));       // the line of blanks
    EXPECT_EQ(nullptr, FindLineOfText(text, " first"));  // line itself is not trimmed
    EXPECT_EQ(nullptr, FindLineOfText(text, "setup"));
    EXPECT_EQ(nullptr, FindLineOfText("", ""));
}

TEST(FindLineOfText, ComparesOnlyTheFirst1024BytesOfALine)
{
    const std::string head(1024, 'k');
    const std::string text = "x\r\n" + head + "TAIL\r\nlast";
    EXPECT_EQ(text.c_str() + 3, FindLineOfText(text.c_str(), head.c_str()));
    EXPECT_EQ(text.c_str() + 3 + 1024 + 6, FindLineOfText(text.c_str(), "LAST"));
}
