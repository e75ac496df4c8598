// The text edit of one key line of an INI file: which line is the occurrence asked for,
// and that every other byte stays.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "dmlib.h"

namespace {

const char kFile[] = "[other]\r\n"
                     "load=x.exe\r\n"
                     "[Sec]\r\n"
                     "; load=comment\r\n"
                     "load\r\n"
                     "  Load = a.exe dm.exe\r\n"
                     "key2=x\r\n"
                     "load=b.exe dm.exe\r\n"
                     "[ sec2 ]\r\n"
                     "load=c.exe\n";

TEST(IniKeyLine, EditsOnlyTheLineOfTheGivenOccurrence)
{
    struct Case {
        const char* section;
        const char* key;
        unsigned occurrence;
        const char* value;     // null deletes the line
        const char* expected;  // null: no such line
    } const cases[] = {
        // 0: the first line of the key, kept as written up to its "=".
        {"sec", "LOAD", 0, "a.exe",
         "[other]\r\nload=x.exe\r\n[Sec]\r\n; load=comment\r\nload\r\n  Load =a.exe\r\n"
         "key2=x\r\nload=b.exe dm.exe\r\n[ sec2 ]\r\nload=c.exe\n"},
        // 1: the second, past another key; comments and lines without "=" do not count.
        {"Sec", "load", 1, "b.exe",
         "[other]\r\nload=x.exe\r\n[Sec]\r\n; load=comment\r\nload\r\n  Load = a.exe dm.exe\r\n"
         "key2=x\r\nload=b.exe\r\n[ sec2 ]\r\nload=c.exe\n"},
        // 2: deleted with its line break.
        {"Sec", "load", 1, nullptr,
         "[other]\r\nload=x.exe\r\n[Sec]\r\n; load=comment\r\nload\r\n  Load = a.exe dm.exe\r\n"
         "key2=x\r\n[ sec2 ]\r\nload=c.exe\n"},
        // 3: a header with blanks, a last line without "\r" and without a break.
        {"sec2", "load", 0, "",
         "[other]\r\nload=x.exe\r\n[Sec]\r\n; load=comment\r\nload\r\n"
         "  Load = a.exe dm.exe\r\nkey2=x\r\nload=b.exe dm.exe\r\n"
         "[ sec2 ]\r\nload=\n"},
        // 4-6: no such line.
        {"Sec", "load", 2, "x", nullptr},
        {"Sec", "key3", 0, "x", nullptr},
        {"missing", "load", 0, "x", nullptr},
    };
    const std::string text = kFile;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        size_t length = 0;
        char* edited = IniText_SetKeyLine(text.c_str(), text.size(), c.section, c.key, c.occurrence,
                                          c.value, &length);
        if (!c.expected) {
            EXPECT_EQ(nullptr, edited) << "case " << i;
        } else {
            ASSERT_NE(nullptr, edited) << "case " << i;
            EXPECT_EQ(c.expected, std::string(edited, length)) << "case " << i;
        }
        free(edited);
    }
}

}  // namespace
