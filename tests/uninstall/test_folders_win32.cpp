// Package folders under Wine: loaded from real data files with their messages captured,
// and removed by the package walk after the files, with canaries for everything that is
// not the removed packages' own and must survive.
#include "engine_test_win32.h"

#include <shlobj.h>

#include "test_scratch_win32.h"

namespace {

std::string WindowsFolder()
{
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string ShortName(const std::string& path)
{
    char shortPath[MAX_PATH] = "";
    GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    return shortPath;
}

class FolderTest : public EngineTest {
protected:
    void TearDown() override
    {
        UninstDir_FreeList(&folders_, &folderCount_);
        EngineTest::TearDown();
    }

    int LoadFolders(UninstallFixture::DataFile file, const char* section)
    {
        EXPECT_TRUE(suite.WriteDataFiles());
        return UninstDir_LoadAll(&folders_, &folderCount_, section,
                                 suite.DataFilePath(file).c_str());
    }

    // Loads the tree, marks every package but those named to stay, and removes files and
    // then folders, as the flows do.
    void RemoveAllBut(const std::vector<const char*>& staying = {})
    {
        LoadTree();
        ASSERT_TRUE(boxes().empty()) << boxes()[0];
        UninstPkg_SetRemoveFlags(&root, 1);
        for (const char* name : staying) {
            UninstPkg* package = const_cast<UninstPkg*>(Child(&root, name));
            ASSERT_NE(nullptr, package) << name;
            package->remove = 0;
            root.remove = 0;
        }
        uint32_t restartNeeded = 0;
        ASSERT_EQ(0, UninstPkg_RemoveFiles(&root, nullptr, &restartNeeded, nullptr));
        UninstPkg_RemoveFolders(&root);
    }

    UninstDir* folders_ = nullptr;
    uint32_t folderCount_ = 0;
};

// The removal runs from a program folder of the test's own, as the uninstaller runs from
// the suite's: a small program of the test build is put there, and its folder taken for
// the program folder.
class FolderRemovalTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        programFolder_ = suite.Path("Duskmere");
        RunFrom(programFolder_);
    }
    void TearDown() override
    {
        Uninstall_InitProgramState(GetModuleHandleA(nullptr));
        FolderTest::TearDown();
    }

