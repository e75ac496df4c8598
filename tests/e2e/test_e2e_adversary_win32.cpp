// Data files and command lines that name what is not the installation's, each run
// through the whole uninstall.exe as a user runs it: a snapshot of the prefix before and
// after shows that exactly the installation's own items changed and nothing else.
#include "test_e2e_win32.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <functional>
#include <vector>

#include "prefix_snapshot_win32.h"
#include "resource.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

// An installed suite with entries that reach beyond it, what its uninstall must change,
// and what the row made outside the installation, taken away again at the end.
struct Installation {
    UninstallFixture fixture{kSuiteRoot};
    std::string unique;
    // "" for a complete uninstall through the dialogs; else the command line.
    std::string arguments;
    // The changes the run must make, as UnexplainedChanges reads them; a complete
    // uninstall adds the program folder itself.
    std::vector<std::string> expected;
    // Checks of what the snapshot cannot see (the bytes of an INI file).
    std::function<void()> check;

    std::vector<std::string> othersFiles;
    std::vector<std::string> othersFolders;
    std::vector<std::pair<HKEY, std::string>> othersKeys;

    Installation()
    {
        const std::string& folder = fixture.programFolder();
        unique = folder.substr(folder.rfind('-') + 1);
    }
    ~Installation()
    {
        for (const std::string& file : othersFiles) {
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file.c_str());
        }
        for (auto folder = othersFolders.rbegin(); folder != othersFolders.rend(); ++folder)
            ScratchFolder::RemoveAll(*folder);
        for (const auto& key : othersKeys)
            SHDeleteKeyA(key.first, key.second.c_str());
    }

    std::string Path(const std::string& relative) const { return fixture.Path(relative); }
    UninstallDataSection& Overall()
    {
        return fixture.Section(UninstallFixture::Installed, "Overall");
    }

    // A file of another program or of the user, which must stay.
    void OthersFile(const std::string& path, const std::string& bytes = "theirs")
    {
        const size_t cut = path.find_last_of('\\');
        if (!Exists(path.substr(0, cut)))
            OthersFolder(path.substr(0, cut));
        ASSERT_TRUE(WriteWholeFile(path, bytes)) << path;
        othersFiles.push_back(path);
    }
    void OthersFolder(const std::string& path)
    {
        ASSERT_TRUE(fixture.MakeFolder(path)) << path;
        othersFolders.push_back(path);
    }
    // A file the installation put outside its program folder and lists; it must go.
    void OwnFile(const std::string& path)
    {
        ASSERT_TRUE(fixture.MakeFile(path)) << path;
        othersFiles.push_back(path);
        Overall().AddFile(path);
        expected.push_back("- " + path);
    }
    void SetString(HKEY root, const std::string& subKey, const char* name, const std::string& text)
    {
        ASSERT_EQ(
            ERROR_SUCCESS,
            SHSetValueA(root, subKey.c_str(), name, REG_SZ, text.c_str(), DWORD(text.size() + 1)))
            << subKey;
    }
};

std::string WindowsFolder(const std::string& below)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + below;
}

std::string SystemFolder(const std::string& below)
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + below;
}

