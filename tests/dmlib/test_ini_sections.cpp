/*
 * Checks how a block of NUL-ended INI lines becomes a linked list of entries and is written back,
 * and how entries and single words in that list are found, added and removed. ListOf builds a list
 * from lines; EntriesOf and BlockFrom read it back as strings, and BlockOf gives the bytes to
 * expect. The tests that build a list hold it in a ListOwner, which frees it on every way out, a
 * failed ASSERT included.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "dmlib.h"

namespace {

struct EntryText {
    std::string key;
    std::string value;
    // True for a line that was not split: its whole text is then the key, and the value is null.
    bool verbatim;
};

std::vector<EntryText> EntriesOf(const IniSectionList* list)
{
    std::vector<EntryText> entries;
    for (const ListNode* n = list->first; n; n = n->next) {
        // Relies on an entry beginning with its list node, so that both have the same address.
        auto e = reinterpret_cast<const IniFileEntry*>(n);
        // A std::string cannot be made from a null pointer, and the marker keeps null apart from
        // empty: "k=" has the value "", a comment line "<null>".
        entries.push_back(
            {e->key ? e->key : "<null>", e->value ? e->value : "<null>", e->isVerbatim != 0});
    }
    return entries;
}

// A block of NUL-ended lines and its final NUL, from lines given one per string.
std::string BlockOf(const std::vector<std::string>& lines)
{
    std::string block;
    for (const auto& line : lines)
        block += line + '\0';
    // The lines "a=1" and "b=2" give "a=1\0b=2\0\0", 9 bytes; no lines at all give one NUL.
    return block + '\0';
}

IniSectionList* ListOf(const std::vector<std::string>& lines)
{
    // The block is gone when the function returns, so the tests also show that the entries do not
    // point into the text they were read from.
    std::string block = BlockOf(lines);
    return IniFile_ListFromBlock(block.data(), block.size());
}

std::string BlockFrom(const IniSectionList* list)
{
    size_t size = 0;
    char* block = IniFile_BlockFromList(list, &size);
    // The size must come from the call: the block has NULs inside it, and a plain C string copy
    // would end after the first line.
    std::string text(block, size);
    free(block);
    return text;
}

struct ListOwner {
    IniSectionList* list;
    explicit ListOwner(IniSectionList* l) : list(l) { }
    ~ListOwner() { IniFile_FreeSectionList(&list); }
    IniFileEntry* first() const { return reinterpret_cast<IniFileEntry*>(list->first); }
};

}  // namespace

// The first "=" splits a line, so "a=b=c" has the key "a" and the value "b=c". A semicolon makes a
// comment only as the first character after the blanks; later it belongs to the value.
TEST(IniSectionBlock, SplitsEachLineIntoKeyAndValueOrKeepsItVerbatim)
{
    struct Case {
        const char* line;
        EntryText expected;
        // The line as it is written back; blanks at the ends and around the "=" are not kept.
        const char* written;
    } cases[] = {
        {"key=value", {"key", "value", false}, "key=value"},
        {"  key \t= \tvalue  ", {"key", "value", false}, "key=value"},
        {"; note=1", {"; note=1", "<null>", true}, "; note=1"},
        {"\t;note=1  ", {";note=1", "<null>", true}, ";note=1"},
        {"key=value;note", {"key", "value;note", false}, "key=value;note"},
        {"no equals sign", {"no equals sign", "<null>", true}, "no equals sign"},
        {"=x", {"", "x", false}, "=x"},
        {"a=b=c", {"a", "b=c", false}, "a=b=c"},
        {"k=", {"k", "", false}, "k="},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ListOwner owner(ListOf({c.line}));
        ASSERT_NE(nullptr, owner.list) << "case " << i;
        auto entries = EntriesOf(owner.list);
        ASSERT_EQ(1u, entries.size()) << "case " << i;
        EXPECT_EQ(c.expected.key, entries[0].key) << "case " << i;
        EXPECT_EQ(c.expected.value, entries[0].value) << "case " << i;
        EXPECT_EQ(c.expected.verbatim, entries[0].verbatim) << "case " << i;
        EXPECT_EQ(BlockOf({c.written}), BlockFrom(owner.list)) << "case " << i;
    }
}

// The two "b" lines stay separate entries in their old places; nothing is merged or sorted.
TEST(IniSectionBlock, KeepsLineOrderAndDuplicateKeys)
{
    ListOwner owner(ListOf({"b=2", "a=1", "; c", "b=3"}));
    ASSERT_NE(nullptr, owner.list);
    EXPECT_EQ(BlockOf({"b=2", "a=1", "; c", "b=3"}), BlockFrom(owner.list));
}

// Trimmed, the middle line is empty. Written as such it would be a lone NUL, which is how a block
// ends, and a reader would stop before "b=2"; so it is left out.
TEST(IniSectionBlock, ABlankLineDoesNotEndTheWrittenSection)
{
    ListOwner owner(ListOf({"a=1", " \t ", "b=2"}));
    ASSERT_NE(nullptr, owner.list);
    EXPECT_EQ(BlockOf({"a=1", "b=2"}), BlockFrom(owner.list));
}

TEST(IniSectionBlock, ReadsNoFurtherThanTheGivenSize)
{
    // Both lines lack their NULs: the second ends at the block's size.
    const char bytes[] = {'a', '=', '1', '\0', 'b', '=', '2'};
    ListOwner owner(IniFile_ListFromBlock(bytes, sizeof bytes));
    ASSERT_NE(nullptr, owner.list);
    auto entries = EntriesOf(owner.list);
    ASSERT_EQ(2u, entries.size());
    // This value is the very last byte of the array, so a parser looking for a NUL would run past
    // the end.
    EXPECT_EQ("2", entries[1].value);

    // A block of nothing but its final NUL still gives a list, one without nodes, and is written
    // back as that NUL.
    ListOwner empty(IniFile_ListFromBlock("\0", 1));
    ASSERT_NE(nullptr, empty.list);
    EXPECT_EQ(nullptr, empty.list->first);
    EXPECT_EQ(std::string(1, '\0'), BlockFrom(empty.list));
}

// In "b.exe.bak b.exe" the first "b.exe" runs on into ".bak" and is no whole word, so the match is
// at 10. A tab does not separate: it is part of the word on both sides of it.
TEST(IniValueWords, FindsWholeWordsSeparatedBySpacesOnly)
{
    struct Case {
        const char* value;
        const char* word;
        int offset;  // -1: not found
    } cases[] = {
        {"a.exe b.exe c.exe", "B.EXE", 6},
        {"a.exe b.exe c.exe", "c.exe", 12},
        {"ab.exe", "b.exe", -1},
        {"b.exe.bak b.exe", "b.exe", 10},
        {"a.exe\tb.exe", "b.exe", -1},
        {"a.exe\tb.exe", "a.exe\tb.exe", 0},
        {"a.exe  b.exe", "b.exe", 7},
        {"", "b.exe", -1},
        {"a.exe", "", -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string value = cases[i].value;
        char* found = IniFile_FindValueWord(&value[0], cases[i].word);
        // The result points into the searched text itself, so the difference is the offset of the
        // word.
        int offset = found ? static_cast<int>(found - value.data()) : -1;
        EXPECT_EQ(cases[i].offset, offset) << "case " << i;
    }
}

// Taking out a middle word leaves the blanks on both sides, hence two in "a.exe  c.exe"; at either
// end the blank goes with the word.
TEST(IniValueWords, RemovesOnlyTheWordAndDropsTheLineWhenNothingIsLeft)
{
    struct Case {
        const char* value;
        const char* word;
        const char* expected;  // null: the entry is gone
    } cases[] = {
        {"a.exe b.exe c.exe", "B.EXE", "a.exe  c.exe"},
        {"a.exe b.exe c.exe", "c.exe", "a.exe b.exe"},
        {"a.exe b.exe c.exe", "a.exe", "b.exe c.exe"},
        {"a.exe b.exe", "x.exe", "a.exe b.exe"},
        {"ab.exe", "b.exe", "ab.exe"},
        {"A.EXE", "a.exe", nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string line = std::string("run=") + cases[i].value;
        ListOwner owner(ListOf({"first=1", line}));
        IniFileEntry* entry = IniFile_FindEntry(owner.list, "RUN", nullptr, 1);
        ASSERT_NE(nullptr, entry) << "case " << i;
        IniFile_RemoveOneValue(owner.list, entry, cases[i].word);
        // The removal may have dropped the whole entry, so the list is read afresh and the entry
        // pointer is not used again.
        auto entries = EntriesOf(owner.list);
        if (!cases[i].expected) {
            ASSERT_EQ(1u, entries.size()) << "case " << i;
            EXPECT_EQ("first", entries[0].key) << "case " << i;
        } else {
            ASSERT_EQ(2u, entries.size()) << "case " << i;
            EXPECT_EQ(cases[i].expected, entries[1].value) << "case " << i;
        }
    }
}

// With 1 as the last argument the key alone decides; with 0 the value must also hold the given
// word.
TEST(IniEntries, FindSkipsVerbatimLinesAndReturnsTheFirstOfDuplicateKeys)
{
    ListOwner owner(ListOf({"run", "; run=x.exe", "run=a.exe", "run=x.exe y.exe"}));
    IniFileEntry* any = IniFile_FindEntry(owner.list, "Run", nullptr, 1);
    ASSERT_NE(nullptr, any);
    EXPECT_STREQ("a.exe", any->value);
    IniFileEntry* byWord = IniFile_FindEntry(owner.list, "run", "X.EXE", 0);
    ASSERT_NE(nullptr, byWord);
    EXPECT_STREQ("x.exe y.exe", byWord->value);
    EXPECT_EQ(nullptr, IniFile_FindEntry(owner.list, "run", "z.exe", 0));
    // Had the comment been split at its "=", its key would be "; run" and this search would find
    // it.
    EXPECT_EQ(nullptr, IniFile_FindEntry(owner.list, "; run", nullptr, 1));

    // Takes the address of the pointer and sets it to null, so the caller keeps no pointer to the
    // removed entry.
    IniFile_RemoveEntry(owner.list, &any);
    EXPECT_EQ(nullptr, any);
    EXPECT_EQ(BlockOf({"run", "; run=x.exe", "run=x.exe y.exe"}), BlockFrom(owner.list));
}

TEST(IniEntries, AddAppendsReplacesOrCreates)
{
    struct Case {
        const char* key;
        const char* value;
        // With 1 an entry of the key is used whatever it holds; with 0 only one that already has
        // the value as a word. So "b.exe" with 0 gets a line of its own, while "a.exe" with 0 is
        // appended a second time.
        int anyValue;
        // With 1 the new text takes the place of the old value, blanks included; a newly created
        // entry is trimmed instead.
        int replace;
        std::vector<std::string> expected;
    } cases[] = {
        {"key", "b.exe", 1, 0, {"key=a.exe b.exe", "other=1"}},
        {"KEY", "a.exe", 0, 0, {"key=a.exe a.exe", "other=1"}},
        {"key", "b.exe", 0, 0, {"key=a.exe", "other=1", "key=b.exe"}},
        {"key", " z.exe ", 1, 1, {"key= z.exe ", "other=1"}},
        {" new ", " n.exe ", 1, 0, {"key=a.exe", "other=1", "new=n.exe"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ListOwner owner(ListOf({"key=a.exe", "other=1"}));
        EXPECT_EQ(1, IniFile_AddEntry(owner.list, c.key, c.value, c.anyValue, c.replace))
            << "case " << i;
        EXPECT_EQ(BlockOf(c.expected), BlockFrom(owner.list)) << "case " << i;
    }
}

TEST(IniEntries, CreateTrimsAndKeepsNullFieldsNull)
{
    IniFileEntry* entry = IniFileEntry_Create("  k\t", nullptr);
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("k", entry->key);
    EXPECT_EQ(nullptr, entry->value);
    EXPECT_EQ(0, entry->isVerbatim);
    // Empties the fields but leaves the entry itself, which the caller still has to free.
    IniFileEntry_SetEmpty(entry);
    EXPECT_EQ(nullptr, entry->key);
    free(entry);

    IniSectionList* none = nullptr;
    IniFile_FreeSectionList(&none);
    EXPECT_EQ(nullptr, none);
}
