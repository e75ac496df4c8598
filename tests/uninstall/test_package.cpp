// The package tree's portable half: path tokens, "Packages" lists, entry fields, the
// records' memory, the selection flags and the queries.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "package.h"
#include "test_codepage.h"

namespace {

// Checks the package code on memory alone: the paths are plain strings that need not exist on the
// disk. Tokens are expanded against three fixed folders, lists and entry fields are parsed, and
// the growing arrays and the hash index are tried by themselves. The later tests share a small
// tree of packages, built afresh for each test, whose remove flags decide what the sizes, the
// counts and the keep set include. Memory handed out by the code under test is given back through
// its own release functions.
const char kBase[] = "C:\\Suite";
const char kWindows[] = "C:\\WINDOWS";
const char kSystem[] = "C:\\WINDOWS\\system32";

// The result is 1 for a path that is fine as it stands, too, and 0 only for a refusal; the path is
// compared in both cases.
struct TokenCase {
    const char* path;
    int result;
    const char* expected;  // the path afterwards
};

// The function rewrites the path in place, so each case works on a copy in a full-size buffer. The
// count is passed along because the array arrives as a pointer.
void CheckTokens(const TokenCase* cases, size_t count, const char* base = kBase)
{
    for (size_t i = 0; i < count; ++i) {
        char path[DM_MAX_PATH];
        strcpy(path, cases[i].path);
        EXPECT_EQ(cases[i].result,
                  Uninstall_ExpandPathToken(base, kWindows, kSystem, path, sizeof path))
            << "case " << i << ": " << cases[i].path;
        EXPECT_STREQ(cases[i].expected, path) << "case " << i;
    }
}

// One leading "@" is stepped over and kept: "@Windows\Base\x" has Windows replaced and Base left
// alone. A second "@" belongs to the name, so "@@Base" is no token.
TEST(PathTokens, ExpandOnlyAWholeFirstComponent)
{
    // clang-format off
    const TokenCase cases[] = {
        /*  0 */ {"Base\\dm.dll", 1, "C:\\Suite\\dm.dll"},
        /*  1 */ {"Base", 1, "C:\\Suite"},
        /*  2 */ {"@Base\\dm.dll", 1, "@C:\\Suite\\dm.dll"},
        /*  3 */ {"Windows\\win.ini", 1, "C:\\WINDOWS\\win.ini"},
        /*  4 */ {"System\\dm_snd.dll", 1, "C:\\WINDOWS\\system32\\dm_snd.dll"},
        // Only the first component is a token; later ones are folders' names.
        /*  5 */ {"Base\\System\\x", 1, "C:\\Suite\\System\\x"},
        /*  6 */ {"System\\Base\\x", 1, "C:\\WINDOWS\\system32\\Base\\x"},
        /*  7 */ {"@Windows\\Base\\x", 1, "@C:\\WINDOWS\\Base\\x"},
        // A path that begins with a drive, a backslash or "\\\\" is used as written, and
        // so is a relative one whose token stands further on.
        /*  8 */ {"D:\\old\\Windows\\x.ini", 1, "D:\\old\\Windows\\x.ini"},
        /*  9 */ {"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\x.lnk", 1, "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\x.lnk"},
        /* 10 */ {"D:\\Tools\\System\\x.dll", 1, "D:\\Tools\\System\\x.dll"},
        /* 11 */ {"\\Windows\\x.ini", 1, "\\Windows\\x.ini"},
        /* 12 */ {"\\\\host\\share\\System\\x.dll", 1, "\\\\host\\share\\System\\x.dll"},
        /* 13 */ {"@D:\\Base\\x", 1, "@D:\\Base\\x"},
        /* 14 */ {"old\\Windows\\x.ini", 1, "old\\Windows\\x.ini"},
        /* 15 */ {"@@Base\\x", 1, "@@Base\\x"},
        // Tokens inside names, or in another case, are no tokens.
        /* 16 */ {"C:\\Suite\\DMBase.dll", 1, "C:\\Suite\\DMBase.dll"},
        /* 17 */ {"Windowsill\\a", 1, "Windowsill\\a"},
        /* 18 */ {"C:\\Basement\\a", 1, "C:\\Basement\\a"},
        /* 19 */ {"base\\a", 1, "base\\a"},
        /* 20 */ {"C:\\Systems", 1, "C:\\Systems"},
        /* 21 */ {"", 1, ""},
    };
    // clang-format on
    CheckTokens(cases, sizeof cases / sizeof cases[0]);
}

// Joined as given, the base would leave two backslashes before "a".
TEST(PathTokens, BaseFolderLosesItsTrailingBackslash)
{
    const TokenCase cases[] = {{"Base\\a", 1, "C:\\Suite\\a"}};
    CheckTokens(cases, 1, "C:\\Suite\\");
}

TEST(PathTokens, RefuseWhatWouldNotFitOrHasNoFolder)
{
    std::string longName(250, 'n');
    // The token's four letters become the eight of "C:\Suite", so a path grows by 4: this one goes
    // from 255 characters to 259.
    const std::string fits = "Base\\" + std::string(259 - 9, 'f');  // 9 + 250 = 259
    // One "f" more would give 260 characters, which leaves no room for the terminator.
    const std::string tooLong = "Base\\" + std::string(259 - 8, 'f');
    char path[DM_MAX_PATH];

    strcpy(path, fits.c_str());
    EXPECT_EQ(1, Uninstall_ExpandPathToken(kBase, kWindows, kSystem, path, sizeof path));
    EXPECT_EQ(259u, strlen(path));

    strcpy(path, tooLong.c_str());
    EXPECT_EQ(0, Uninstall_ExpandPathToken(kBase, kWindows, kSystem, path, sizeof path));
    EXPECT_EQ(tooLong, path) << "a refused path is left as it was";

    // "C:\Suite\abc" is 12 characters long and needs 13 bytes with its terminator, so a size of 12
    // is one too small.
    strcpy(path, "Base\\abc");
    EXPECT_EQ(0, Uninstall_ExpandPathToken(kBase, kWindows, kSystem, path, 12));
    EXPECT_STREQ("Base\\abc", path);

    // An unknown folder would put the file at the root of the current drive.
    strcpy(path, "Base\\x");
    // A base of a single backslash is refused like an empty one, as nothing is left of it once its
    // trailing backslash is dropped.
    EXPECT_EQ(0, Uninstall_ExpandPathToken("", kWindows, kSystem, path, sizeof path));
    EXPECT_EQ(0, Uninstall_ExpandPathToken("\\", kWindows, kSystem, path, sizeof path));
    EXPECT_STREQ("Base\\x", path);
}

// Read byte by byte, the first row would seem to have a separator before Base. Read by characters,
// Base is only the end of a longer first name and is not replaced.
TEST(PathTokensDbcs, TrailByteBackslashEndsNoFirstComponent)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    const TokenCase cases[] = {
        // 0x95 0x5C is one character whose trail byte equals a backslash.
        {"\x95\\Base\\a", 1, "\x95\\Base\\a"},
        {"C:\\\x95\\\\Base\\a", 1, "C:\\\x95\\\\Base\\a"},
    };
    CheckTokens(cases, sizeof cases / sizeof cases[0]);
}