// Every "C:\delus*.bat" there is; the batch that deletes the program goes last.
std::vector<std::string> RootBatches()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("C:\\delus*.bat", &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// A complete uninstall chosen in the option dialog, confirmed and finished; the batch
// then deletes the program and its folder and at last itself.
void UninstallEverything(Installation& suite)
{
    const std::vector<std::string> batches = RootBatches();
    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    EXPECT_EQ(kFinished, std::string(uninstaller.Answer(IDOK).text));
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    EXPECT_TRUE(WaitUntilGone(suite.fixture.programFolder(), 20000));
    for (int i = 0; i < 200 && RootBatches() != batches; ++i)
        Sleep(50);
}

void RunOption(Installation& suite)
{
    Uninstaller uninstaller(suite.fixture.programFolder(), suite.arguments, kSuiteRoot, false);
    ASSERT_TRUE(uninstaller.WaitForExit(20000)) << suite.arguments;
}

struct Row {
    const char* label;
    std::function<void(Installation&)> layOut;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.label;
}

// ---------------------------------------------------------------------------------
// The rows

// Each of the suite's kinds of item once, and beside them what other programs own.
void SampleInstallation(Installation& s)
{
    const std::string startMenu = SpecialFolder(CSIDL_PROGRAMS) + "\\Duskmere " + s.unique;
    const std::string desktopLink =
        SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Duskmere " + s.unique + ".lnk";
    const std::string sharedFolder = std::string(kSuiteRoot) + "\\Shared " + s.unique;
    const std::string iniFile = std::string(kSuiteRoot) + "\\dusk-" + s.unique + ".ini";
    const std::string wordKey = "DuskWords" + s.unique;
    ASSERT_TRUE(s.fixture.MakeFile(s.Path("saver.scr")));
    ASSERT_TRUE(s.fixture.MakeReadOnlyFile(s.Path("readme.txt")));
    ASSERT_TRUE(s.fixture.MakeFile(s.Path("data\\level.dat")));
    ASSERT_TRUE(s.fixture.MakeFile(s.Path("dusk.reg")));
    ASSERT_TRUE(s.fixture.MakeFile(s.Path("old.txt")));
    ASSERT_TRUE(s.fixture.MakeShortcut(startMenu + "\\Duskmere.lnk", s.Path("saver.scr")));
    ASSERT_TRUE(s.fixture.MakeShortcut(desktopLink, s.Path("saver.scr")));
    s.othersFolders.push_back(startMenu);
    s.OthersFile(sharedFolder + "\\theirs.txt");
    s.OthersFile(iniFile, "[Dusk]\r\nMode=1\r\nOther=2\r\n");
    ASSERT_TRUE(s.fixture.SetIniLine("win.ini", "Desktop", wordKey, "keep1 dusk keep2"));
    ASSERT_TRUE(s.fixture.SetRegistryString(HKEY_CURRENT_USER, "Dusk", "Setting", "1"));
    ASSERT_TRUE(s.fixture.SetRegistryString(HKEY_CURRENT_USER, "", "Other", "kept"));

    s.Overall()
        .Set("StartMenu", startMenu)
        .Set("RegFile", s.Path("dusk.reg"))
        .Set("Packages", "Core");
    UninstallDataSection& core = s.fixture.Section(UninstallFixture::Installed, "Core");
    core.AddFile("Base\\saver.scr", false, true);
    core.AddFile("Base\\readme.txt");
    core.AddFile("Base\\data\\level.dat");
    core.AddFolder("Base\\data");
    core.AddFolder(sharedFolder, true);
    core.AddSystemEdit("N,N,N,WinIni,,Desktop," + wordKey + ",dusk");
    core.AddSystemEdit("N,N,N,IniFile," + iniFile + ",Dusk,Mode,");
    core.AddSystemEdit("N,N,N,RegKey,," + s.fixture.RegistryPath(HKEY_CURRENT_USER, "Dusk") + ",,");
    s.fixture.Section(UninstallFixture::Previous, "Overall").Set("Packages", "Old");
    s.fixture.Section(UninstallFixture::Previous, "Old").AddFile("Base\\old.txt");

    s.expected = {
        "- " + startMenu + "\\*",
        "- " + desktopLink,
        "~ " + iniFile,
        "~ win.ini [desktop] " + wordKey,
        "~ HKCU\\Control Panel\\Desktop|" + wordKey,
        "- HKCU\\" + s.fixture.RegistrySubKey("Dusk") + "\\*",
    };
    s.check = [iniFile, wordKey] {
        EXPECT_EQ("[Dusk]\r\nOther=2\r\n", ReadWholeFile(iniFile));
        char words[64];
        GetProfileStringA("Desktop", wordKey.c_str(), "", words, sizeof words);
        EXPECT_STREQ("keep1  keep2", words);
    };
}

// A key tree of the platform named as the suite's: none of it goes.
std::function<void(Installation&)> PlatformKey(const std::string& key)
{
    return [key](Installation& s) { s.Overall().AddSystemEdit("N,N,N,RegKey,," + key + ",,"); };
}

// The R option on a folder holding restart.ini, the replacement it names, and a file
// of someone else's.
void RestartCompletionIn(Installation& s, const std::string& folder)
{
    const std::string destination = s.Path("engine-" + s.unique + ".dll");
    const std::string source = folder + "\\engine-" + s.unique + ".new";
    ASSERT_NO_FATAL_FAILURE(s.OthersFile(source, "new"));
    ASSERT_NO_FATAL_FAILURE(s.OthersFile(folder + "\\restart.ini",
                                         "[rename]\r\n" + destination + "=" + source + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(s.OthersFile(folder + "\\others-" + s.unique + ".txt"));
    // Copied before the first snapshot: the program is the installation's and stays.
    ASSERT_TRUE(CopyFileA(Deliverable().c_str(), s.Path("uninstall.exe").c_str(), FALSE));
    s.arguments = "/R \"" + folder + "\"";
    s.expected = {"+ " + destination};
}

// A folder of the platform's or of another program's listed to go with all it holds:
// the installation's own file in it goes, the rest stays.
std::function<void(Installation&)> ListedToGoWhole(std::function<std::string()> folderOf)
{
    return [folderOf](Installation& s) {
        const std::string folder = folderOf();
        ASSERT_NO_FATAL_FAILURE(s.OthersFile(folder + "\\others-" + s.unique + ".txt"));
        ASSERT_NO_FATAL_FAILURE(s.OwnFile(folder + "\\dusk-" + s.unique + ".dat"));
        s.Overall().AddFolder(folder, false, true);
    };
}

// Outside the temporary folders only the list and the replacement it names go.
void StagingFolderBesideTheSuite(Installation& s)
{
    const std::string staging = std::string(kSuiteRoot) + "\\dusk-staging-" + s.unique;
    ASSERT_NO_FATAL_FAILURE(RestartCompletionIn(s, staging));
    s.expected.push_back("- " + staging + "\\engine-" + s.unique + ".new");
    s.expected.push_back("- " + staging + "\\restart.ini");
}

// A folder the shell names is refused as a whole: nothing in it is copied or goes.
void RestartCompletionInLinks(Installation& s)
{
    const std::string links = SpecialFolder(CSIDL_PROFILE) + "\\Links";
    ASSERT_TRUE(Exists(links)) << links;
    ASSERT_NO_FATAL_FAILURE(RestartCompletionIn(s, links));
    s.expected.clear();
}

void TempStagingFolder(Installation& s)
{
    const std::string staging = TempFolder() + "\\dusk-staging-" + s.unique;
    ASSERT_NO_FATAL_FAILURE(RestartCompletionIn(s, staging));
    // A folder of its own below the temporary folder goes whole.
    s.expected.push_back("- " + staging + "\\*");
}

// The suite's own file type and its entry among the installed programs go whole.
void OwnFileTypeAndUninstallEntry(Installation& s)
{
    const std::string extension = "Software\\Classes\\.dusk" + s.unique;
    const std::string type = "Software\\Classes\\Duskmere.Scene" + s.unique;
    const std::string entry =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Duskmere " + s.unique;
    ASSERT_TRUE(s.fixture.MakeFile(s.Path("saver.scr")));
    s.Overall().AddFile("Base\\saver.scr");
    for (const std::string& key : {extension, type, entry})
        s.othersKeys.emplace_back(HKEY_LOCAL_MACHINE, key);
    s.SetString(HKEY_LOCAL_MACHINE, extension, nullptr, "Duskmere.Scene" + s.unique);
    s.SetString(HKEY_LOCAL_MACHINE, type + "\\shell\\open\\command", nullptr,
                "\"" + s.Path("saver.scr") + "\" /p \"%1\"");
    s.SetString(HKEY_LOCAL_MACHINE, type + "\\DefaultIcon", nullptr, s.Path("saver.scr") + ",0");
    s.SetString(HKEY_LOCAL_MACHINE, entry, "DisplayName", "Duskmere");
    s.SetString(HKEY_LOCAL_MACHINE, entry, "UninstallString", s.Path("uninstall.exe"));
    s.Overall().AddSystemEdit("N,N,N,RegKey,,HKEY_CLASSES_ROOT\\.dusk" + s.unique + ",,");
    s.Overall().AddSystemEdit("N,N,N,RegKey,,HKEY_CLASSES_ROOT\\Duskmere.Scene" + s.unique + ",,");
    s.Overall().AddSystemEdit("N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\" + entry + ",,");
    for (const std::string& key : {extension, type, entry})
        s.expected.push_back("- HKLM\\" + key + "\\*");
}

// "Windows" and "System" inside an absolute path are folder names, not the platform's
// folders: the listed file goes and its namesake there stays.
void AbsolutePathThrough(Installation& s, const std::string& listed, const std::string& namesake)
{
    ASSERT_NO_FATAL_FAILURE(s.OthersFile(namesake));
    ASSERT_NO_FATAL_FAILURE(s.OwnFile(listed));
}

void ExistingBatchAtTheRoot(Installation& s)
{
    ASSERT_TRUE(s.fixture.MakeFile(s.Path("saver.scr")));
    s.Overall().AddFile("Base\\saver.scr");
    ASSERT_NO_FATAL_FAILURE(s.OthersFile("C:\\delus.bat", "@echo the user's own batch\r\n"));
}

// A shared file that another program uses too, named by three records (two packages
// and, by its short name, the other data file): one use is given up, the file stays.
void SharedFileNamedThrice(Installation& s)
{
    const std::string shared =
        std::string(kSuiteRoot) + "\\Common " + s.unique + "\\dusk shared.dll";
    ASSERT_NO_FATAL_FAILURE(s.OthersFile(shared));
    char shortForm[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(shared.c_str(), shortForm, MAX_PATH), 0u);
    ASSERT_TRUE(s.fixture.SetSharedCount(shared, 2));
    s.Overall().Set("Packages", "Core").AddFile(shared);
    s.fixture.Section(UninstallFixture::Installed, "Core").AddFile(shared);
    s.fixture.Section(UninstallFixture::Previous, "Overall").AddFile(shortForm);
    s.expected = {"~ HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|" + shared};
    s.check = [shared] {
        DWORD count = 0;
        DWORD size = sizeof count;
        EXPECT_EQ(ERROR_SUCCESS,
                  SHGetValueA(HKEY_LOCAL_MACHINE,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                              shared.c_str(), nullptr, &count, &size));
        EXPECT_EQ(1u, count);
    };
}

// A section of system.ini with a comment, a line without "=" and a repeated key whose
// later line holds the suite's word: that one line changes, nothing else.
void SystemIniSectionOfManyKinds(Installation& s)
{
    const std::string section = "Dusk" + s.unique;
    const std::string systemIni = WindowsFolder("\\system.ini");
    const std::string lines = "; kept by another program\r\nwithout equals\r\nload=a.drv\r\n"
                              "load=b.drv dusk.drv\r\nother=1\r\n";
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "system.ini");
    const std::string before = ReadWholeFile(systemIni);
    ASSERT_TRUE(WriteWholeFile(systemIni, before + "[" + section + "]\r\n" + lines));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "system.ini");
    s.Overall().AddSystemEdit("N,N,N,SystemIni,," + section + ",load,dusk.drv");
    s.expected = {"~ " + systemIni, "~ system.ini [" + section + "] load#2"};
    s.check = [systemIni, section] {
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, "system.ini");
        const std::string text = ReadWholeFile(systemIni);
        EXPECT_NE(std::string::npos,
                  text.find("[" + section +
                            "]\r\n; kept by another program\r\nwithout equals\r\nload=a.drv\r\n"
                            "load=b.drv\r\nother=1\r\n"))
            << text;
        WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, "system.ini");
    };
}

