// uninstplan as its own process on an installed suite: the merged tree it prints, with
// what a complete uninstall would do, and nothing on the machine changed by it.
#include "engine_test_win32.h"

#include "test_process_win32.h"
#include "test_scratch_win32.h"

namespace {

// RunPlan puts the program's name directly behind this result, so the folder has to come back with
// its trailing backslash.
std::string ProgramFolder()
{
    char folder[MAX_PATH];
    GetSourcePath(nullptr, folder, MAX_PATH);
    return folder;
}

// Runs uninstplan on folder; its output goes to outputFile.  The exit code, or -1.
long RunPlan(const std::string& folder, const std::string& outputFile)
{
    // The TRUE makes the file handle inheritable; without it a child process could not write
    // through a handle that its parent opened.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return -1;
    ChildProcess plan;
    ChildProcess::Options options;
    options.output = output;
    plan.Start("\"" + ProgramFolder() + "uninstplan.exe\" \"" + folder + "\"", options);
    // The parent's copy is closed whether or not the start succeeded; a running child writes
    // through the handle it inherited.
    CloseHandle(output);
    // A child that did not start gives -1, the same as an output file that could not be created,
    // so a test's check for exit code 0 fails in both cases.
    return plan.started() ? static_cast<long>(plan.ExitCode(30000)) : -1;
}

// uninstplan's output on folder; its exit code goes to *code.
std::string Plan(const std::string& folder, long* code)
{
    // The text is read into the returned string before scratch goes out of scope, so callers never
    // depend on the folder.
    ScratchFolder scratch;
    const std::string output = scratch / "plan.txt";
    *code = RunPlan(folder, output);
    return ReadWholeFile(output);
}

using UninstPlan = EngineTest;

// Files, folders and packages each have present and absent cases, because the totals and the tree
// must count only what is there while absent entries are still listed as left alone.
TEST_F(UninstPlan, PrintsTheMergedTreeAndWhatWouldGoWithoutChangingAnything)
{
    // The contents are 10, 2 and 3 bytes long, so each file can be told by its size and the total
    // has to come to 15.
    const std::string core = MakeSuiteFile("core.dll", "0123456789");
    const std::string restart = MakeSuiteFile("inuse.dll", "12");
    const std::string shared = MakeSuiteFile("dm_shared.dll", "123");
    const std::string folder = suite.Path("Data");
    ASSERT_TRUE(suite.MakeFolder(folder));
    // With two uses recorded, giving up one leaves 1, which is why the plan must say keep and not
    // delete.
    ASSERT_TRUE(suite.SetSharedCount(shared, 2));
    ASSERT_TRUE(suite.SetRegistryString(HKEY_CURRENT_USER, "Settings", "Speed", "3"));
    Installed("Overall").Set("Name", "Duskmere").Set("Packages", "Core,Gone");
    // Names under Base are expected back as full paths in the suite: Base\Data, for instance, is
    // reported as suite.Path("Data").
    Installed("Core").Set("Name", "Core files").AddFile("Base\\core.dll");
    Installed("Core").AddFile(suite.Path("never-installed.dll"));
    // The last argument asks for removal with all contents; the one before it marks a shared
    // folder, which is kept.
    Installed("Core").AddFolder("Base\\Data", false, true);
    Installed("Core").AddFolder("Base\\Gone");
    // The edit names a value after its key, so only the value Speed is to go and not the whole
    // Settings key.
    Installed("Core").AddSystemEdit("N,N,N,RegKey,," +
                                    suite.RegistryPath(HKEY_CURRENT_USER, "Settings") + ",Speed,");
    // The only entry of this package is a file that does not exist, so Overall must count 1
    // sub-package although its list names two.
    Installed("Gone").AddFile(suite.Path("removed-before.dll"));
    Previous("Overall").Set("Packages", "Core");
    // Core is recorded in both data files and must come out as one package: 10 bytes from
    // uninstall.inf plus 2 and 3 from previous.inf make 3 files and 15 bytes. The first flag on
    // restart is what the plan reports as a delete at restart.
    Previous("Core").AddFile(restart, true, false).AddFile(shared);
    // uninstplan runs in a process of its own, so the entries gathered above reach it only through
    // the files written here.
    ASSERT_TRUE(suite.WriteDataFiles());

    long code = -1;
    const std::string text = Plan(suite.programFolder(), &code);
    ASSERT_EQ(0, code) << text;
    const std::string expected[] = {
        "program folder  " + suite.programFolder(),
        "data files      uninstall.inf present, previous.inf present",
        "start menu      (none: no shortcut is deleted)",
        "in all          3 files, 15 bytes",
        "package Overall \"Duskmere\": 0 files (0 bytes, 15 bytes with sub-packages), "
        "0 folders, 0 system edits, 1 sub-packages",
        "  package Core \"Core files\": 3 files (15 bytes, 15 bytes with sub-packages), "
        "1 folders, 1 system edits, 0 sub-packages",
        "    edit    present " + suite.RegistryPath(HKEY_CURRENT_USER, "Settings") +
            ": delete value Speed",
        "    file    present " + core + " (10 bytes): delete",
        "    file    present " + restart + " (2 bytes): delete at restart",
        "    file    present " + shared + " (3 bytes): keep, shared count 2 -> 1",
        "    file    absent  " + suite.Path("never-installed.dll") + ": left alone",
        "    folder  present " + folder + ": remove with all it holds",
        "    folder  absent  " + suite.Path("Gone") + ": left alone",
        "  package Gone: nothing present in uninstall.inf, left out of the tree",
        "    file    absent  " + suite.Path("removed-before.dll") + ": left alone",
    };
    // The line end is part of the search, so a printed line that goes on after the expected text
    // does not match. The order of the lines is not compared.
    for (const std::string& line : expected)
        EXPECT_NE(std::string::npos, text.find(line + "\r\n")) << line << "\n--- in ---\n" << text;
    // A package in the tree is printed with its name in quotes, so the quote keeps this search
    // from hitting the line that says Gone was left out.
    EXPECT_EQ(std::string::npos, text.find("package Gone \"")) << "not in the tree";

    // Nothing was changed.
    for (const std::string& path : {core, restart, shared, folder})
        EXPECT_TRUE(Exists(path)) << path;
    // The plan printed 2 -> 1, but that is only a forecast: the stored count must still be 2.
    EXPECT_EQ(2u, UninstFile_GetSharedCount(shared.c_str()));
    char value[10] = "";
    EXPECT_TRUE(GetRegistryStringValue(HKEY_CURRENT_USER, suite.RegistrySubKey("Settings").c_str(),
                                       "Speed", value, sizeof value));
}

TEST_F(UninstPlan, ASharedFileNamedAgainGivesUpNoSecondUse)
{
    // The spaces give the file a name that is not a valid 8.3 name, so its short path can be a
    // second spelling of it. The file has to exist before the short path can be asked for.
    const std::string shared = MakeSuiteFile("dm shared twice.dll", "123");
    char shortForm[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(shared.c_str(), shortForm, MAX_PATH), 0u);
    ASSERT_TRUE(suite.SetSharedCount(shared, 2));
    // One file is recorded in both data files under two spellings. If each gave up a use, the
    // count would go from 2 to 1 to 0 and a file others still need would be deleted.
    Installed("Overall").AddFile(shared);
    Previous("Overall").AddFile(shortForm);
    ASSERT_TRUE(suite.WriteDataFiles());

    long code = -1;
    const std::string text = Plan(suite.programFolder(), &code);
    ASSERT_EQ(0, code) << text;
    for (const std::string& line :
         {"file    present " + shared + " (3 bytes): keep, shared count 2 -> 1",
          "file    present " + std::string(shortForm) +
              " (3 bytes): keep (named before: its shared use is given up once)"})
        EXPECT_NE(std::string::npos, text.find(line + "\r\n")) << line << "\n--- in ---\n" << text;
    EXPECT_EQ(2u, UninstFile_GetSharedCount(shared.c_str()));
}

// The engine's own answers: keys it never deletes, INI edits that name no line, folders
// it would not empty because they hold a shared folder or are the guard's.
TEST_F(UninstPlan, ShowsAsKeptWhatTheEngineWouldKeep)
{
    const std::string data = suite.Path("Data");
    const std::string shared = suite.Path("Data\\Shared");
    const std::string scratchData = suite.Path("Scratch");
    // Data comes before Shared in the list because Shared lies inside it.
    for (const std::string& folder : {data, shared, scratchData})
        ASSERT_TRUE(suite.MakeFolder(folder));
    // The plan must name this machine's own Windows folder for the "Windows" entry, so the path is
    // asked for and not written out.
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    Installed("Overall").Set("Packages", "Core");
    // Data and Scratch carry the same flags, but only Data holds a shared folder, so it may go
    // only if empty while Scratch goes with its contents. The Software key is named with and
    // without a trailing backslash, since both spellings must be recognised.
    Installed("Core")
        .AddFolder("Base\\Data", false, true)
        .AddFolder("Base\\Data\\Shared", true, false)
        .AddFolder("Base\\Scratch", false, true)
        .AddFolder("Windows", false, true)
        .AddSystemEdit("N,N,N,RegKey,,HKEY_CURRENT_USER\\Software,,")
        .AddSystemEdit("N,N,N,RegKey,,HKEY_CURRENT_USER\\Software\\,,")
        .AddSystemEdit("N,N,N,RegKey,,HKEY_CLASSES_ROOT\\exefile,,")
        .AddSystemEdit("N,N,N,RegKey,,HKEY_CURRENT_USER\\Environment,,")
        .AddSystemEdit("N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows "
                       "NT\\CurrentVersion\\Winlogon,Shell,")
        .AddSystemEdit("N,N,N,WinIni,,windows,,dm.exe")
        .AddSystemEdit("N,N,N,IniFile,C:\\dm-plan.ini,Options,,");
    ASSERT_TRUE(suite.WriteDataFiles());

    long code = -1;
    const std::string text = Plan(suite.programFolder(), &code);
    ASSERT_EQ(0, code) << text;
    // The Winlogon line begins at the key, so it matches whether the value is reported as present
    // or absent.
    const std::string expected[] = {
        "edit    present HKEY_CURRENT_USER\\Software: keep (not the installation's)",
        "edit    present HKEY_CURRENT_USER\\Software\\: keep (not the installation's)",
        "edit    present HKEY_CLASSES_ROOT\\exefile: keep (not the installation's)",
        "edit    present HKEY_CURRENT_USER\\Environment: keep (not the installation's)",
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon: keep (a "
        "setting of the platform)",
        "edit    absent  win.ini [windows] : left alone (no key or section named)",
        "edit    absent  C:\\dm-plan.ini [Options] : left alone (no key or section named)",
        "folder  present " + data +
            ": remove if empty (it holds what stays, or is a protected folder: never emptied)",
        "folder  present " + shared + ": keep (shared)",
        "folder  present " + scratchData + ": remove with all it holds",
        "folder  present " + std::string(windows) + ": keep (a protected folder)",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::string::npos, text.find(line + "\r\n")) << line << "\n--- in ---\n" << text;
    // No key in this test may be planned for deletion, whatever else its line says.
    EXPECT_EQ(std::string::npos, text.find("delete the key")) << text;
    for (const std::string& folder : {data, shared, scratchData})
        EXPECT_TRUE(Exists(folder)) << folder;
}

TEST_F(UninstPlan, SaysWhenTheUninstallerWouldStop)
{
    // The list ends in a comma and no Core package is written; the expected message names Overall,
    // the package that holds the list.
    Installed("Overall").Set("Packages", "Core,");
    ASSERT_TRUE(suite.WriteDataFiles());
    long code = -1;
    const std::string text = Plan(suite.programFolder(), &code);
    // Exit code 2 differs from RunPlan's own -1, so it shows that the program ran and reported the
    // stop itself.
    EXPECT_EQ(2, code);
    EXPECT_NE(std::string::npos,
              text.find("uninstplan: Couldn't load information about package "
                        "Overall from the uninstall data file."));
}

}  // namespace
