/*
 * Checks that the IniFile functions can change one section of an INI file and leave the rest of
 * the file alone. EditSection reads a section into a list, lets the test change it, writes it back
 * and frees it. The results are then read through the profile functions or straight from the file.
 * Windows may cache INI files, so the tests call WritePrivateProfileStringA with null arguments
 * between an edit and the reading of its result to flush that cache.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_scratch_win32.h"

#include "dmlib_win32.h"

namespace {

// An INI file of its own in a scratch folder, reached through the profile functions.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { path_ = scratch_ / "suite.ini"; }
    void TearDown() override
    {
        // Flushes the cache before the members are destroyed, so that nothing is still to be
        // written when the scratch folder goes.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
    }

    // Reads the section, applies edit to the list, writes it back.
    template<typename Edit>
    void EditSection(const char* section, Edit edit)
    {
        IniSectionList* list = IniFile_ReadSection(path_.c_str(), section);
        ASSERT_NE(nullptr, list) << section;
        // An ASSERT that fails inside edit leaves only the lambda; the list is still written and
        // freed below.
        edit(list);
        EXPECT_EQ(1, IniFile_WriteSection(path_.c_str(), section, list));
        IniFile_FreeSectionList(&list);
        EXPECT_EQ(nullptr, list);
    }
    std::string Value(const char* section, const char* key)
    {
        char value[4096];
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, path_.c_str());
        return value;
    }
    std::vector<std::string> Lines(const char* section)
    {
        std::vector<std::string> lines;
        IniSectionList* list = IniFile_ReadSection(path_.c_str(), section);
        // A section that gives no list yields no lines, so callers cannot tell a missing section
        // from an empty one.
        if (!list)
            return lines;
        size_t size = 0;
        char* block = IniFile_BlockFromList(list, &size);
        // The block is a row of null-terminated strings closed by an empty one: "k=1\0run=a\0\0"
        // gives two lines.
        for (const char* line = block; *line; line += strlen(line) + 1)
            lines.push_back(line);
        // The block is an allocation separate from the list, and the caller has to free both.
        free(block);
        IniFile_FreeSectionList(&list);
        return lines;
    }

    ScratchFolder scratch_;
    std::string path_;
};

}  // namespace

TEST_F(IniFileTest, RemovesOneWordOfAValueAndKeepsTheRestOfTheFile)
{
    // Taking out the middle word leaves the blanks on both sides of it, hence the two in "a.drv
    // c.drv". "b.dr" is only the beginning of a word and must change nothing.
    struct Case {
        const char* word;
        const char* expected;
    } cases[] = {
        {"B.DRV", "a.drv  c.drv"},
        {"c.drv", "a.drv b.drv"},
        {"b.dr", "a.drv b.drv c.drv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_TRUE(WriteWholeFile(path_,
                                   "[boot]\r\nshell=Explorer.exe\r\ndrivers = a.drv b.drv c.drv\r\n"
                                   "[other]\r\nx=1\r\n"));
        // The file was just written without the profile functions, which could otherwise still
        // answer from the previous round's content.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
        EditSection("Boot", [&](IniSectionList* list) {
            // With 1 as the last argument the entry is found even for "b.dr", which its value does
            // not contain as a word.
            IniFileEntry* entry = IniFile_FindEntry(list, "DRIVERS", c.word, 1);
            ASSERT_NE(nullptr, entry);
            IniFile_RemoveOneValue(list, entry, c.word);
        });
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
        EXPECT_EQ(c.expected, Value("boot", "drivers")) << c.word;
        EXPECT_EQ("Explorer.exe", Value("boot", "shell")) << c.word;
        EXPECT_EQ("1", Value("other", "x")) << c.word;
    }
}

TEST_F(IniFileTest, RemovingTheLastLineRemovesTheSectionAndItsHeader)
{
    ASSERT_TRUE(WriteWholeFile(path_, "[a]\r\nx=1\r\n[gone]\r\nrun=only.exe\r\n[b]\r\ny=2\r\n"));
    EditSection("gone", [](IniSectionList* list) {
        IniFileEntry* entry = IniFile_FindEntry(list, "run", "ONLY.EXE", 0);
        ASSERT_NE(nullptr, entry);
        IniFile_RemoveOneValue(list, entry, "ONLY.EXE");
        // The list itself still exists with no entries. Writing it removes the section, whereas
        // writing a null list changes nothing.
        EXPECT_EQ(nullptr, list->first);
    });
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
    // The raw text is searched because a header left behind without lines would not show through
    // the profile functions.
    std::string text = ReadWholeFile(path_);
    EXPECT_EQ(std::string::npos, text.find("gone")) << text;
    EXPECT_EQ("1", Value("a", "x"));
    EXPECT_EQ("2", Value("b", "y"));
    EXPECT_EQ(nullptr, IniFile_ReadSection(path_.c_str(), "gone"));
}

TEST_F(IniFileTest, KeepsDuplicateKeysAndTheVerbatimLinesOfOtherSections)
{
    // Comment lines and lines without "=" of the section that is written back are the
    // platform's to keep: this one drops them when it replaces a section, so only the
    // lines of the other sections are checked for them.
    const char* others = "[c]\r\n; comment\r\nplain line\r\n";
    ASSERT_TRUE(
        WriteWholeFile(path_, std::string("[s]\r\nk=1\r\nk = 2\r\nrun=a.exe b.exe\r\n") + others));
    EditSection("s", [](IniSectionList* list) {
        // Of two entries with the same key the first is found. Removing it must leave "k = 2" in
        // place.
        IniFileEntry* first = IniFile_FindEntry(list, "k", nullptr, 1);
        ASSERT_NE(nullptr, first);
        EXPECT_STREQ("1", first->value);
        IniFile_RemoveEntry(list, &first);
        IniFileEntry* run = IniFile_FindEntry(list, "run", "b.exe", 0);
        ASSERT_NE(nullptr, run);
        IniFile_RemoveOneValue(list, run, "b.exe");
        EXPECT_EQ(1, IniFile_AddEntry(list, "added", "z.exe", 1, 0));
        EXPECT_EQ(1, IniFile_AddEntry(list, "K", "3", 0, 0));
    });
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
    // What is left keeps its order and new entries follow at the end, even "K", whose key is
    // already there. "k = 2" comes back without the blanks around the equals sign.
    EXPECT_EQ((std::vector<std::string>{"k=2", "run=a.exe", "added=z.exe", "K=3"}), Lines("s"));
    EXPECT_NE(std::string::npos, ReadWholeFile(path_).find(others));
}

TEST_F(IniFileTest, LosesNoLineOfASectionLargerThanTheFirstReadBuffer)
{
    std::string text = "[big]\r\n";
    const int lineCount = 2000;
    for (int i = 0; i < lineCount; ++i)
        text += "key" + std::to_string(i) + "=first.dll second.dll third.dll\r\n";
    text += "[after]\r\nz=1\r\n";
    // The text comes to 78911 bytes: 2000 lines of 36 fixed bytes, 6890 digits in the keys and 21
    // bytes for the rest.
    ASSERT_GT(text.size(), 40000u);
    ASSERT_TRUE(WriteWholeFile(path_, text));
    EditSection("big", [&](IniSectionList* list) {
        // The edit is made in the very last line, so a list cut short while reading would fail
        // here.
        IniFileEntry* last = IniFile_FindEntry(list, "key1999", nullptr, 1);
        ASSERT_NE(nullptr, last);
        IniFile_RemoveOneValue(list, last, "second.dll");
    });
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
    std::vector<std::string> lines = Lines("big");
    ASSERT_EQ(static_cast<size_t>(lineCount), lines.size());
    EXPECT_EQ("key0=first.dll second.dll third.dll", lines.front());
    EXPECT_EQ("key1999=first.dll  third.dll", lines.back());
    EXPECT_EQ("1", Value("after", "z"));
}

TEST_F(IniFileTest, WritesALineLongerThanAFormattedPrintWhole)
{
    std::string words;
    for (int i = 0; i < 300; ++i)
        words += "file" + std::to_string(i) + ".dll ";
    words += "last.dll";
    // The 300 names take 9 characters each plus 790 digits, which with "last.dll" makes 3498.
    ASSERT_GT(words.size(), 3000u);
    ASSERT_TRUE(WriteWholeFile(path_, "[long]\r\nload=" + words + "\r\n"));
    EditSection("long", [](IniSectionList* list) {
        IniFileEntry* entry = IniFile_FindEntry(list, "load", "file0.dll", 0);
        ASSERT_NE(nullptr, entry);
        IniFile_RemoveOneValue(list, entry, "file0.dll");
    });
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
    std::string text = ReadWholeFile(path_);
    // "file0.dll " with its blank is 10 characters long, so the line must now begin with
    // "load=file1.dll" and have no blank in front.
    EXPECT_NE(std::string::npos, text.find("load=" + words.substr(10) + "\r\n")) << text.size();
}

TEST_F(IniFileTest, MissingFilesSectionsAndListsGiveNothingToWrite)
{
    ASSERT_TRUE(WriteWholeFile(path_, "[empty]\r\n[full]\r\nk=v\r\n"));
    EXPECT_EQ(nullptr, IniFile_ReadSection(path_.c_str(), "none"));
    // A header without lines gives null, just as a missing section does.
    EXPECT_EQ(nullptr, IniFile_ReadSection(path_.c_str(), "empty"));
    EXPECT_EQ(nullptr, IniFile_ReadSection((scratch_ / "missing.ini").c_str(), "full"));
    // A null list is refused with 0 and the section stays, so a failed read that is passed on
    // cannot wipe it.
    EXPECT_EQ(0, IniFile_WriteSection(path_.c_str(), "full", nullptr));
    EXPECT_EQ("v", Value("full", "k"));
}