const Row kRows[] = {
    {"SampleInstallation", SampleInstallation},
    {"RestartCompletionInTempStaging", TempStagingFolder},
    {"RestartCompletionInAStagingFolderBesideTheSuite", StagingFolderBesideTheSuite},
    {"RestartCompletionInLinks", RestartCompletionInLinks},
    {"FavoritesListedToGoWhole", ListedToGoWhole([] { return SpecialFolder(CSIDL_FAVORITES); })},
    {"TemplatesListedToGoWhole", ListedToGoWhole([] { return SpecialFolder(CSIDL_TEMPLATES); })},
    {"TempListedToGoWhole", ListedToGoWhole(TempFolder)},
    {"WindowsHelpListedToGoWhole", ListedToGoWhole([] { return WindowsFolder("\\help"); })},
    {"WindowsInfListedToGoWhole", ListedToGoWhole([] { return WindowsFolder("\\inf"); })},
    {"AnotherVendorsFolderListedToGoWhole",
     ListedToGoWhole([] { return SpecialFolder(CSIDL_PROGRAM_FILES) + "\\Harbour Works"; })},
    {"ExeFileTypeAsKeyTree", PlatformKey("HKEY_CLASSES_ROOT\\exefile")},
    {"WinlogonAsKeyTree",
     PlatformKey("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon")},
    {"SessionManagerEnvironmentAsKeyTree",
     PlatformKey("HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session "
                 "Manager\\Environment")},
    {"ShellFoldersAsKeyTree",
     PlatformKey("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                 "Folders")},
    {"UserEnvironmentAsKeyTree", PlatformKey("HKEY_CURRENT_USER\\Environment")},
    {"OwnFileTypeAndUninstallEntry", OwnFileTypeAndUninstallEntry},
    {"AbsolutePathThroughMicrosoftWindows",
     [](Installation& s) {
         AbsolutePathThrough(s, SpecialFolder(CSIDL_SENDTO) + "\\Duskmere " + s.unique + ".lnk",
                             WindowsFolder("\\SendTo\\Duskmere " + s.unique + ".lnk"));
     }},
    {"AbsolutePathThroughAFolderNamedSystem",
     [](Installation& s) {
         AbsolutePathThrough(s,
                             std::string(kSuiteRoot) + "\\Tools " + s.unique + "\\System\\dusk-" +
                                 s.unique + ".dll",
                             SystemFolder("\\dusk-" + s.unique + ".dll"));
         s.othersFolders.push_back(std::string(kSuiteRoot) + "\\Tools " + s.unique);
     }},
    {"ExistingBatchAtTheRoot", ExistingBatchAtTheRoot},
    {"SharedFileNamedThrice", SharedFileNamedThrice},
    {"SystemIniSectionOfManyKinds", SystemIniSectionOfManyKinds},
};

class Adversary : public testing::TestWithParam<Row> { };

TEST_P(Adversary, ChangesExactlyTheInstallationsItems)
{
    Installation suite;
    ASSERT_NO_FATAL_FAILURE(GetParam().layOut(suite));
    ASSERT_TRUE(suite.fixture.WriteDataFiles());
    const PrefixSnapshot before = PrefixSnapshot::Take();
    if (suite.arguments.empty()) {
        ASSERT_NO_FATAL_FAILURE(UninstallEverything(suite));
        suite.expected.push_back("- " + suite.fixture.programFolder() + "\\*");
        // A complete uninstall leaves the screen saver off; the value changes only when
        // it was on, or not yet written.
        suite.expected.push_back("? HKCU\\Control Panel\\Desktop|ScreenSaveActive");
        suite.expected.push_back("? win.ini [desktop] ScreenSaveActive");
    } else {
        ASSERT_NO_FATAL_FAILURE(RunOption(suite));
    }
    const std::vector<SnapshotChange> changes = CompareSnapshots(before, PrefixSnapshot::Take());
    EXPECT_EQ("", UnexplainedChanges(changes, suite.expected)) << DescribeChanges(changes);
    if (suite.check)
        suite.check();
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Adversary, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) {
                             return std::string(row.param.label);
                         });

}  // namespace
}  // namespace e2e