TEST(CountCharInString, StepsOverDoubleByteCharacters)
{
    EXPECT_EQ(0, CountCharInString("", ','));
    EXPECT_EQ(2, CountCharInString("a,b,", ','));
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // Two of these bytes equal a backslash, but the first is the second half of a character, so
    // the count is 1.
    EXPECT_EQ(1, CountCharInString("\x95\x5C\\a", '\\'));
}

std::vector<std::string> Split(const char* list)
{
    // The splitter takes a writable string, so it gets a copy, terminator included, which has to
    // live as long as the names are read.
    std::vector<char> text(list, list + strlen(list) + 1);
    // One slot more than there are commas, the most names a list can have. The slots start as
    // NULL, so one that is never filled can be told from an empty name.
    std::vector<char*> names(CountCharInString(list, ',') + 1);
    uint32_t promised = UninstPkg_SplitPackageList(text.data(), names.data());
    std::vector<std::string> out;
    for (uint32_t i = 0; i < promised; ++i)
        out.push_back(names[i] ? std::string("[") + names[i] + "]" : "<none>");
    return out;
}

// Nothing is trimmed or merged: the blank in " Extra" stays and a repeated name is listed twice. A
// caller that goes by the returned count has to expect NULL for the last name.
TEST(PackageList, NamesStandExactlyBetweenTheCommas)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(Names{}, Split(""));
    EXPECT_EQ((Names{"[Core]"}), Split("Core"));
    EXPECT_EQ((Names{"[Core]", "[ Extra]"}), Split("Core, Extra"));
    EXPECT_EQ((Names{"[A]", "[]", "[B]"}), Split("A,,B"));
    EXPECT_EQ((Names{"[A]", "[A]"}), Split("A,A"));
    // A list ending in a comma promises a name that is not there.
    EXPECT_EQ((Names{"[A]", "<none>"}), Split("A,"));
    EXPECT_EQ((Names{"[]", "<none>"}), Split(","));
}

