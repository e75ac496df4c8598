// A complete uninstall as a user runs it: every item of the suite gone, the program and
// its folder deleted after the program has ended, and everything that is not the
// suite's still there.
#include "test_e2e_win32.h"

#include <shlobj.h>

#include "prefix_snapshot_win32.h"
#include "resource.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

// An installed suite with one item of every kind, and beside it things of other
// programs that must survive the uninstall.
struct Suite {
    // Declared first, so it exists before the constructor body takes the folder name from it, and
    // it is destroyed only after the body of ~Suite has run.
    UninstallFixture fixture{kSuiteRoot};
    std::string unique;
    std::string startMenu;
    std::string sharedFolder;
    std::string iniFile;
    std::string otherProgram;
    std::string otherShortcuts[2];
    std::string suiteShortcuts[3];

    Suite()
    {
        const std::string& folder = fixture.programFolder();
        // Takes what follows the last dash: a folder ending in "-12ab" gives "12ab". Without a
        // dash, rfind returns npos, adding one wraps to 0, and the whole path would come back,
        // which cannot be part of the file names below.
        unique = folder.substr(folder.rfind('-') + 1);
        startMenu = SpecialFolder(CSIDL_PROGRAMS) + "\\Duskmere " + unique;
        sharedFolder = std::string(kSuiteRoot) + "\\Shared " + unique;
        iniFile = std::string(kSuiteRoot) + "\\dusk-" + unique + ".ini";
        otherProgram = std::string(kSuiteRoot) + "\\other-" + unique + ".exe";
        otherShortcuts[0] = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Other " + unique + ".lnk";
        // The ".." puts this link beside the suite's Start-menu folder, not in it. Windows
        // resolves it in the text of the path, so the link can still be found after that folder is
        // gone.
        otherShortcuts[1] = startMenu + "\\..\\Other " + unique + ".lnk";
        suiteShortcuts[0] = startMenu + "\\Duskmere.lnk";
        // This link and the next lie outside startMenu, so each needs its own entry in the list of
        // expected changes.
        suiteShortcuts[1] = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Duskmere " + unique + ".lnk";
        suiteShortcuts[2] = SpecialFolder(CSIDL_STARTUP) + "\\Duskmere " + unique + ".lnk";
    }
    ~Suite()
    {
        // The Start-menu folder is left over only when a run failed. The shared folder, the ini
        // file and the other program outlive a good uninstall and have to be removed here.
        ScratchFolder::RemoveAll(startMenu);
        ScratchFolder::RemoveAll(sharedFolder);
        DeleteFileA(iniFile.c_str());
        DeleteFileA(otherProgram.c_str());
    }

    std::string Path(const std::string& relative) const { return fixture.Path(relative); }

    UninstallDataSection& Installed(const std::string& name)
    {
        return fixture.Section(UninstallFixture::Installed, name);
    }

    void LayOut()
    {
        ASSERT_TRUE(fixture.MakeFile(Path("saver.scr")));
        // Read-only, so the removal has to cope with that attribute too.
        ASSERT_TRUE(fixture.MakeReadOnlyFile(Path("readme.txt")));
        ASSERT_TRUE(fixture.MakeFile(Path("data\\level.dat")));
        ASSERT_TRUE(fixture.MakeFile(Path("Extras\\extra.dll")));
        ASSERT_TRUE(fixture.MakeFile(Path("dusk.reg")));
        ASSERT_TRUE(fixture.MakeFile(Path("old.txt")));
        // No section lists this folder, yet the program folder must vanish as a whole, so unlisted
        // empty folders have to go as well.
        ASSERT_TRUE(fixture.MakeFolder(Path("empty")));
        ASSERT_TRUE(fixture.MakeFile(sharedFolder + "\\theirs.txt"));
        ASSERT_TRUE(fixture.MakeFile(otherProgram));
        // No section lists a shortcut. These point at the suite's saver.scr and the others at
        // another program, so the target tells them apart even on the desktop, where both kinds
        // lie side by side.
        for (const std::string& link : suiteShortcuts)
            ASSERT_TRUE(fixture.MakeShortcut(link, Path("saver.scr"))) << link;
        for (const std::string& link : otherShortcuts)
            ASSERT_TRUE(fixture.MakeShortcut(link, otherProgram)) << link;

        // The suite's word stands between two others, so cutting too much on either side would
        // show.
        ASSERT_TRUE(
            fixture.SetIniLine("win.ini", "Desktop", "DuskWords" + unique, "keep1 dusk keep2"));
        ASSERT_TRUE(fixture.SetIniLine(iniFile, "Dusk", "Mode", "1"));
        // Shares its section with Mode but is named by no edit, so it must keep its value.
        ASSERT_TRUE(fixture.SetIniLine(iniFile, "Dusk", "Other", "2"));
        ASSERT_TRUE(fixture.SetRegistryString(HKEY_CURRENT_USER, "Dusk", "Setting", "1"));
        // Lies in the key above Dusk, so it shows whether deleting that key reaches too far.
        ASSERT_TRUE(fixture.SetRegistryString(HKEY_CURRENT_USER, "", "Other", "kept"));

        Installed("Overall")
            .Set("Name", "Duskmere")
            .Set("StartMenu", startMenu)
            .Set("RegFile", Path("dusk.reg"))
            .Set("Packages", "Core,Extras");
        UninstallDataSection& core = Installed("Core");
        core.Set("Name", "Duskmere core");
        core.AddFile("Base\\saver.scr", false, true);
        core.AddFile("Base\\readme.txt");
        core.AddFile("Base\\data\\level.dat");
        core.AddFolder("Base\\data");
        // Listed although it also holds theirs.txt, which no section names; that file must keep
        // the folder alive.
        core.AddFolder(sharedFolder, true);
        // With "12ab" as the unique part this reads N,N,N,WinIni,,Desktop,DuskWords12ab,dusk: the
        // file field is empty and the last field is the word to cut.
        core.AddSystemEdit("N,N,N,WinIni,,Desktop,DuskWords" + unique + ",dusk");
        // The last field is empty here, and the whole Mode entry is expected to go instead of one
        // word of its value.
        core.AddSystemEdit("N,N,N,IniFile," + iniFile + ",Dusk,Mode,");
        core.AddSystemEdit("N,N,N,RegKey,," + fixture.RegistryPath(HKEY_CURRENT_USER, "Dusk") +
                           ",,");
        UninstallDataSection& extras = Installed("Extras");
        extras.Set("Name", "Duskmere extras");
        extras.AddFile("Base\\Extras\\extra.dll");
        extras.AddFolder("Base\\Extras");
        // old.txt is listed only in this second data file, under a package that the installed one
        // does not know.
        fixture.Section(UninstallFixture::Previous, "Overall").Set("Packages", "Old");
        fixture.Section(UninstallFixture::Previous, "Old").AddFile("Base\\old.txt");
        ASSERT_TRUE(fixture.WriteDataFiles());
    }