    // The copy is loaded only to name its folder, and let go, so that a removal can take
    // it.  Strings are not loaded from it: the removal shows no message.
    void RunFrom(const std::string& programFolder)
    {
        char self[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
        ASSERT_GT(length, 0u);
        std::string program(self, length);
        program = program.substr(0, program.find_last_of('\\')) + "\\fake_display_applet.exe";
        ASSERT_TRUE(suite.MakeFolder(programFolder));
        const std::string copy = programFolder + "\\uninstall.exe";
        ASSERT_TRUE(CopyFileA(program.c_str(), copy.c_str(), FALSE)) << program;
        HMODULE module = LoadLibraryExA(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(nullptr, module);
        Uninstall_InitProgramState(module);
        FreeLibrary(module);
        ASSERT_EQ(programFolder, Uninstall_GetProgramFolder());
    }

    std::string programFolder_;
};

// ---------------------------------------------------------------------------------
// Loading

TEST_F(FolderTest, EveryMalformedEntryIsReportedWithItsIndexAndSection)
{
    const struct {
        const char* count;
        const char* second;  // Folder2's line, or null for none
        unsigned index;
    } cases[] = {
        {"2", "N,N", 1},
        {"2", "", 1},
        {"2", nullptr, 1},
        // A count no file could hold: the first missing entry ends the load.
        {"15600000", nullptr, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const std::string section = "Extra Modules " + std::to_string(i);
        const std::string existing = suite.Path("Modules" + std::to_string(i));
        ASSERT_TRUE(suite.MakeFolder(existing));
        UninstallDataSection& entries = Installed(section);
        entries.Set("FolderCount", cases[i].count).AddFolder(existing);
        if (cases[i].second)
            entries.AddRawEntry("Folder", cases[i].second);
        // Records of an earlier load are released with the rest.
        const std::string earlier = "Earlier " + std::to_string(i);
        ASSERT_TRUE(suite.MakeFolder(suite.Path(earlier)));
        Installed(earlier).AddFolder(suite.Path(earlier));
        ASSERT_EQ(0, LoadFolders(UninstallFixture::Installed, earlier.c_str()));
        ASSERT_EQ(1u, folderCount_);
        boxes().clear();
        EXPECT_EQ(UNINST_ALREADY_REPORTED,
                  LoadFolders(UninstallFixture::Installed, section.c_str()))
            << "case " << i;
        EXPECT_EQ(nullptr, folders_) << "case " << i;
        EXPECT_EQ(0u, folderCount_) << "case " << i;
        ASSERT_EQ(1u, boxes().size()) << "case " << i;
        EXPECT_EQ("Couldn't load information about folder " + std::to_string(cases[i].index) +
                      " in package " + section + " from the uninstall data file.",
                  boxes()[0])
            << "case " << i;
    }
}

TEST_F(FolderTest, OnlyPresentFoldersNamedWholeAreKept)
{
    const std::string present = suite.Path("Modules");
    ASSERT_TRUE(suite.MakeFolder(present));
    ASSERT_TRUE(suite.MakeFile(suite.Path("NotAFolder.dm")));
    // A line longer than the reader takes would name a cut path: the folder that holds it.
    const std::string cutLine = "N,N," + present + "\\" + std::string(300, 'x');
    Installed("Pkg")
        .AddFolder(present)
        .AddFolder(suite.Path("Missing"))
        .AddFolder(suite.Path("NotAFolder.dm"))
        .AddFolder("@" + present)
        .AddRawEntry("Folder", cutLine)
        .AddFolder(present + "\\" + std::string(260 - present.size(), 'y'));
    ASSERT_EQ(0, LoadFolders(UninstallFixture::Installed, "Pkg"));
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(1u, folderCount_);
    EXPECT_EQ(present, folders_[0].path);
    EXPECT_EQ(1u, folders_[0].exists);
}

// The reader takes 271 characters of a line.  A longer line still names its folder when
// the path's own comma came before the cut; one whose path was cut names none; one too
// short on fields in what was read is malformed and stops the load.
TEST_F(FolderTest, LongLinesAreReadAsFarAsTheirNeededFields)
{
    const std::string present = suite.Path("Modules");
    ASSERT_TRUE(suite.MakeFolder(present));
    const std::string whole = "N,N," + present + ",";
    auto padded = [&](size_t length) { return whole + std::string(length - whole.size(), 'z'); };
    const struct {
        std::string line;
        LongLine outcome;
    } cases[] = {
        {padded(270), LONG_LINE_KEPT},  // 0: just under the limit
        {padded(271), LONG_LINE_KEPT},  // 1: at it
        {padded(272), LONG_LINE_KEPT},  // 2: over it: only the text after the path is cut
        {padded(900), LONG_LINE_KEPT},
        // 4: the path itself runs past the cut.
        {"N,N," + present + "\\" + std::string(300, 'x'), LONG_LINE_ABSENT},
        // 5-6: too few fields in what was read.
        {"N" + std::string(300, 'x'), LONG_LINE_MALFORMED},
        {"N," + std::string(300, 'x'), LONG_LINE_MALFORMED},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string section = "Long " + std::to_string(i);
        Installed(section).AddRawEntry("Folder", cases[i].line);
        boxes().clear();
        const int code = LoadFolders(UninstallFixture::Installed, section.c_str());
        ExpectLongLineLoad(cases[i].outcome, code, folderCount_, "folder", section, i);
        if (folderCount_) {
            EXPECT_EQ(present, folders_[0].path) << "case " << i;
        }
        UninstDir_FreeList(&folders_, &folderCount_);
    }
}

TEST_F(FolderTest, AFolderInBothFilesIsSharedIfEitherSaysSoAndRemovedWholeOnlyIfBoth)
{
    struct Spec {
        const char* name;
        bool shared[2];
        bool removeAlways[2];
        uint32_t expectShared, expectAlways;
    } specs[] = {
        {"A", {false, true}, {false, false}, 1, 0}, {"B", {true, false}, {false, false}, 1, 0},
        {"C", {false, false}, {true, false}, 0, 0}, {"D", {false, false}, {false, true}, 0, 0},
        {"E", {false, false}, {true, true}, 0, 1},
    };
    for (const Spec& spec : specs) {
        SCOPED_TRACE(testing::Message() << "case " << (&spec - specs));
        const std::string path = suite.Path(spec.name);
        ASSERT_TRUE(suite.MakeFolder(path));
        Installed("Pkg").AddFolder(path, spec.shared[0], spec.removeAlways[0]);
        // The second file writes the path in another case.
        std::string other = path;
        CharUpperA(&other[0]);
        Previous("Pkg").AddFolder(other, spec.shared[1], spec.removeAlways[1]);
    }
    // Only in the second file: appended after the first file's folders.
    ASSERT_TRUE(suite.MakeFolder(suite.Path("Late")));
    Previous("Pkg").AddFolder(suite.Path("Late"), true, true);
    ASSERT_EQ(0, LoadFolders(UninstallFixture::Installed, "Pkg"));
    ASSERT_EQ(0, LoadFolders(UninstallFixture::Previous, "Pkg"));
    ASSERT_EQ(6u, folderCount_);
    for (size_t i = 0; i < sizeof specs / sizeof specs[0]; ++i) {
        EXPECT_EQ(suite.Path(specs[i].name), folders_[i].path) << specs[i].name;
        EXPECT_EQ(specs[i].expectShared, folders_[i].shared) << specs[i].name;
        EXPECT_EQ(specs[i].expectAlways, folders_[i].removeAlways) << specs[i].name;
    }
    EXPECT_EQ(suite.Path("Late"), folders_[5].path);
}

TEST_F(FolderTest, ACancelStopsTheLoadAndReleasesTheFolders)
{
    for (const char* name : {"A", "B"}) {
        ASSERT_TRUE(suite.MakeFolder(suite.Path(name)));
        Installed("Pkg").AddFolder(suite.Path(name));
    }
    Uninstall_SetCancelFlag(1);
    EXPECT_EQ(UNINST_USER_CANCELLED, LoadFolders(UninstallFixture::Installed, "Pkg"));
    EXPECT_EQ(nullptr, folders_);
    EXPECT_EQ(0u, folderCount_);
    EXPECT_TRUE(boxes().empty());
}

// ---------------------------------------------------------------------------------
// Removal

TEST_F(FolderRemovalTest, EmptyMeansEmptyAndWholeRemovalLeavesWhatCannotGo)
{
    // The folders to go whole lie in the program folder, where all is the suite's.
    const std::string emptyFolder = suite.Path("Empty");
    const std::string dotFolder = suite.Path("Dotted");
    const std::string whole = programFolder_ + "\\Whole";
    const std::string stubborn = programFolder_ + "\\Stubborn";
    const std::string sharedEmpty = suite.Path("SharedEmpty");
    const std::string sharedAlways = suite.Path("SharedAlways");
    ASSERT_TRUE(suite.MakeFolder(emptyFolder));
    ASSERT_TRUE(suite.MakeFile(dotFolder + "\\.settings"));
    ASSERT_TRUE(suite.MakeFile(whole + "\\Cache\\frame.bmp"));
    ASSERT_TRUE(suite.MakeFile(whole + "\\notes.txt"));
    ASSERT_TRUE(suite.MakeFile(stubborn + "\\notes.txt"));
    ASSERT_TRUE(suite.MakeReadOnlyFile(stubborn + "\\locked.dat"));
    ASSERT_TRUE(suite.MakeFolder(sharedEmpty));
    ASSERT_TRUE(suite.MakeFile(sharedAlways + "\\shared.dll"));
    Installed("Overall").Set("Packages", "Pkg");
    Installed("Pkg")
        .AddFolder(emptyFolder)
        .AddFolder(dotFolder)
        .AddFolder(whole, false, true)
        .AddFolder(stubborn, false, true)
        .AddFolder(sharedEmpty, true, false)
        .AddFolder(sharedAlways, true, true);
    RemoveAllBut();
    EXPECT_FALSE(Exists(emptyFolder));
    EXPECT_TRUE(Exists(dotFolder + "\\.settings"));
    EXPECT_FALSE(Exists(whole));
    EXPECT_FALSE(Exists(stubborn + "\\notes.txt"));
    EXPECT_TRUE(Exists(stubborn + "\\locked.dat"));
    EXPECT_TRUE(Exists(sharedEmpty));
    EXPECT_TRUE(Exists(sharedAlways + "\\shared.dll"));
}

TEST_F(FolderRemovalTest, AParentListedBeforeItsChildIsTestedWhileTheChildIsThere)
{
    const std::string parent = suite.Path("Modules");
    const std::string child = parent + "\\Towerlight";
    const std::string later = suite.Path("Savers");
    const std::string laterChild = later + "\\Skyline";
    for (const std::string& folder : {child, laterChild}) {
        ASSERT_TRUE(suite.MakeFolder(folder));
    }
    Installed("Overall").Set("Packages", "Pkg");
    Installed("Pkg").AddFolder(parent).AddFolder(child).AddFolder(laterChild).AddFolder(later);
    RemoveAllBut();
    EXPECT_TRUE(Exists(parent));
    EXPECT_FALSE(Exists(child));
    EXPECT_FALSE(Exists(later));
}

TEST_F(FolderRemovalTest, AFolderRemovedWholeKeepsWhatAPackageThatStaysHasInIt)
{
    const std::string modules = programFolder_ + "\\Display Modules";
    const std::string ownFile = modules + "\\Towerlight.dm";
    const std::string keptFile = modules + "\\Harbour Lights.dm";
    const std::string sounds = programFolder_ + "\\Sound Library";
    const std::string keptFolder = sounds + "\\Voices";
    const std::string themes = programFolder_ + "\\Themes";
    const std::string sharedInside = themes + "\\Common";
    const std::string free = programFolder_ + "\\Free";
    for (const std::string& file : {ownFile, keptFile, themes + "\\night.thm",
                                    sharedInside + "\\palette.pal", free + "\\cache.bin"}) {
        ASSERT_TRUE(suite.MakeFile(file)) << file;
    }
    ASSERT_TRUE(suite.MakeFile(sounds + "\\chime.wav"));
    ASSERT_TRUE(suite.MakeFolder(keptFolder));
    Installed("Overall").Set("Packages", "Towerlight,Harbour");
    // The package that goes lists the folders to be removed with their contents.
    Installed("Towerlight")
        .AddFile(ownFile)
        .AddFolder(modules, false, true)
        .AddFolder(sounds, false, true)
        .AddFolder(sharedInside, true, false)
        .AddFolder(themes, false, true)
        .AddFolder(free, false, true);
    // The one that stays names its file by its short name, its folder in another case.
    std::string keptFolderUpper = keptFolder;
    CharUpperA(&keptFolderUpper[0]);
    Installed("Harbour").AddFile(ShortName(keptFile)).AddFolder(keptFolderUpper);
    RemoveAllBut({"Harbour"});
    EXPECT_FALSE(Exists(ownFile));
    EXPECT_TRUE(Exists(keptFile));
    EXPECT_TRUE(Exists(keptFolder));
    EXPECT_TRUE(Exists(sounds + "\\chime.wav"));
    EXPECT_TRUE(Exists(sharedInside + "\\palette.pal"));
    EXPECT_TRUE(Exists(themes + "\\night.thm"));
    // Nothing of a package that stays was in it.
    EXPECT_FALSE(Exists(free));
}

TEST_F(FolderRemovalTest, TheShellsFoldersAreNeverRemoved)
{
    char desktop[MAX_PATH] = "";
    char commonDesktop[MAX_PATH] = "";
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, desktop, MAX_PATH));
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, commonDesktop, MAX_PATH));
    ASSERT_TRUE(CreateDirectoryA(commonDesktop, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(IsDirEmpty(commonDesktop)) << commonDesktop;
    const std::string canary = std::string(desktop) + "\\Duskmere canary.txt";
    ASSERT_TRUE(suite.MakeFile(canary));
    suite.Forget(canary);
    Installed("Overall").Set("Packages", "Pkg");
    // Emptied whole, and taken away when found empty.
    Installed("Pkg").AddFolder(desktop, false, true).AddFolder(commonDesktop);
    RemoveAllBut();
    ASSERT_EQ(1u, root.childCount);
    EXPECT_EQ(2u, root.children[0].folderCount);
    EXPECT_TRUE(Exists(canary));
    EXPECT_TRUE(Exists(commonDesktop));
}

// Outside the program folder a folder goes whole only when all it holds is listed by the
// packages being removed; asked before any file goes, as uninstplan asks.
TEST_F(FolderRemovalTest, OutsideTheProgramFolderOnlyWhatIsAllTheInstallationsGoesWhole)
{
    const std::string windowsOwn = WindowsFolder() + "\\" + UniqueTestName("dm-help");
    struct Case {
        const char* label;
        std::string folder;
        std::vector<std::string> listed;    // files the package lists, below folder
        std::vector<std::string> unlisted;  // files of someone else, below folder
        int action;
        uint32_t strangers;
    } cases[] = {
        {"all listed",
         suite.Path("Vendor"),
         {"a.dll", "sub\\b.dll"},
         {},
         UNINST_DIR_REMOVE_TREE,
         0},
        {"three of another's",
         suite.Path("Shared Tools"),
         {"a.dll"},
         {"notes.txt", "sub\\x.txt", "sub\\deeper\\y.txt"},
         UNINST_DIR_KEPT_NOT_OWNED,
         3},
        // After two folders beside it, which share its parent: the data files it holds are no
        // stranger's.
        {"the program folder itself", programFolder_, {}, {}, UNINST_DIR_REMOVE_TREE, 0},
        {"in the program folder",
         programFolder_ + "\\Cache",
         {},
         {"frame.bmp"},
         UNINST_DIR_REMOVE_TREE,
         0},
        {"in the Windows folder", windowsOwn, {"dm.hlp"}, {}, UNINST_DIR_KEPT_IN_WINDOWS, 0},
        {"beside the program folder again",
         suite.Path("Other"),
         {},
         {"o.txt"},
         UNINST_DIR_KEPT_NOT_OWNED,
         1},
    };
    Installed("Overall").Set("Packages", "Pkg");
    UninstallDataSection& package = Installed("Pkg");
    for (const Case& c : cases) {
        ASSERT_TRUE(suite.MakeFolder(c.folder)) << c.label;
        for (const std::string& name : c.listed) {
            ASSERT_TRUE(suite.MakeFile(c.folder + "\\" + name)) << c.label;
            package.AddFile(c.folder + "\\" + name);
        }
        for (const std::string& name : c.unlisted)
            ASSERT_TRUE(suite.MakeFile(c.folder + "\\" + name)) << c.label;
        package.AddFolder(c.folder, false, true);
    }
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    UninstRemoval* walk = UninstPkg_BeginPlan(&root);
    ASSERT_NE(nullptr, walk);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        UninstDir folder = {};
        folder.exists = 1;
        folder.removeAlways = 1;
        lstrcpynA(folder.path, cases[i].folder.c_str(), MAX_PATH);
        uint32_t strangers = 99;
        EXPECT_EQ(cases[i].action, UninstDir_GetAction(walk, &folder, &strangers))
            << cases[i].label;
        EXPECT_EQ(cases[i].strangers, strangers) << cases[i].label;
    }
    UninstPkg_EndPlan();
    RemoveTree(windowsOwn.c_str());
}