// Only the first character decides, so "yikes" is a yes while " Y" with its blank is a no. A NULL
// field is a no as well.
TEST(EntryFields, YesIsAnInitialYOfEitherCase)
{
    struct {
        const char* field;
        int yes;
    } const cases[] = {{"Y", 1}, {"y", 1}, {"Yes", 1}, {"yikes", 1}, {"N", 0},
                       {"", 0},  {"1", 0}, {" Y", 0},  {"true", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.yes, UninstEntry_IsYes(c.field)) << "\"" << c.field << "\"";
    EXPECT_EQ(0, UninstEntry_IsYes(nullptr));
}

TEST(EntryFields, KeysCountFromOneAndPathsMustFit)
{
    char key[UNINST_ENTRY_KEY_SIZE];
    UninstEntry_FormKey("File", 0, key);
    EXPECT_STREQ("File1", key);
    // The highest index whose key number still fits 32 bits: 4294967294 gives 4294967295. The key
    // buffer must hold these ten digits after the section word.
    UninstEntry_FormKey("SystemEdit", 4294967294u, key);
    EXPECT_STREQ("SystemEdit4294967295", key);

    char path[DM_MAX_PATH];
    EXPECT_EQ(1, UninstEntry_CopyPath(path, std::string(259, 'p').c_str()));
    EXPECT_EQ(259u, strlen(path));
    // A path that is too long leaves an empty string and not a shortened one, unlike the token
    // expansion, which leaves its path as it was.
    EXPECT_EQ(0, UninstEntry_CopyPath(path, std::string(260, 'p').c_str()));
    EXPECT_STREQ("", path);
}

// Reading skips a leading blank and sign and stops at the first character that is no digit, so
// "4x" is 4 and "x4" is 0. Values wrap at 32 bits: 4294967297 is 2^32 + 1 and reads as 1.
TEST(EntryFields, CountsReadAsTheProfileFunctionsReadIntegers)
{
    struct {
        const char* text;
        uint32_t count;
    } const cases[] = {{"", 0},
                       {"12", 12},
                       {" 7", 7},
                       {"+3", 3},
                       {"4x", 4},
                       {"x4", 0},
                       {"-1", UINT32_MAX},
                       {"4294967297", 1},
                       {"15600000", 15600000}};
    for (const auto& c : cases)
        EXPECT_EQ(c.count, UninstEntry_ParseCount(c.text)) << "\"" << c.text << "\"";
}

TEST(ArrayGrowth, GrowsByDoublingAndZeroesNewRecords)
{
    UninstFile* files = nullptr;
    uint32_t capacity = 0;
    for (uint32_t i = 0; i < 100; ++i) {
        // Called with the number of records in use before each new one, so that index i is valid
        // afterwards. The array may move as it grows, which is why its address is passed.
        ASSERT_EQ(1, UninstArray_Grow(&files, &capacity, i));
        ASSERT_GT(capacity, i);
        EXPECT_EQ(0u, files[i].size) << i;
        files[i].size = i;
    }
    // Doubling has to go past 64 to hold 100 records, and the next step is 128.
    EXPECT_EQ(128u, capacity);
    EXPECT_EQ(99u, files[99].size);
    uint32_t count = 100;
    // Clears the pointer and the count. The capacity is not passed, so it keeps its old value and
    // has to be reset before the array is grown again.
    UninstArray_Release(&files, &count);
    EXPECT_EQ(nullptr, files);
    EXPECT_EQ(0u, count);

    // A size that would overflow is refused, not wrapped.
    void* block = nullptr;
    // Twice 0x80000000 is 2^32, which becomes 0 in 32 bits; unchecked, the growth would end in a
    // block far too small for its records.
    uint32_t huge = 0x80000000u;
    EXPECT_EQ(0, UninstArray_GrowBytes(&block, &huge, huge, 16));
    EXPECT_EQ(nullptr, block);
}

// The index is given hashes and record numbers but never the paths, so it cannot tell two texts
// with the same hash apart: a caller must still compare the text of each record it gets.
TEST(HashIndex, FindsEveryRecordOfAHashInOrderAndConfirmsNoCase)
{
    const char* paths[] = {"C:\\A\\x.dll", "c:\\a\\X.DLL", "C:\\B\\y.dll"};
    UninstHashIndex index;
    ASSERT_EQ(1, UninstHashIndex_Init(&index, 3));
    for (uint32_t i = 0; i < 3; ++i)
        UninstHashIndex_Add(&index, UninstText_HashNoCase(paths[i], 0), i);
    const uint32_t hash = UninstText_HashNoCase("C:\\a\\x.Dll", 0);
    // The cursor starts at 0 for each new search and carries the position from call to call.
    // Matches come in the order they were added, and UINT32_MAX ends them.
    uint32_t cursor = 0;
    EXPECT_EQ(0u, UninstHashIndex_Next(&index, hash, &cursor));
    EXPECT_EQ(1u, UninstHashIndex_Next(&index, hash, &cursor));
    EXPECT_EQ(UINT32_MAX, UninstHashIndex_Next(&index, hash, &cursor));
    UninstHashIndex_Free(&index);

    // A zeroed index that was never set up can be searched and holds nothing.
    UninstHashIndex empty = {};
    cursor = 0;
    EXPECT_EQ(UINT32_MAX, UninstHashIndex_Next(&empty, hash, &cursor));
    // The second argument takes part in the hash, so a lookup must use the same value as the Add
    // did.
    EXPECT_NE(UninstText_HashNoCase("a", 0), UninstText_HashNoCase("a", 1));
}

// A small tree built by hand: root (files of 10 and 20 bytes) with children A (5 bytes)
// and B, and B's child C (7 bytes, 2 files).
class Tree : public ::testing::Test {
protected:
    // The arrays come from calloc because UninstPkg_SetEmpty releases them in TearDown; arrays on
    // the stack would not do here. The zeroed memory also starts every package unmarked.
    void SetUp() override
    {
        memset(&root, 0, sizeof root);
        strcpy(root.name, "Overall");
        AddFiles(&root, {{"C:\\S\\r1", 10}, {"C:\\S\\r2", 20}});
        root.children = static_cast<UninstPkg*>(calloc(2, sizeof(UninstPkg)));
        root.childCount = 2;
        UninstPkg* a = &root.children[0];
        UninstPkg* b = &root.children[1];
        strcpy(a->name, "A");
        strcpy(b->name, "B");
        AddFiles(a, {{"C:\\S\\a", 5}});
        b->children = static_cast<UninstPkg*>(calloc(1, sizeof(UninstPkg)));
        b->childCount = 1;
        strcpy(b->children[0].name, "C");
        AddFiles(&b->children[0], {{"C:\\S\\c1", 3}, {"C:\\S\\c2", 4}});
        // B gets a folder and an edit so that the clone test has something to see left out.
        b->folders = static_cast<UninstDir*>(calloc(1, sizeof(UninstDir)));
        b->folderCount = 1;
        b->edits = static_cast<SystemEdit*>(calloc(1, sizeof(SystemEdit)));
        b->editCount = 1;
    }
    void TearDown() override { UninstPkg_SetEmpty(&root); }

    struct FileSpec {
        const char* path;
        uint32_t size;
    };
    // Allocates the exact number of records, so it may be called only once per package: a second
    // call would lose the first array and write past the new one.
    static void AddFiles(UninstPkg* package, std::initializer_list<FileSpec> specs)
    {
        package->files = static_cast<UninstFile*>(calloc(specs.size(), sizeof(UninstFile)));
        for (const FileSpec& spec : specs) {
            UninstFile* file = &package->files[package->fileCount++];
            strcpy(file->path, spec.path);
            file->size = spec.size;
            // Set by hand, as these files are not on the disk.
            file->exists = 1;
        }
    }
    UninstPkg* A() { return &root.children[0]; }
    UninstPkg* B() { return &root.children[1]; }
    UninstPkg* C() { return &B()->children[0]; }

    UninstPkg root;
};

// A package's files count as selected when its own flag is set, whatever its parent's flag says: C
// alone gives 2 files and 7 bytes though B and the root are unmarked.
TEST_F(Tree, SizesAndCountsFollowTheRemoveFlags)
{
    EXPECT_EQ(30u, UninstPkg_GetFileSizes(&root));
    // The whole tree is 30 + 5 + 7 = 42 bytes, while the call above counts only the root's own
    // files.
    EXPECT_EQ(42u, UninstPkg_GetTotalPkgsSize(&root));
    EXPECT_EQ(5u, UninstPkg_GetTotalFiles(&root));
    EXPECT_EQ(0u, UninstPkg_GetRemovePkgsSize(&root));
    EXPECT_EQ(0, UninstPkg_AreAnyPkgsMarkedForRemoval(&root));

    C()->remove = 1;  // one leaf marked
    EXPECT_EQ(2u, UninstPkg_GetTotalSelectedFiles(&root));
    EXPECT_EQ(7u, UninstPkg_GetRemovePkgsSize(&root));
    EXPECT_EQ(1, UninstPkg_AreAnyPkgsMarkedForRemoval(&root));
    EXPECT_EQ(0, UninstPkg_AreAllChildPkgsSelected(&root));
    EXPECT_EQ(1, UninstPkg_AreAllChildPkgsDeselected(&root)) << "C is not a direct child";
    // B itself is not marked; only its direct children are asked about, and C is its only one.
    EXPECT_EQ(1, UninstPkg_AreAllChildPkgsSelected(B()));
    EXPECT_EQ(1, UninstPkg_AreAllChildPkgsSelected(A())) << "no sub-packages";

    // Marks B together with C below it. The root stays unmarked, so with A the sum is 5 + 7 = 12,
    // without the root's 30.
    UninstPkg_SetRemoveFlags(B(), 1);
    A()->remove = 1;
    EXPECT_EQ(1, UninstPkg_AreAllChildPkgsSelected(&root));
    EXPECT_EQ(0, UninstPkg_AreAllChildPkgsDeselected(&root));
    EXPECT_EQ(12u, UninstPkg_GetRemovePkgsSize(&root));
    UninstPkg_SetRemoveFlags(&root, 1);
    EXPECT_EQ(42u, UninstPkg_GetRemovePkgsSize(&root));
    EXPECT_EQ(5u, UninstPkg_GetTotalSelectedFiles(&root));
}

TEST_F(Tree, SizesWrapAtThirtyTwoBits)
{
    // Adding 20 and 12 to 0xFFFFFFF0 gives 2^32 + 16, so the total comes out as 16.
    root.files[0].size = 0xFFFFFFF0u;
    EXPECT_EQ(0xFFFFFFF0u + 20u + 12u, UninstPkg_GetTotalPkgsSize(&root));
}

TEST_F(Tree, CloneCopiesFilesAndChildrenButNoFoldersOrEdits)
{
    B()->remove = 1;
    UninstPkg copy;
    // Garbage in the target shows that Clone neither reads nor frees what was there. A target that
    // owns arrays must therefore be emptied first, or they leak.
    memset(&copy, 0xCD, sizeof copy);  // overwritten, not emptied first
    ASSERT_EQ(1, UninstPkg_Clone(&copy, &root));
    EXPECT_STREQ("Overall", copy.name);
    ASSERT_EQ(2u, copy.childCount);
    EXPECT_NE(root.children, copy.children);
    const UninstPkg& b = copy.children[1];
    EXPECT_EQ(1u, b.remove);
    // Counts and pointers are cleared together, so nothing in the copy refers to the original's
    // folders or edits.
    EXPECT_EQ(0u, b.folderCount);
    EXPECT_EQ(nullptr, b.folders);
    EXPECT_EQ(0u, b.editCount);
    EXPECT_EQ(nullptr, b.edits);
    ASSERT_EQ(1u, b.childCount);
    ASSERT_EQ(2u, b.children[0].fileCount);
    EXPECT_STREQ("C:\\S\\c2", b.children[0].files[1].path);
    EXPECT_NE(C()->files, b.children[0].files);
    EXPECT_EQ(42u, UninstPkg_GetTotalPkgsSize(&copy));

    // A selection made on the clone is taken back.
    UninstPkg_SetRemoveFlags(&copy, 0);
    copy.children[1].children[0].remove = 1;
    // The target comes first, the source second. Flags are overwritten and not merged: B loses its
    // 1 and C gains one.
    UninstPkg_CopyRemoveFlags(&root, &copy);
    EXPECT_EQ(0u, B()->remove);
    EXPECT_EQ(1u, C()->remove);
    // The clone has arrays of its own, so it is released here and the original separately in
    // TearDown.
    UninstPkg_SetEmpty(&copy);
    EXPECT_EQ(0u, copy.childCount);
    EXPECT_EQ(nullptr, copy.children);
}

// Packages are paired by position, and a child without a partner keeps its flag: the root takes
// over the 0 from the small tree while A stays marked.
TEST_F(Tree, CopyRemoveFlagsPairsOnlyAsFarAsBothTreesReach)
{
    UninstPkg small;
    memset(&small, 0, sizeof small);
    small.remove = 1;
    UninstPkg_CopyRemoveFlags(&small, &root);  // root has children, small none
    EXPECT_EQ(0u, small.remove);
    UninstPkg_SetRemoveFlags(&root, 1);
    UninstPkg_CopyRemoveFlags(&root, &small);
    EXPECT_EQ(0u, root.remove);
    EXPECT_EQ(1u, A()->remove);
}

TEST_F(Tree, EmptyMeansNothingToRemoveButSharedFolders)
{
    EXPECT_EQ(0, UninstPkg_IsEmpty(&root));
    UninstPkg package;
    memset(&package, 0, sizeof package);
    EXPECT_EQ(1, UninstPkg_IsEmpty(&package));
    // These arrays live on the stack, so this package must not be passed to UninstPkg_SetEmpty.
    UninstDir folders[2] = {};
    folders[0].shared = 1;
    folders[1].shared = 1;
    package.folders = folders;
    package.folderCount = 2;
    EXPECT_EQ(1, UninstPkg_IsEmpty(&package));
    // A single folder that is not shared is enough to make the package count as not empty.
    folders[1].shared = 0;
    EXPECT_EQ(0, UninstPkg_IsEmpty(&package));
    package.folderCount = 0;
    SystemEdit edit = {};
    package.edits = &edit;
    package.editCount = 1;
    EXPECT_EQ(0, UninstPkg_IsEmpty(&package));
}

// B is not marked either, but it has no files of its own, so the set holds just the root's two.
TEST_F(Tree, KeepSetHoldsTheFilesOfPackagesThatStay)
{
    A()->remove = 1;
    C()->remove = 1;
    UninstKeepSet kept;
    ASSERT_EQ(1, UninstKeepSet_Build(&kept, &root));
    EXPECT_EQ(2u, kept.count);  // the root's own two files
    EXPECT_EQ(1, UninstKeepSet_Contains(&kept, "c:\\s\\R1"));
    EXPECT_EQ(0, UninstKeepSet_Contains(&kept, "C:\\S\\a"));
    // The folder is matched without regard to case, and with or without its trailing backslash.
    EXPECT_EQ(1, UninstKeepSet_AnyInFolder(&kept, "C:\\s"));
    EXPECT_EQ(1, UninstKeepSet_AnyInFolder(&kept, "C:\\s\\"));
    // A kept file's own path is not a folder that holds it: a match needs something below the
    // given path.
    EXPECT_EQ(0, UninstKeepSet_AnyInFolder(&kept, "C:\\S\\r1"));
    EXPECT_EQ(0, UninstKeepSet_AnyInFolder(&kept, "C:\\Other"));
    UninstKeepSet_Free(&kept);

    UninstPkg_SetRemoveFlags(&root, 1);
    // With everything marked, Build still succeeds and gives an empty set that can be asked and
    // freed like any other.
    ASSERT_EQ(1, UninstKeepSet_Build(&kept, &root));
    EXPECT_EQ(0u, kept.count);
    EXPECT_EQ(0, UninstKeepSet_Contains(&kept, "C:\\S\\r1"));
    UninstKeepSet_Free(&kept);
}

}  // namespace
