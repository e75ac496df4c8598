// Loading the package tree from real data files under Wine: the reader's profile rules,
// the merge of the two files, the "Packages" lists and their bounds, file entries and
// every message the loaders show, with its index and section.
#include "engine_test_win32.h"

#include <string.h>

#include <map>
#include <vector>

#include "module_resources_win32.h"

namespace {

// These three texts are compared whole with what the message box showed, so a changed word, or one
// of the two spaces before "UNINSTALL.INF", fails the tests. The formats go through wsprintfA, as
// their %s and %d expect.
const char kPackageMessage[] =
    "Couldn't load information about package %s from the uninstall data file.";
const char kMemoryMessage[] = "Couldn't get enough memory to build a list of items to uninstall.";
const char kFileMessage[] =
    "Couldn't load information about file %d in package %s from the uninstall data file.  "
    "UNINSTALL.INF may be corrupt. Please reinstall to get a valid version of UNINSTALL.INF.";

std::string PackageMessage(const std::string& package)
{
    char text[1000];
    wsprintfA(text, kPackageMessage, package.c_str());
    return text;
}

// The index comes before the package, in the order of the %d and %s of the format, and is printed
// as given, with no one added.
std::string FileMessage(int index, const std::string& package)
{
    char text[1000];
    wsprintfA(text, kFileMessage, index, package.c_str());
    return text;
}

// The folder comes back without its final backslash, so that a caller can join a file name with
// one of its own.
std::string ProgramFolderOfTests()
{
    char folder[MAX_PATH];
    GetSourcePath(nullptr, folder, MAX_PATH);
    RemoveTrailingBackslash(folder);
    return folder;
}

std::string TestProgramName()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // GetModuleFileNameA gives a full path for the running program, so there is a backslash to
    // find and the pointer is not null before the step past it.
    return strrchr(path, '\\') + 1;
}

using DataReader = EngineTest;

// Windows itself is the measure here: what GetPrivateProfileStringA returns for a key is the
// expected value, so the rules for quotes, blanks, comments and repeated keys are not written down
// a second time.
TEST_F(DataReader, AnswersAsTheProfileFunctionsInsideAndOutsideALoad)
{
    const std::string longValue(3000, 'v');
    Installed("S")
        .Set("Key", "  padded value  ")
        .Set("KEY", "second of two")
        .Set("Quoted", "\"a b\"")
        .Set("Single", "'x'")
        .Set("Half", "\"abc")
        .Line("NoEquals")
        .Line("; a comment=1")
        .Set("Long", longValue)
        .Set("Empty", "")
        .Set("Count", " 42x");
    ASSERT_TRUE(suite.WriteDataFiles());
    const std::string file = suite.DataFilePath(UninstallFixture::Installed);
    const char* keys[] = {"key",   "Quoted", "Single", "Half",   "NoEquals",
                          "Empty", "Count",  "Long",   "missing"};
    // The first pass reads with no load open, the second between UninstData_BeginLoad and
    // UninstData_EndLoad. Both must give the same answers.
    for (int inLoad = 0; inLoad < 2; ++inLoad) {
        if (inLoad)
            UninstData_BeginLoad();
        for (const char* key : keys) {
            char expected[4000];
            GetPrivateProfileStringA("S", key, "", expected, sizeof expected, file.c_str());
            char value[4000];
            // The section is asked for as " s " although the file has "S", so blanks around the
            // name and its case must not matter.
            int length = UninstData_ReadString(file.c_str(), " s ", key, value, sizeof value);
            EXPECT_STREQ(expected, value) << key << (inLoad ? " in a load" : "");
            // The buffer of 4000 holds even the value of 3000 characters, so strlen gives the full
            // length here. A missing key gives an empty string and 0.
            EXPECT_EQ((int)strlen(expected), length) << key;
        }
        // The full length of a value that does not fit, with its cut copy.
        char cut[100];
        // The return value tells the caller that the text was cut: 3000 comes back while the
        // buffer of 100 gets 99 characters and the closing NUL.
        EXPECT_EQ(3000, UninstData_ReadString(file.c_str(), "S", "Long", cut, sizeof cut));
        EXPECT_EQ(std::string(99, 'v'), cut);
        // The value is " 42x": the blank in front is skipped and reading stops at the first
        // character that is no digit. A missing key counts as 0, so it can't be told from a stored
        // 0.
        EXPECT_EQ(42u, UninstData_ReadCount(file.c_str(), "S", "Count"));
        EXPECT_EQ(0u, UninstData_ReadCount(file.c_str(), "S", "missing"));
        if (inLoad)
            UninstData_EndLoad();
    }
}