// What is not the installation's stays with the folders on its way; the installation's
// files go, and so does every folder they leave empty.
TEST_F(FolderRemovalTest, AFolderThatHoldsAnothersFilesLosesOnlyTheInstallationsOwn)
{
    const std::string other = suite.Path("Other Vendor");
    const std::string windowsOwn = WindowsFolder() + "\\" + UniqueTestName("dm-help");
    for (const std::string& file :
         {other + "\\dm.dll", other + "\\Plugins\\dm.plg", windowsOwn + "\\dm.hlp"})
        ASSERT_TRUE(suite.MakeFile(file)) << file;
    ASSERT_TRUE(suite.MakeFile(other + "\\Data\\theirs.dat"));
    ASSERT_TRUE(suite.MakeFolder(other + "\\Empty"));
    ASSERT_TRUE(suite.MakeFolder(windowsOwn + "\\Empty"));
    Installed("Overall").Set("Packages", "Pkg");
    Installed("Pkg")
        .AddFile(other + "\\dm.dll")
        .AddFile(other + "\\Plugins\\dm.plg")
        .AddFile(windowsOwn + "\\dm.hlp")
        .AddFolder(other, false, true)
        .AddFolder(windowsOwn, false, true);
    RemoveAllBut();
    EXPECT_FALSE(Exists(other + "\\dm.dll"));
    EXPECT_FALSE(Exists(other + "\\Plugins"));
    EXPECT_FALSE(Exists(other + "\\Empty"));
    EXPECT_TRUE(Exists(other + "\\Data\\theirs.dat"));
    EXPECT_FALSE(Exists(windowsOwn + "\\dm.hlp"));
    // Nothing in the Windows folder's tree is swept: an empty folder there may be the
    // system's.
    EXPECT_TRUE(Exists(windowsOwn + "\\Empty"));
    RemoveTree(windowsOwn.c_str());
}

