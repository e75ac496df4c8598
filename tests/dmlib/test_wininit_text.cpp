/*
 * Checks how WininitIni_AddEntryToText edits the text of a wininit.ini in memory, without touching
 * a file. AddEntry hands it a string with an explicit size, copies the new text out of the
 * returned buffer, frees that buffer and gives back the result code with the text. The tests then
 * compare both, for entries that are added and for entries already present. The last test calls
 * the function directly as well, to pass a size smaller than the buffer.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "dmlib.h"

namespace {

const char kEntry[] = "NUL=C:\\PROGRA~1\\SAVERS\\MODULE.DLL";

// The text stays empty when the function hands back no new buffer.
struct Edit {
    int result;
    std::string text;
};

Edit AddEntry(const std::string& text, const char* entry = kEntry)
{
    char* newText = nullptr;
    size_t newSize = 0;
    Edit edit;
    edit.result = WininitIni_AddEntryToText(text.data(), text.size(), entry, &newText, &newSize);
    if (newText) {
        // The terminator lies just past the reported size and is not counted in it.
        EXPECT_EQ('\0', newText[newSize]);
        edit.text.assign(newText, newSize);
        // The buffer belongs to the caller and is released with free.
        free(newText);
    }
    return edit;
}

}  // namespace

TEST(WininitText, PutsTheEntryDirectlyBelowTheHeaderOrAppendsBoth)
{
    const std::string e = std::string(kEntry) + "\r\n";
    // Only CR LF ends a line. A header followed by a lone LF is thus not recognised, and the text,
    // lacking a final CR LF, gets one before the new header. An entry above the header does not
    // count as present, and with two headers the first one takes the entry.
    struct Case {
        const char* label;
        std::string text;
        std::string expected;
    } cases[] = {
        {"new file", "", "[rename]\r\n" + e},
        {"newest first", "[rename]\r\nNUL=C:\\OLD.DLL\r\n",
         "[rename]\r\n" + e + "NUL=C:\\OLD.DLL\r\n"},
        {"header in mixed case with blanks",
         "[a]\r\nx=1\r\n \t[ReNaMe]  \r\nNUL=C:\\OLD\r\n[b]\r\n",
         "[a]\r\nx=1\r\n \t[ReNaMe]  \r\n" + e + "NUL=C:\\OLD\r\n[b]\r\n"},
        {"header with a comment is no header", "[rename] ; late\r\nNUL=C:\\OLD\r\n",
         "[rename] ; late\r\nNUL=C:\\OLD\r\n[rename]\r\n" + e},
        {"other sections only", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
         "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n[rename]\r\n" + e},
        {"line feeds alone", "[rename]\nNUL=C:\\OLD\n",
         "[rename]\nNUL=C:\\OLD\n\r\n[rename]\r\n" + e},
        {"no final line end", "[a]\r\nx=1", "[a]\r\nx=1\r\n[rename]\r\n" + e},
        {"header is the unfinished last line", "[a]\r\n[rename]", "[a]\r\n[rename]\r\n" + e},
        {"header is the last line", "[rename]\r\n", "[rename]\r\n" + e},
        {"entry only above the header", e + "[rename]\r\n", e + "[rename]\r\n" + e},
        {"first header of two", "[rename]\r\nA=B\r\n[rename]\r\n",
         "[rename]\r\n" + e + "A=B\r\n[rename]\r\n"},
    };
    for (const Case& c : cases) {
        Edit edit = AddEntry(c.text);
        EXPECT_EQ(WININIT_EDIT_ADDED, edit.result) << c.label;
        EXPECT_EQ(c.expected, edit.text) << c.label;
    }
}

TEST(WininitText, FindsAnEntryThatIsAlreadyThereBelowTheHeader)
{
    // The second text shows that blanks around the line and the case of its letters do not matter,
    // and that other entries may stand in between.
    const char* texts[] = {
        "[rename]\r\nNUL=C:\\PROGRA~1\\SAVERS\\MODULE.DLL\r\n",
        "[rename]\r\nA=B\r\n  nul=c:\\progra~1\\savers\\module.dll\t\r\n",
        // The search runs to the end of the file, past the next section.
        "[rename]\r\n[other]\r\nNUL=C:\\PROGRA~1\\SAVERS\\MODULE.DLL",
    };
    for (const char* text : texts) {
        Edit edit = AddEntry(text);
        EXPECT_EQ(WININIT_EDIT_ALREADY_THERE, edit.result) << text;
        EXPECT_EQ("", edit.text) << text;
    }
}

TEST(WininitText, KeepsBytesThatFollowANulAndReadsNoFurtherThanTheSize)
{
    // The search for lines stops at the NUL, but the bytes after it stay in the file.
    const std::string withNul("[a]\r\n\0tail", 10);
    // The explicit length of 10 covers the 5 bytes of the first line, the NUL and "tail"; without
    // it the string would end at the NUL.
    Edit edit = AddEntry(withNul);
    EXPECT_EQ(WININIT_EDIT_ADDED, edit.result);
    EXPECT_EQ(withNul + "\r\n[rename]\r\n" + kEntry + "\r\n", edit.text);

    // Only the first 10 bytes are the file; the rest of the buffer is not looked at.
    const std::string longer = "[rename]\r\nNUL=C:\\PROGRA~1\\SAVERS\\MODULE.DLL\r\n";
    char* newText = nullptr;
    size_t newSize = 0;
    // The header with its CR LF is exactly 10 bytes, so the entry behind it is out of reach and is
    // added instead of found.
    EXPECT_EQ(WININIT_EDIT_ADDED,
              WininitIni_AddEntryToText(longer.data(), 10, kEntry, &newText, &newSize));
    EXPECT_EQ("[rename]\r\n" + std::string(kEntry) + "\r\n", std::string(newText, newSize));
    free(newText);
}