TEST_F(DataReader, ReadsSectionsOfEverySizeWholeOneAfterAnother)
{
    // Lengths of the section's text as the profile functions give it (every line with its
    // NUL), around the sizes a read may first ask for, in an order that grows and shrinks.
    const size_t lengths[] = {20, 2045, 2046, 2047, 2048, 100, 4094, 4095, 4096, 70000, 30};
    const size_t count = sizeof lengths / sizeof lengths[0];
    for (size_t i = 0; i < count; ++i) {
        // The number makes the last line differ from section to section, so text left over from
        // the section read before can't pass for the right answer.
        const std::string last = "Last=end" + std::to_string(i);
        // Both lines are counted with their NUL. For the first section of 20, "Last=end0" takes 10
        // and "Pad=" with its NUL takes 5, so the padding is 5 characters.
        const size_t pad = lengths[i] - (last.size() + 1) - (strlen("Pad=") + 1);
        // "Last" stands behind the padding, so a section read only in part loses it.
        Installed("S" + std::to_string(i)).Set("Pad", std::string(pad, 'p')).Line(last);
    }
    ASSERT_TRUE(suite.WriteDataFiles());
    const std::string file = suite.DataFilePath(UninstallFixture::Installed);
    // One load spans all the sections, so what was kept for a long section is still around when a
    // shorter one follows, as with 4096, 70000 and then 30.
    UninstData_BeginLoad();
    for (size_t i = 0; i < count; ++i) {
        const std::string section = "S" + std::to_string(i);
        const size_t lastLineLength = strlen("Last=end") + std::to_string(i).size();
        char value[100];
        UninstData_ReadString(file.c_str(), section.c_str(), "Last", value, sizeof value);
        EXPECT_EQ("end" + std::to_string(i), std::string(value)) << "section of " << lengths[i];
        char pad[100];
        // The 6 is "Pad=" and the NUL of each of the two lines. For the section of 20 that leaves
        // 20 - 9 - 6 = 5, the padding written above. The buffer is too small for the longer
        // values, but the returned length is still the whole one.
        EXPECT_EQ(static_cast<int>(lengths[i] - lastLineLength - 6),
                  UninstData_ReadString(file.c_str(), section.c_str(), "Pad", pad, sizeof pad))
            << "section of " << lengths[i];
    }
    UninstData_EndLoad();
}

// Whatever a load keeps of a file must end with UninstData_EndLoad. If it lived on, the second
// load would answer "old".
TEST_F(DataReader, ReadsAFileWrittenAfterALoadAnew)
{
    Installed("S").Set("Key", "old");
    ASSERT_TRUE(suite.WriteDataFiles());
    const std::string file = suite.DataFilePath(UninstallFixture::Installed);
    char value[100];
    UninstData_BeginLoad();
    UninstData_ReadString(file.c_str(), "S", "Key", value, sizeof value);
    EXPECT_STREQ("old", value);
    UninstData_EndLoad();
    // The write falls between the two loads. The new value is as long as the old one, so only the
    // text itself shows which was read.
    WritePrivateProfileStringA("S", "Key", "new", file.c_str());
    UninstData_BeginLoad();
    UninstData_ReadString(file.c_str(), "S", "Key", value, sizeof value);
    UninstData_EndLoad();
    EXPECT_STREQ("new", value);
}

