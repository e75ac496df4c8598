// The snapshot of the prefix against the real file system, registry and profile
// functions, and the comparison that the end-to-end tests rest on.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlwapi.h>

#include "prefix_snapshot_win32.h"
#include "test_process_win32.h"
#include "test_scratch_win32.h"

namespace {

// The parent of each scene's own key. The clean-up deletes it only when nothing is left in it, so
// a scene of another run that is still at work keeps its key.
const char kTestKey[] = "Software\\Duskmere Snapshot Test";

// SHSetValueA makes the sub-key when it is missing, so the tests need no step that creates keys.
// An empty NAME writes the unnamed value, which a snapshot lists as "|@".
bool SetString(const std::string& subKey, const char* name, const char* value)
{
    return SHSetValueA(HKEY_CURRENT_USER, subKey.c_str(), name, REG_SZ, value,
                       DWORD(strlen(value) + 1)) == ERROR_SUCCESS;
}

// Everything the test made, taken away also after a failed assertion.
struct Scene {
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the folder, the key and the section are built from it.
    std::string unique = UniqueTestName("scene");
    std::string folder = "C:\\snapshot-test-" + unique;
    std::string key = std::string(kTestKey) + "\\" + unique;
    std::string section = "Snapshot " + unique;

    ~Scene()
    {
        // Resets the attributes of each entry before deleting it, which the file that a test makes
        // read-only needs.
        ScratchFolder::RemoveAll(folder);
        SHDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
        SHDeleteEmptyKeyA(HKEY_CURRENT_USER, kTestKey);
        WriteProfileStringA("Desktop", ("Snapshot" + unique).c_str(), nullptr);
        // With no value given, the call above removes one entry; with no key name either, these
        // two remove the whole section.
        WriteProfileStringA(section.c_str(), nullptr, nullptr);
        WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, "system.ini");
    }
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Kind and item of each change, one a line.
std::string KindsAndItems(const std::vector<SnapshotChange>& changes)
{
    std::string text;
    // The enumerators of Kind are the characters themselves, so a removed C:\suite comes out as "-
    // C:\suite".
    for (const SnapshotChange& change : changes)
        text += std::string(1, char(change.kind)) + " " + change.item + "\n";
    return text;
}

// Serial: the whole prefix is compared, which a test running beside it would change.
TEST(PrefixSnapshot, SeesFilesRegistryAndProfileValuesAsTheProgramsDo)
{
    Scene scene;
    const std::string& f = scene.folder;
    ASSERT_TRUE(CreateDirectoryA(f.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(f + "\\changes.txt", "a"));
    ASSERT_TRUE(WriteWholeFile(f + "\\goes.txt", "a"));
    ASSERT_TRUE(WriteWholeFile(f + "\\stays.txt", "a"));
    ASSERT_TRUE(SetString(scene.key + "\\Goes", "Value", "1"));
    ASSERT_TRUE(SetString(scene.key, "Changes", "1"));
    ASSERT_TRUE(SetString(scene.key, "Stays", "1"));
    // [Desktop] lives in the registry on NT, a section of its own in the file.
    ASSERT_TRUE(WriteProfileStringA("Desktop", ("Snapshot" + scene.unique).c_str(), "1"));
    ASSERT_TRUE(WriteProfileStringA(scene.section.c_str(), "Goes", "1"));
    PrefixSnapshot before = PrefixSnapshot::Take();

    // One byte before and after, so the size alone would not give the change away.
    ASSERT_TRUE(WriteWholeFile(f + "\\changes.txt", "b"));
    ASSERT_TRUE(DeleteFileA((f + "\\goes.txt").c_str()));
    ASSERT_TRUE(CreateDirectoryA((f + "\\new").c_str(), nullptr));
    // Only an attribute changes here, neither content nor size, and the file must still be
    // reported as changed.
    ASSERT_TRUE(SetFileAttributesA((f + "\\stays.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_CURRENT_USER, (scene.key + "\\Goes").c_str()));
    ASSERT_TRUE(SetString(scene.key, "Changes", "2"));
    ASSERT_TRUE(SetString(scene.key, "", "default"));
    ASSERT_TRUE(WriteProfileStringA("Desktop", ("Snapshot" + scene.unique).c_str(), "2"));
    ASSERT_TRUE(WriteProfileStringA(scene.section.c_str(), "Goes", nullptr));
    ASSERT_TRUE(WritePrivateProfileStringA(scene.section.c_str(), "New", "1", "system.ini"));
    const std::vector<SnapshotChange> changes = CompareSnapshots(before, PrefixSnapshot::Take());

    // The expected text is compared letter by letter, so order and case count. Sub-keys of a key
    // stand before its values ("\Goes", then "|@", then "|Changes"). What was left alone, such as
    // the value Stays, must not appear, nor may the scene's folder itself, although entries came
    // and went in it. The Desktop value shows up twice, once as a registry value and once through
    // the profile functions.
    const std::string k = "HKCU\\" + scene.key;
    // win.ini and system.ini are files of drive C: too; the profile values say what in
    // them changed.
    EXPECT_EQ(Lines({
                  "~ " + f + "\\changes.txt",
                  "- " + f + "\\goes.txt",
                  "+ " + f + "\\new",
                  "~ " + f + "\\stays.txt",
                  "~ C:\\windows\\system.ini",
                  "~ C:\\windows\\win.ini",
                  "~ HKCU\\Control Panel\\Desktop|Snapshot" + scene.unique,
                  "- " + k + "\\Goes",
                  "- " + k + "\\Goes|Value",
                  "+ " + k + "|@",
                  "~ " + k + "|Changes",
                  "+ system.ini [" + scene.section + "] New",
                  "~ win.ini [desktop] Snapshot" + scene.unique,
                  "- win.ini [" + scene.section + "] Goes",
              }),
              KindsAndItems(changes))
        << DescribeChanges(changes);
}

TEST(PrefixSnapshot, SavedAndLoadedKeepsEveryCharacter)
{
    PrefixSnapshot snapshot;
    snapshot.items["HKCU\\Key|tab\there"] = "REG_SZ \"line\r\nbreak 100% \x01\"";
    snapshot.items["C:\\caf\xe9"] = "file 1 bytes";
    ScratchFolder scratch;
    ASSERT_TRUE(snapshot.Save(scratch / "snapshot.txt"));
    PrefixSnapshot loaded;
    ASSERT_TRUE(PrefixSnapshot::Load(scratch / "snapshot.txt", &loaded));
    // Map equality compares the strings exactly, so a change of case would show here although the
    // item order ignores case.
    EXPECT_EQ(snapshot.items, loaded.items);
    EXPECT_FALSE(PrefixSnapshot::Load(scratch / "missing.txt", &loaded));
}

PrefixSnapshot Snapshot(const std::map<std::string, std::string>& items)
{
    PrefixSnapshot snapshot;
    snapshot.items.insert(items.begin(), items.end());
    return snapshot;
}

TEST(PrefixSnapshot, UnexplainedChangesAreExactlyWhatTheExpectationsLeaveOpen)
{
    const PrefixSnapshot before = Snapshot({
        {"C:\\suite", "folder"},
        {"C:\\suite\\a.dll", "file 1 bytes"},
        {"C:\\suiteB\\b.dll", "file 1 bytes"},
        {"HKCU\\Software\\Suite", "key"},
        {"HKCU\\Software\\Suite|Mode", "REG_SZ \"1\""},
        {"win.ini [Desktop] Modules", "\"a b\""},
        {"HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|Old (TrueType)", "x"},
    });
    const PrefixSnapshot after = Snapshot({
        {"C:\\suiteB\\b.dll", "file 2 bytes"},
        {"HKCU\\Software\\Suite", "key"},
        {"win.ini [Desktop] Modules", "\"b\""},
        {"C:\\new.txt", "file 1 bytes"},
        // Wine's own: fonts it found on the host, recorded when a program draws.
        {"HKCU\\Software\\Wine\\Fonts\\External Fonts|New (TrueType)", "y"},
        {"HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|New (TrueType)", "y"},
    });
    const std::vector<SnapshotChange> changes = CompareSnapshots(before, after);
    // The cases below rest on this list. The two added "New (TrueType)" values are absent because
    // CompareSnapshots leaves them out, while the removed "Old (TrueType)" under the same HKLM key
    // still counts. The unchanged key HKCU\Software\Suite gives no line either.
    ASSERT_EQ(Lines({
                  "+ C:\\new.txt",
                  "- C:\\suite",
                  "- C:\\suite\\a.dll",
                  "~ C:\\suiteB\\b.dll",
                  "- HKCU\\Software\\Suite|Mode",
                  "- HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|Old (TrueType)",
                  "~ win.ini [Desktop] Modules",
              }),
              KindsAndItems(changes));

    const std::string fonts = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    // Six entries explain seven changes: "- c:\SUITE\*" covers both C:\suite and C:\suite\a.dll,
    // and in another case at that. After a registry key "\*" also reaches the values, so "-
    // HKCU\Software\Suite\*" accounts for the removed Suite|Mode.
    const std::vector<std::string> exact = {"- c:\\SUITE\\*",
                                            "~ C:\\suiteB\\*",
                                            "+ C:\\new.txt",
                                            "- HKCU\\Software\\Suite\\*",
                                            "~ win.ini [Desktop] Modules",
                                            "- " + fonts + "\\*"};
    // An empty reportedLines asks for an empty report; otherwise the report may say more than what
    // is listed. "? nothing" matches no change and must still not be reported, while a change of
    // the wrong kind must give two complaints: the change itself and the expectation that went
    // unmet.
    struct Case {
        const char* label;
        std::vector<std::string> expected;
        std::vector<std::string> reportedLines;  // each must stand in the report
    } cases[] = {
        {"exact", exact, {}},
        {"optional entries", {"? C:\\*", "? HKCU\\*", "? HKLM\\*", "? win.ini*", "? nothing"}, {}},
        {"an unexpected change",
         {"- C:\\suite\\*", "? HKCU\\*", "? HKLM\\*", "? win.ini*"},
         {"changed, but not expected to:", "+ C:\\new.txt  file 1 bytes",
          "~ C:\\suiteB\\b.dll  file 1 bytes -> file 2 bytes"}},
        // "C:\suite\*" names C:\suite and what is below it, not C:\suiteB.
        {"a sibling with the same beginning",
         {"? C:\\new.txt", "- C:\\suite\\*", "? HKCU\\*", "? HKLM\\*", "? win.ini*"},
         {"~ C:\\suiteB\\b.dll"}},
        {"the wrong kind",
         {"? C:\\*", "? HKLM\\*", "? win.ini*", "~ HKCU\\Software\\Suite|Mode"},
         {"- HKCU\\Software\\Suite|Mode", "expected, but did not happen:\n~ HKCU"}},
        {"an expected change that did not happen",
         {"? *", "+ C:\\other.txt"},
         {"expected, but did not happen:\n+ C:\\other.txt\n"}},
        {"a malformed entry", {"? *", "C:\\suite"}, {"not an expected change"}},
    };
    for (const Case& c : cases) {
        const std::string report = UnexplainedChanges(changes, c.expected);
        if (c.reportedLines.empty()) {
            EXPECT_EQ("", report) << c.label;
            continue;
        }
        for (const std::string& line : c.reportedLines) {
            EXPECT_NE(std::string::npos, report.find(line)) << c.label << ":\n" << report;
        }
    }
}

// The program scripts take snapshots with, as its own process; the snapshots land on
// drive T:, outside what they record.
TEST(PrefixSnapshot, TheProgramComparesSavedSnapshotsWithAnExpectationFile)
{
    Scene scene;
    const std::string before = "T:\\snapshot-" + scene.unique + "-before.txt";
    const std::string after = "T:\\snapshot-" + scene.unique + "-after.txt";
    const std::string expectation = "T:\\snapshot-" + scene.unique + "-expected.txt";
    // Yields the program's exit code. A program that cannot be started and one that has not ended
    // within a minute both give ~0, which cannot be mistaken for the codes expected below (0, 1
    // and 2).
    auto run = [](const std::string& arguments) -> DWORD {
        ChildProcess tool;
        if (!tool.Start("T:\\prefix_snapshot.exe " + arguments))
            return ~DWORD(0);
        return tool.ExitCode(60000);
    };
    ASSERT_EQ(0u, run("take " + before));
    ASSERT_TRUE(CreateDirectoryA(scene.folder.c_str(), nullptr));
    ASSERT_EQ(0u, run("take " + after));
    // The file has a comment line and CR LF line ends, both of which the program has to accept.
    ASSERT_TRUE(WriteWholeFile(expectation, "# the scene's folder\r\n+ " + scene.folder + "\r\n"));
    EXPECT_EQ(0u, run("compare " + before + " " + after + " " + expectation));
    // Replaces the file whole. The folder was added, not removed, so the expectation no longer
    // fits and the program exits with 1.
    ASSERT_TRUE(WriteWholeFile(expectation, "- " + scene.folder + "\r\n"));
    EXPECT_EQ(1u, run("compare " + before + " " + after + " " + expectation));
    // Without an expectation file a difference alone is no failure, hence 0; a snapshot that
    // cannot be loaded gives 2.
    EXPECT_EQ(0u, run("compare " + before + " " + after));
    EXPECT_EQ(2u, run("compare " + before + " T:\\missing.txt"));
    for (const std::string& file : {before, after, expectation})
        DeleteFileA(file.c_str());
}

}  // namespace
