// The in-place tokenizer and the fixed-field splitter.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "dmlib.h"
#include "test_codepage.h"

namespace {

// The tokenizer cuts the text where it stands, so it gets a writable copy, and each token is
// copied into a string before that buffer goes away.
std::vector<std::string> Tokens(const char* text, char delimiter)
{
    // The extra byte takes the terminator along; the walk ends there, and an empty text still
    // gives a buffer of one byte.
    std::vector<char> buf(text, text + strlen(text) + 1);
    std::vector<std::string> tokens;
    TokenState state;
    for (char* t = GetFirstToken(buf.data(), delimiter, &state); t != nullptr;
         t = GetNextToken(&state))
        tokens.push_back(t);
    return tokens;
}

using Strings = std::vector<std::string>;

}  // namespace

// A delimiter at the very end closes the token before it and opens no further one. So "a," gives
// one token and ",," gives two empty ones, while an empty text gives none at all.
TEST(Tokens, SplitAtEveryDelimiterButTheLast)
{
    struct Case {
        const char* text;
        Strings expected;
    };
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"", {}},
        {"abc", {"abc"}},
        {",", {""}},
        {",,", {"", ""}},
        {" a , b ", {" a ", " b "}},  // tokens are not trimmed
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].expected, Tokens(cases[i].text, ',')) << "case " << i;
}

TEST(Tokens, StateRecordsTheCutAndTheBytesLeft)
{
    char text[] = "ab;cde;f";
    TokenState state;
    EXPECT_EQ(text, GetFirstToken(text, ';', &state));
    // The state points at the delimiter that was overwritten, not at the start of the following
    // token.
    EXPECT_EQ(text + 2, state.next);
    EXPECT_EQ('\0', text[2]);
    EXPECT_EQ(';', state.delimiter);
    // The count leaves out the cut itself: past offset 2 lie "cde;f", 5 bytes, and past the second
    // cut at offset 6 only "f".
    EXPECT_EQ(5u, state.remaining);
    EXPECT_STREQ("cde", GetNextToken(&state));
    EXPECT_EQ(1u, state.remaining);
    EXPECT_STREQ("f", GetNextToken(&state));
    // The last token ends at the terminator, offset 8 of "ab;cde;f", so nothing remains and the
    // next call returns null.
    EXPECT_EQ(text + 8, state.next);
    EXPECT_EQ(0u, state.remaining);
    EXPECT_EQ(nullptr, GetNextToken(&state));
}

TEST(Tokens, TwoTokenisationsRunSideBySide)
{
    char outer[] = "a b,c d";
    TokenState outerState;
    TokenState innerState;
    Strings seen;
    // The outer call has already put a terminator over the comma when the inner loop starts, so
    // the inner walk over "a b" ends there. With a single shared state the inner loop would
    // overwrite the outer position.
    for (char* t = GetFirstToken(outer, ',', &outerState); t; t = GetNextToken(&outerState))
        for (char* w = GetFirstToken(t, ' ', &innerState); w; w = GetNextToken(&innerState))
            seen.push_back(w);
    EXPECT_EQ((Strings{"a", "b", "c", "d"}), seen);
}

TEST(TokensDbcs, TrailBytesAreNotDelimiters)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // In code page 932 the bytes 0x95 0x5C form one character whose trail byte equals a backslash.
    // Only the single backslash after "a" may split the text.
    EXPECT_EQ((Strings{"\x95\x5C"
                       "a",
                       "b"}),
              Tokens("\x95\x5C"
                     "a\\b",
                     '\\'));
    EXPECT_EQ((Strings{"\x83\x2E", "x"}), Tokens("\x83\x2E.x", '.'));
    EXPECT_EQ((Strings{"a", "\x95"}), Tokens("a\\\x95", '\\'));  // ends inside a character
}