    void ExpectOthersKept()
    {
        EXPECT_TRUE(Exists(sharedFolder + "\\theirs.txt"));
        EXPECT_TRUE(Exists(otherProgram));
        for (const std::string& link : otherShortcuts)
            EXPECT_TRUE(Exists(link)) << link;
        char words[256];
        GetProfileStringA("Desktop", ("DuskWords" + unique).c_str(), "", words, sizeof words);
        // Only the word is cut; the blanks on both sides of it stay.
        EXPECT_STREQ("keep1  keep2", words);
        char other[16];
        GetPrivateProfileStringA("Dusk", "Other", "", other, sizeof other, iniFile.c_str());
        EXPECT_STREQ("2", other);
        EXPECT_EQ("kept", RegistryString(HKEY_CURRENT_USER, fixture.RegistrySubKey(""), "Other"));
    }
};

TEST(EndToEnd, CompleteUninstallLeavesNothingOfTheSuiteAndEverythingElse)
{
    Suite suite;
    ASSERT_NO_FATAL_FAILURE(suite.LayOut());
    ASSERT_TRUE(SwitchScreenSaverOn());
    // Taken after the layout and the screen saver switch, so neither counts as a change, and
    // before the uninstaller starts.
    const PrefixSnapshot before = PrefixSnapshot::Take();

    Uninstaller uninstaller(suite.fixture.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    UiMessageBox finished = uninstaller.Answer(IDOK, 30000, "complete-finished");
    EXPECT_STREQ(kFinished, finished.text);
    EXPECT_STREQ(kUninstallCaption, finished.caption);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));

    // The batch deletes the program once it has ended, then its folder, then itself.
    EXPECT_TRUE(WaitUntilGone(uninstaller.program(), 20000));
    EXPECT_TRUE(WaitUntilGone(suite.fixture.programFolder(), 10000));
    EXPECT_TRUE(WaitUntilGone("C:\\delus.bat", 10000));

    for (const std::string& link : suite.suiteShortcuts)
        EXPECT_FALSE(Exists(link)) << link;
    EXPECT_FALSE(Exists(suite.startMenu));
    char mode[16];
    // The default "gone" comes back only if the entry is missing; were Mode still there, the
    // result would be "1".
    GetPrivateProfileStringA("Dusk", "Mode", "gone", mode, sizeof mode, suite.iniFile.c_str());
    EXPECT_STREQ("gone", mode);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, suite.fixture.RegistrySubKey("Dusk")));
    EXPECT_FALSE(ScreenSaverActive());
    suite.ExpectOthersKept();

    // And in the whole prefix, exactly the suite's items changed.
    const std::string wordKey = "DuskWords" + suite.unique;
    // The second snapshot has to follow the waits above, or it could catch the batch halfway
    // through its deletions.
    const std::vector<SnapshotChange> changes = CompareSnapshots(before, PrefixSnapshot::Take());
    // "-" marks a thing gone and "~" one altered. The word and ScreenSaveActive appear twice each,
    // under win.ini and under the registry key, because Windows maps the [desktop] section to that
    // key. The shared folder and the other program are not in the list, so a change to them fails
    // the test.
    EXPECT_EQ("",
              UnexplainedChanges(changes,
                                 {
                                     "- " + suite.fixture.programFolder() + "\\*",
                                     "- " + suite.startMenu + "\\*",
                                     "- " + suite.suiteShortcuts[1],
                                     "- " + suite.suiteShortcuts[2],
                                     "~ " + suite.iniFile,
                                     "~ win.ini [desktop] " + wordKey,
                                     "~ HKCU\\Control Panel\\Desktop|" + wordKey,
                                     "- HKCU\\" + suite.fixture.RegistrySubKey("Dusk") + "\\*",
                                     "~ win.ini [desktop] ScreenSaveActive",
                                     "~ HKCU\\Control Panel\\Desktop|ScreenSaveActive",
                                 }))
        << DescribeChanges(changes);
}

}  // namespace
}  // namespace e2e
