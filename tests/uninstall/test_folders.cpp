// Folder entries without the machine: parsing a line, the merge of an entry that both
// data files give, and the shared-folder question the tree asks.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "package.h"

namespace {

// One line to parse and what must come of it; for a malformed line only the result is compared, so
// its other values are placeholders.
struct FolderLineCase {
    const char* line;
    int result;
    uint32_t shared;
    uint32_t removeAlways;
    const char* path;
};

TEST(FolderEntries, ParseFlagsAndPath)
{
    // The longest path that fits: DM_MAX_PATH - 1 characters leave one place for the terminating
    // null, and one more character tips the result to FOLDER_ENTRY_TOO_LONG.
    const std::string longest(DM_MAX_PATH - 1, 'p');
    const std::string tooLong(DM_MAX_PATH, 'p');
    const std::string atLimit = "N,N," + longest;
    const std::string beyond = "N,Y," + tooLong;
    const FolderLineCase cases[] = {
        {"Y,N,C:\\Suite\\Shared", FOLDER_ENTRY_PARSED, 1, 0, "C:\\Suite\\Shared"},
        {" yes , Yup ,\tBase\\Modules\t", FOLDER_ENTRY_PARSED, 1, 1, "Base\\Modules"},
        // Only the first character counts; a digit, an empty field or "n" is no.
        {"1,,C:\\x", FOLDER_ENTRY_PARSED, 0, 0, "C:\\x"},
        {"n,y,C:\\x", FOLDER_ENTRY_PARSED, 0, 1, "C:\\x"},
        // Text after the path's own comma is not part of it.
        {"N,N,C:\\x,later", FOLDER_ENTRY_PARSED, 0, 0, "C:\\x"},
        {"N,N,", FOLDER_ENTRY_PARSED, 0, 0, ""},
        {"N,N", FOLDER_ENTRY_MALFORMED, 0, 0, ""},
        {"C:\\x", FOLDER_ENTRY_MALFORMED, 0, 0, ""},
        {"", FOLDER_ENTRY_MALFORMED, 0, 0, ""},
        {atLimit.c_str(), FOLDER_ENTRY_PARSED, 0, 0, longest.c_str()},
        // A path one character too long would arrive cut, naming another folder.
        {beyond.c_str(), FOLDER_ENTRY_TOO_LONG, 0, 1, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const FolderLineCase& c = cases[i];
        // The parser gets a writable copy, since it takes a plain char buffer. The longest case
        // needs DM_MAX_PATH + 5 bytes here: four for the flags and commas, one for the null.
        char line[512];
        strcpy(line, c.line);
        UninstDir folder;
        // Filling the record with junk shows that the parser itself writes the fields checked
        // below, exists = 0 among them; a field left untouched would read 0x5A5A5A5A.
        memset(&folder, 0x5A, sizeof folder);
        ASSERT_EQ(c.result, UninstDir_ParseEntry(line, &folder)) << "case " << i;
        // A too-long entry is still checked: its flags are parsed and its path must be empty.
        if (c.result == FOLDER_ENTRY_MALFORMED)
            continue;
        EXPECT_EQ(0u, folder.exists) << "case " << i;
        EXPECT_EQ(c.shared, folder.shared) << "case " << i;
        EXPECT_EQ(c.removeAlways, folder.removeAlways) << "case " << i;
        EXPECT_STREQ(c.path, folder.path) << "case " << i;
    }
}

TEST(FolderEntries, BothFilesMustAskForRemovalWithContents)
{
    // Shared is the OR of the two entries and removeAlways the AND: always flags 1 and 0 merge to
    // 0, 1 and 1 to 1.
    struct Case {
        uint32_t firstShared, firstAlways, laterShared, laterAlways;
        uint32_t shared, removeAlways;
    } cases[] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0},
        {0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        UninstDir existing = {1, c.firstShared, c.firstAlways, "C:\\x"};
        // The path differs in case only, so the last check can tell that the existing spelling is
        // kept.
        const UninstDir later = {1, c.laterShared, c.laterAlways, "c:\\X"};
        UninstDir_MergeDuplicate(&existing, &later);
        EXPECT_EQ(c.shared, existing.shared) << "case " << i;
        EXPECT_EQ(c.removeAlways, existing.removeAlways) << "case " << i;
        EXPECT_STREQ("C:\\x", existing.path) << "case " << i;
    }
}

TEST(FolderEntries, FindComparesPathsWithoutCaseWithinTheCount)
{
    // The last two paths are equal but for case, so a search for either must return the earlier
    // one.
    const UninstDir folders[] = {
        {1, 0, 0, "C:\\Suite\\A"},
        {1, 0, 0, "C:\\Suite\\B"},
        {1, 1, 0, "c:\\suite\\b"},
    };
    const UninstDir wanted = {1, 0, 0, "C:\\SUITE\\B"};
    EXPECT_EQ(&folders[1], UninstDir_Find(folders, &wanted, 3));
    // With a count of 1 only the first folder is looked at, so the match at index 1 stays out of
    // reach.
    EXPECT_EQ(nullptr, UninstDir_Find(folders, &wanted, 1));
    // A trailing backslash makes a different path; the comparison does not normalize it.
    const UninstDir other = {1, 0, 0, "C:\\Suite\\B\\"};
    EXPECT_EQ(nullptr, UninstDir_Find(folders, &other, 3));
}

TEST(FolderEntries, AllSharedOnlyWhenNoneIsUnshared)
{
    const UninstDir folders[] = {
        {1, 1, 0, "C:\\a"},
        {1, 1, 1, "C:\\b"},
        {1, 0, 1, "C:\\c"},
    };
    // No folders at all count as all shared; the third folder, the only unshared one, turns the
    // answer to 0 once the count takes it in.
    EXPECT_EQ(1, UninstDir_AreAllDirsShared(folders, 0));
    EXPECT_EQ(1, UninstDir_AreAllDirsShared(folders, 2));
    EXPECT_EQ(0, UninstDir_AreAllDirsShared(folders, 3));
}

}  // namespace