namespace {

struct FieldCase {
    const char* text;
    int count;
    int result;
    Strings fields;  // what each output holds afterwards; "#" marks one left untouched
};

// Returns all four outputs, including those beyond count, so that a case can show which were
// written. The count must not exceed 4 and the size must not exceed 16, since that is all the
// storage there is.
Strings Parse(const char* text, int count, int* result, int size = 16)
{
    std::vector<char> buf(text, text + strlen(text) + 1);
    std::vector<std::vector<char>> storage(4, std::vector<char>(16, '\0'));
    std::vector<char*> fields;
    std::vector<int> sizes;
    for (auto& s : storage) {
        // The marker differs from an empty string, which tells a field written as empty from one
        // never written.
        strcpy(s.data(), "#");
        fields.push_back(s.data());
        sizes.push_back(size);
    }
    *result = ParseDelimitedString(buf.data(), ',', count, fields.data(), sizes.data());
    Strings out;
    for (auto& s : storage)
        out.push_back(s.data());
    return out;
}

}  // namespace

TEST(ParseDelimitedString, SplitsIntoExactlyCountTrimmedFields)
{
    // Every field but the last needs a delimiter behind it. "Y,N" with count 3 therefore stores
    // "Y", finds no delimiter after "N" and returns 0 with "N" unstored, while an empty text is a
    // valid single field.
    const FieldCase cases[] = {
        {"Y, N ,C:\\x", 3, 1, {"Y", "N", "C:\\x", "#"}},
        {"Y,N", 3, 0, {"Y", "#", "#", "#"}},    // stops before the missing delimiter
        {"a,b,c", 2, 1, {"a", "b", "#", "#"}},  // text after a further delimiter ignored
        {"a,b,", 3, 1, {"a", "b", "", "#"}},
        {" \t ,,", 3, 1, {"", "", "", "#"}},
        {"", 1, 1, {"", "#", "#", "#"}},
        {"", 2, 0, {"#", "#", "#", "#"}},
        {"a", 0, 1, {"#", "#", "#", "#"}},
        {"a", -1, 1, {"#", "#", "#", "#"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int result = -1;
        EXPECT_EQ(cases[i].fields, Parse(cases[i].text, cases[i].count, &result)) << "case " << i;
        EXPECT_EQ(cases[i].result, result) << "case " << i;
    }
}

TEST(ParseDelimitedString, CutsEachFieldToItsSize)
{
    int result = 0;
    // Blanks go before the cut: " abcdef " becomes "abcdef" and then "abc", three characters and a
    // terminator in 4 bytes. Cutting first would have left "ab".
    EXPECT_EQ((Strings{"abc", "d", "", "#"}), Parse(" abcdef , d ,", 3, &result, 4));
    EXPECT_EQ(1, result);

    char text[] = "long,x";
    char small[2];
    // A size of 1 has room for the terminator alone; the marker proves that it was written.
    char tiny[1] = {'#'};
    char* fields[] = {small, tiny};
    const int sizes[] = {2, 1};
    EXPECT_EQ(1, ParseDelimitedString(text, ',', 2, fields, sizes));
    EXPECT_STREQ("l", small);
    EXPECT_EQ('\0', tiny[0]);
}

TEST(ParseDelimitedStringDbcs, DoesNotSplitAtATrailByte)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    char text[] = "\x95\x5C"
                  ",\x83\x2E";
    char a[8];
    char b[8];
    char* fields[] = {a, b};
    const int sizes[] = {8, 8};
    // With a count of 1 the field would end at a backslash if one were found, so getting the whole
    // text back shows that the trail byte 0x5C was passed over.
    EXPECT_EQ(1, ParseDelimitedString(text, '\\', 1, fields, sizes));
    EXPECT_STREQ("\x95\x5C"
                 ",\x83\x2E",
                 a);
    char again[] = "\x95\x5C"
                   ",\x83\x2E";
    EXPECT_EQ(1, ParseDelimitedString(again, ',', 2, fields, sizes));
    EXPECT_STREQ("\x95\x5C", a);
    EXPECT_STREQ("\x83\x2E", b);
}