// The Start-menu folder: the suite's shortcuts count as its own, another's file does not.
TEST_F(FolderRemovalTest, TheStartMenuFolderGoesWholeOnlyWithNothingButTheSuitesShortcuts)
{
    const std::string target = MakeSuiteFile("Duskmere\\Towerlight.dm");
    for (bool withAnothersFile : {false, true}) {
        const std::string menu =
            suite.Path(withAnothersFile ? "Menu With Another" : "Menu Of The Suite");
        ASSERT_TRUE(suite.MakeShortcut(menu + "\\Towerlight.lnk", target));
        ASSERT_TRUE(suite.MakeShortcut(menu + "\\Tools\\Towerlight.lnk", target));
        if (withAnothersFile) {
            ASSERT_TRUE(suite.MakeFile(menu + "\\Tools\\readme.txt"));
        }
        Installed("Overall").Set("Packages", "Pkg");
        Installed("Pkg").AddFile(target);
        LoadTree();
        UninstPkg_SetRemoveFlags(&root, 1);
        UninstPkg_RemoveStartMenuFolder(&root, menu.c_str());
        EXPECT_EQ(withAnothersFile, Exists(menu + "\\Tools\\readme.txt")) << menu;
        EXPECT_EQ(withAnothersFile, Exists(menu)) << menu;
        UninstPkg_SetEmpty(&root);
    }
}