TEST(PathTokensOnTheMachine, ExpandToThisMachinesFolders)
{
    char windows[MAX_PATH];
    char system[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    // The base folder is passed with its backslash and the result has just one. An "@" stays in
    // front of the expanded folder, and a path without a token comes back unchanged, still with 1
    // as the result.
    struct {
        const char* path;
        std::string expected;
    } const cases[] = {
        {"Base\\a.dll", "C:\\Suite\\a.dll"},
        {"@Windows\\win.ini", std::string("@") + windows + "\\win.ini"},
        {"System\\dm_snd.dll", std::string(system) + "\\dm_snd.dll"},
        {"C:\\Suite\\DMBase.dll", "C:\\Suite\\DMBase.dll"},
    };
    for (const auto& c : cases) {
        // The path is expanded in place, so the buffer needs room for the longer result and its
        // size goes along with the call.
        char path[DM_MAX_PATH];
        strcpy(path, c.path);
        EXPECT_EQ(1, Uninstall_InsertTrueBasePath("C:\\Suite\\", path, sizeof path)) << c.path;
        EXPECT_EQ(c.expected, path) << c.path;
    }
}

using TreeLoad = EngineTest;

TEST_F(TreeLoad, OnlyThePreviousFileGivesTheWholeTree)
{
    const std::string file = MakeSuiteFile("old.dll");
    Previous("Overall").Set("Name", "Suite").AddFile(file);
    // Starting from -1 shows that both codes were really set. An installed file that describes no
    // package is no error: it gives 0 as well.
    int installedCode = -1;
    int previousCode = -1;
    LoadTree(&installedCode, &previousCode);
    EXPECT_EQ(0, installedCode);
    EXPECT_EQ(0, previousCode);
    EXPECT_STREQ("Overall", root.name);
    EXPECT_STREQ("Suite", root.displayName);
    ASSERT_EQ(1u, root.fileCount);
    EXPECT_EQ(file, root.files[0].path);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TreeLoad, MergesTheTwoFilesWithTheFirstWinning)
{
    // The five characters of content are what the size check further down expects.
    const std::string both = MakeSuiteFile("both.dll", "12345");
    const std::string coreOld = MakeSuiteFile("core-old.dll");
    const std::string coreNew = MakeSuiteFile("core-new.dll");
    std::string upper = both;
    CharUpperA(&upper[0]);
    // The two files give this path with opposite flags, so deleteAtRestart tells which entry
    // survived the merge.
    Installed("Overall").Set("Packages", "Core").AddFile(both, false, false);
    Previous("Overall").Set("Packages", "core").AddFile(upper, true, true);
    Installed("Core").Set("Name", "Core files").AddFile(coreNew);
    // The name competes with the one in the first file and loses. The description has no rival and
    // fills the gap.
    Previous("Core").Set("Name", "Old core").Set("Description", "From before").AddFile(coreOld);
    LoadTree();

    ASSERT_EQ(1u, root.fileCount) << "the same path in any case is one entry";
    EXPECT_EQ(both, root.files[0].path);
    EXPECT_EQ(0u, root.files[0].deleteAtRestart) << "the entry of the first file";
    EXPECT_EQ(5u, root.files[0].size);
    ASSERT_EQ(1u, root.childCount) << "one record for the sub-package of both files";
    const UninstPkg& core = root.children[0];
    EXPECT_STREQ("Core", core.name);
    EXPECT_STREQ("Core files", core.displayName);
    EXPECT_STREQ("From before", core.description) << "the first file gave none";
    ASSERT_EQ(2u, core.fileCount);
    // Files of a merged package keep their order: those of the first file come first, those of the
    // second are appended.
    EXPECT_EQ(coreNew, core.files[0].path);
    EXPECT_EQ(coreOld, core.files[1].path);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TreeLoad, MergesSiblingsByNameIntoTheFirstRecordOfThatName)
{
    const char* const names[] = {"a", "b", "c", "d", "a2", "c2"};
    // The keys "a2" and "c2" are the files that only the previous data file lists for packages A
    // and C.
    std::map<std::string, std::string> files;
    for (const char* name : names)
        files[name] = MakeSuiteFile(std::string(name) + ".dll");
    Installed("Overall").Set("Packages", "A,B,C,A");
    Installed("A").AddFile(files["a"]);
    Installed("B").AddFile(files["b"]);
    Installed("C").AddFile(files["c"]);
    // Another order and case, and a name the first file did not list.
    Previous("Overall").Set("Packages", "c,D,a");
    Previous("c").AddFile(files["c2"]);
    Previous("D").AddFile(files["d"]);
    Previous("a").AddFile(files["a2"]);
    LoadTree();

    struct Expected {
        const char* name;
        std::vector<std::string> files;
    };
    const Expected expected[] = {
        {"A", {files["a"], files["a2"]}},
        {"B", {files["b"]}},
        {"C", {files["c"], files["c2"]}},
        {"A", {files["a"]}},  // the second record of a name takes nothing from the merge
        {"D", {files["d"]}},
    };
    // This has to stop the test when it fails, since the loop indexes the expected table by the
    // number of records loaded.
    ASSERT_EQ(sizeof expected / sizeof expected[0], root.childCount);
    for (uint32_t i = 0; i < root.childCount; ++i) {
        const UninstPkg& child = root.children[i];
        EXPECT_STREQ(expected[i].name, child.name) << "record " << i;
        // Collecting the paths first lets one comparison check their number, their order and their
        // text.
        std::vector<std::string> paths;
        for (uint32_t f = 0; f < child.fileCount; ++f)
            paths.push_back(child.files[f].path);
        EXPECT_EQ(expected[i].files, paths) << "record " << i;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TreeLoad, PackageListsKeepBlanksDropEmptyNamesAndRepeatNames)
{
    const std::string a = MakeSuiteFile("a.dll");
    const std::string b = MakeSuiteFile("b.dll");
    // Four pieces stand between the commas. The empty one is skipped without an error, which
    // leaves three records.
    Installed("Overall").Set("Packages", "A,, B,A");
    Installed("A").AddFile(a);
    Installed("B").AddFile(b);
    LoadTree();
    ASSERT_EQ(3u, root.childCount);
    EXPECT_STREQ("A", root.children[0].name);
    // The blank stays in the name; the profile functions find the section without it.
    EXPECT_STREQ(" B", root.children[1].name);
    ASSERT_EQ(1u, root.children[1].fileCount);
    EXPECT_EQ(b, root.children[1].files[0].path);
    EXPECT_STREQ("A", root.children[2].name) << "a name given twice gives two records";
    EXPECT_EQ(1u, root.children[2].fileCount);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TreeLoad, PackagesWithNothingToRemoveAreNotInTheTree)
{
    const std::string kept = MakeSuiteFile("kept.dll");
    const std::string sharedFolder = suite.Path("Shared");
    // The folder is really there, so the package is not left out merely because its folder is
    // missing.
    ASSERT_TRUE(suite.MakeFolder(sharedFolder));
    // "Missing" has no section at all. A listed name without a section is dropped like an empty
    // package and does not fail the load.
    Installed("Overall").Set("Packages", "Gone,OnlyShared,Missing,Kept");
    Installed("Gone").AddFile(suite.Path("deleted-since.dll"));
    Installed("OnlyShared").AddFolder(sharedFolder, true, false);
    Installed("Kept").AddFile(kept);
    LoadTree();
    ASSERT_EQ(1u, root.childCount);
    EXPECT_STREQ("Kept", root.children[0].name);
}

// Every malformed "Packages" list: message 5 naming the package whose list it is, and
// the load fails as a whole.
TEST_F(TreeLoad, RefusesListsThatPromiseTooMuchOrNeverEnd)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> lists;  // section, "Packages"
        // The package whose list is at fault, which is not always the one being loaded: the
        // message must name the list's owner.
        const char* named;
    };
    std::string chain;
    std::vector<std::pair<std::string, std::string>> deep;
    // This builds a chain of 32 lists: "Overall" names P1, P1 names P2, and so on until P31 names
    // P32. The load gives up at the list of P31, so that is the name reported.
    for (int i = 1; i <= 32; ++i)
        deep.push_back({i == 1 ? "Overall" : "P" + std::to_string(i - 1), "P" + std::to_string(i)});
    std::string many;
    // One name more than the bound allows. "Empty" has no section, so none of these would stay in
    // the tree, yet the bound is applied all the same.
    for (int i = 0; i < UNINST_MAX_PACKAGE_RECORDS + 1; ++i)
        many += i ? ",Empty" : "Empty";
    // In the ancestor case "Overall" leads to A, A to B, and B back to "a". The match ignores
    // case, and B is named because its list closes the circle.
    const Case cases[] = {
        {"trailing comma", {{"Overall", "A,"}}, "Overall"},
        {"trailing comma below", {{"Overall", "A"}, {"A", "B,"}}, "A"},
        {"itself", {{"Overall", "Overall"}}, "Overall"},
        {"an ancestor", {{"Overall", "A"}, {"A", "B"}, {"B", "a"}}, "B"},
        {"deeper than the bound", deep, "P31"},
        {"more records than the bound", {{"Overall", many}}, "Overall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Each case gets data files of its own, so sections of an earlier case can't leak into the
        // next.
        UninstallFixture own;
        for (const auto& list : c.lists) {
            auto& section = own.Section(UninstallFixture::Installed, list.first);
            section.Set("Packages", list.second);
            // Each package holds a file, so that none is dropped as empty.
            if (list.first != "Overall") {
                std::string path = own.Path(list.first + ".dll");
                own.MakeFile(path);
                section.AddFile(path);
            }
        }
        ASSERT_TRUE(own.WriteDataFiles());
        // The list of boxes outlives a case, so it is emptied for the count below to cover this
        // load alone.
        boxes().clear();
        UninstPkg tree;
        // The record is zeroed before UninstPkg_Load sees it, so a local variable's random
        // contents are not taken for pointers and counts.
        memset(&tree, 0, sizeof tree);
        std::string file = own.DataFilePath(UninstallFixture::Installed);
        EXPECT_EQ(UNINST_ALREADY_REPORTED, UninstPkg_Load(&tree, "Overall", file.c_str(), nullptr))
            << c.label;
        ASSERT_EQ(1u, boxes().size()) << c.label;
        EXPECT_EQ(PackageMessage(c.named), boxes()[0]) << c.label;
        EXPECT_EQ(0u, tree.childCount) << c.label;
        EXPECT_STREQ("", tree.name) << c.label << ": the failed load leaves an empty root";
        UninstPkg_SetEmpty(&tree);
    }
}

TEST_F(TreeLoad, ReadsALongPackageListWhole)
{
    const std::string file = MakeSuiteFile("last.dll");
    std::string list;
    // These names have no sections and drop out. With their commas they take 3190 characters, so
    // "Last" starts well behind the first 2001.
    for (int i = 0; i < 300; ++i)
        list += "Nothing" + std::to_string(i) + ",";
    list += "Last";  // past the 2001 characters the list was meant to hold
    // Guards the test's own premise: with a shorter list it would pass without proving anything.
    ASSERT_GT(list.size(), 2001u);
    Installed("Overall").Set("Packages", list);
    Installed("Last").AddFile(file);
    LoadTree();
    ASSERT_EQ(1u, root.childCount);
    EXPECT_STREQ("Last", root.children[0].name);
}

// File entries: which are kept, what they hold, and the progress counter moving for
// every entry that parsed.
TEST_F(TreeLoad, KeepsFilesThatArePresentAndWhole)
{
    const std::string present = MakeSuiteFile("present.dll", "1234567");
    const std::string longName = suite.Path(std::string(250, 'l'));
    auto& overall = Installed("Overall");
    // Blanks around the fields are ignored, and both " yes " and "Yikes" set their flag. The
    // fourth field does not become part of the path.
    overall.AddRawEntry("File", " yes , Yikes ," + present + " , ignored");
    overall.AddFile(suite.Path("absent.dll"));
    // A path marked with "@" is not kept, though the file behind it exists.
    overall.AddFile("@" + present);
    overall.AddFile(longName);                      // longer than a path holds
    overall.AddFile(suite.programFolder());         // a folder is no file
    // Neither "n" nor "1" sets a flag. Repeats within one data file stay, whereas the same path in
    // both files is merged into one entry.
    overall.AddRawEntry("File", "n,1," + present);  // the same path again: kept twice
    // The token expands to the folder of the running program, so this names a file that is certain
    // to exist.
    overall.AddFile("Base\\" + TestProgramName());
    // Lines longer than the 2001 characters read: the path's own comma came before the
    // cut, or the cut fell inside the path.
    overall.AddRawEntry("File", "N,N," + present + "," + std::string(2100, 'x'));
    // The cut falls inside this path and leaves exactly the name of another file.
    const std::string cutName = MakeSuiteFile("cut");
    // The 4 stands for the "N" and the ",N," around the padding. With a name of 30 characters the
    // padding is 1967, and 1 + 1967 + 3 + 30 makes 2001, so the cut falls right behind the name.
    // That file exists, so only noticing the cut keeps the wrong file out.
    const std::string padding(2001 - 4 - cutName.size(), ' ');
    overall.AddRawEntry("File", "N" + padding + ",N," + cutName + "-off.dll");
    // A start other than zero shows that the load adds to the caller's counter and does not reset
    // it: 10 and nine entries make 19.
    uint32_t progress = 10;
    LoadTree(nullptr, nullptr, &progress);

    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(19u, progress) << "every entry moves the counter, kept or not";
    ASSERT_EQ(4u, root.fileCount);
    // This is the line with 2100 characters of filler: its path was closed by a comma before the
    // cut, so it counts as whole.
    EXPECT_EQ(present, root.files[3].path);
    EXPECT_EQ(present, root.files[0].path);
    EXPECT_EQ(7u, root.files[0].size);
    EXPECT_EQ(1u, root.files[0].exists);
    EXPECT_EQ(1u, root.files[0].deleteAtRestart);
    EXPECT_EQ(1u, root.files[0].deleteShortcuts);
    EXPECT_EQ(present, root.files[1].path);
    EXPECT_EQ(0u, root.files[1].deleteAtRestart);
    EXPECT_EQ(0u, root.files[1].deleteShortcuts);
    EXPECT_EQ(ProgramFolderOfTests() + "\\" + TestProgramName(), root.files[2].path);
    EXPECT_GT(root.files[2].size, 0u);
}

TEST_F(TreeLoad, AMissingOrMalformedFileEntryIsReportedWithItsIndexAndPackage)
{
    struct Case {
        const char* label;
        // Given by hand, so that it can disagree with the number of lines that follow.
        const char* count;  // "FileCount" of "Core"
        std::vector<std::string> lines;
        int index;  // zero-based, as the message shows it
    };
    // Entry 0 parses in the first, second and last case, so the index reported is 1. The huge
    // count must end in the same message about entry 1 and not in the one about memory, so the
    // count alone may not decide how much is allocated up front.
    const Case cases[] = {
        {"count beyond the entries", "3", {"N,N,C:\\x"}, 1},
        {"two fields", "2", {"N,N,C:\\x", "N,C:\\y"}, 1},
        {"empty entry", "1", {""}, 0},
        {"a count no memory could hold", "15600000", {"N,N,C:\\x"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        UninstallFixture own;
        own.Section(UninstallFixture::Installed, "Overall").Set("Packages", "Core");
        auto& core = own.Section(UninstallFixture::Installed, "Core");
        core.Set("FileCount", c.count);
        for (const std::string& line : c.lines)
            core.AddRawEntry("File", line);
        ASSERT_TRUE(own.WriteDataFiles());
        boxes().clear();
        UninstPkg tree;
        memset(&tree, 0, sizeof tree);
        std::string file = own.DataFilePath(UninstallFixture::Installed);
        EXPECT_EQ(UNINST_ALREADY_REPORTED, UninstPkg_Load(&tree, "Overall", file.c_str(), nullptr))
            << c.label;
        // The error arises in "Core" while "Overall" is being loaded. The returned code tells the
        // level above that the user has already been told.
        ASSERT_EQ(1u, boxes().size()) << c.label << ": reported once, not again above";
        EXPECT_EQ(FileMessage(c.index, "Core"), boxes()[0]) << c.label;
        EXPECT_EQ(0u, tree.childCount) << c.label;
        UninstPkg_SetEmpty(&tree);
    }
}

// It stands in for realloc in the import table, so its signature and calling convention have to
// match. Like a realloc that fails, it returns null and leaves the old block alone.
void* __cdecl RefuseRealloc(void*, size_t)
{
    return nullptr;
}

TEST_F(TreeLoad, MemoryThatRunsOutIsReportedOnceAndEmptiesTheTree)
{
    const std::string a = MakeSuiteFile("a.dll");
    Installed("Overall").Set("Packages", "Core");
    Installed("Core").AddFile(a);
    // The files are written before the hook goes in, so that just the load runs without memory.
    ASSERT_TRUE(suite.WriteDataFiles());
    const std::string file = suite.DataFilePath(UninstallFixture::Installed);
    int code = 0;
    {
        // Every array grows through realloc; none can while the hook is in place.
        ImportHook noMemory(GetModuleHandleA(nullptr), "realloc",
                            reinterpret_cast<void*>(RefuseRealloc));
        // If the import was not found, realloc would still work and the test would say nothing
        // about running out of memory.
        ASSERT_TRUE(noMemory.Ok());
        code = UninstPkg_Load(&root, "Overall", file.c_str(), nullptr);
    }
    EXPECT_EQ(UNINST_ALREADY_REPORTED, code);
    ASSERT_EQ(1u, boxes().size()) << "reported by the package that ran out, not above it";
    EXPECT_EQ(kMemoryMessage, boxes()[0]);
    EXPECT_EQ(0u, root.childCount);
    // No half-built array may remain: the pointer is null along with the count.
    EXPECT_EQ(nullptr, root.children);
}

TEST_F(TreeLoad, ACancelStopsTheLoadSilently)
{
    const std::string a = MakeSuiteFile("a.dll");
    Installed("Overall").Set("Packages", "A,B");
    Installed("A").AddFile(a);
    Installed("B").AddFile(a);
    // Set before the load starts, so the load finds it on its way. Both packages hold a file that
    // exists, so an empty tree can only come from the cancel.
    Uninstall_SetCancelFlag(1);
    int code = 0;
    LoadTree(&code);
    // A cancel shares its code with an error already shown, so callers stop without a message of
    // their own.
    EXPECT_EQ(UNINST_ALREADY_REPORTED, code);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(0u, root.childCount);
}

}  // namespace