class ProgramFolderTest : public FolderRemovalTest {
protected:
    // The program folder and the folder that holds it, both listed to be removed whole,
    // each with a file the data files do not name.
    void ListProgramFolderAndItsParent(const std::string& programFolder)
    {
        ASSERT_TRUE(suite.MakeFile(programFolder + "\\settings.dat"));
        ASSERT_TRUE(suite.MakeFile(suite.Path("canary.txt")));
        Installed("Overall").Set("Packages", "Suite,Extras");
        Installed("Suite")
            .AddFolder(programFolder, false, true)
            .AddFolder(suite.programFolder(), false, true);
        const std::string extra = suite.Path("Extras\\Harbour.dm");
        ASSERT_TRUE(suite.MakeFile(extra));
        Installed("Extras").AddFile(extra);
    }
};

TEST_F(ProgramFolderTest, APartialUninstallLeavesTheProgramFolder)
{
    ListProgramFolderAndItsParent(programFolder_);
    RemoveAllBut({"Extras"});
    EXPECT_TRUE(Exists(programFolder_ + "\\settings.dat"));
    EXPECT_TRUE(Exists(suite.Path("canary.txt")));
}

TEST_F(ProgramFolderTest, ACompleteUninstallRemovesTheProgramFolderButNotWhatHoldsIt)
{
    ListProgramFolderAndItsParent(programFolder_);
    RemoveAllBut();
    EXPECT_FALSE(Exists(programFolder_));
    EXPECT_TRUE(Exists(suite.Path("canary.txt")));
}

}  // namespace
