/*
 * Checks which folders IsProtectedFolder and ProtectedFolderSet refuse, and that RemoveTree keeps
 * its hands off them. The tests ask the system for its folders, spell each one in many ways, and
 * compare the guard's answer or look whether a canary file survived. They write into real system
 * folders and need the drives W: and S: and the links under kLinks, which have to exist before the
 * run. Since the guard also refuses whatever it cannot identify, the tests first make sure that a
 * folder exists, or that it is allowed without the failure being tested.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <knownfolders.h>

#include <string>
#include <vector>

#include "module_resources_win32.h"
#include "test_platform_win32.h"
#include "test_scratch_win32.h"

#include "dmlib_win32.h"

namespace {

// Made by the test run's fixture: W: is the prefix's drive C: again, and this folder
// holds links into the Windows folder, the system folder and the scratch drive's root.
const char kLinks[] = "C:\\dmlib-guard";

std::string WindowsFolder()
{
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string SystemFolder()
{
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string ShellFolder(int folderId)
{
    // An empty string stands for a folder the shell does not know; ProtectedFolders turns it into
    // a test failure.
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return "";
    return folder;
}

// Reached at run time, as the shells that have known folders are newer than the build's
// target.
std::string KnownFolder(const KNOWNFOLDERID& id)
{
    using GetPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    auto getPath = reinterpret_cast<GetPath>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetKnownFolderPath")));
    PWSTR wide = nullptr;
    // A shell without the function leaves the pointer null, and the test for that comes first so
    // that the call is not made through it.
    if (!getPath || FAILED(getPath(id, 0, nullptr, &wide)))
        return "";
    char folder[MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, folder, MAX_PATH, nullptr, nullptr);
    // The shell allocated the string and the caller has to free it, after the conversion has read
    // it.
    CoTaskMemFree(wide);
    return folder;
}

std::string ParentOf(const std::string& path)
{
    // "C:\\a\\b" gives "C:\\a". Without a backslash rfind returns npos and the whole path comes
    // back.
    return path.substr(0, path.rfind('\\'));
}

// The same folder on drive W: in place of C:.
std::string OnAliasDrive(const std::string& path)
{
    // This is an EXPECT because an ASSERT returns without a value and cannot stand in a function
    // that returns a string. The path must not be empty, as substr(1) would throw.
    EXPECT_EQ('C', toupper(static_cast<unsigned char>(path[0]))) << path;
    return "W" + path.substr(1);
}

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so without the drive or the
        // links no test gets as far as calling RemoveTree.
        ASSERT_NE(0, IsDir("W:\\windows")) << "the test run's fixture maps no drive W:";
        ASSERT_NE(0, IsDir(kLinks)) << "the test run's fixture made no " << kLinks;
    }
};

// The folders the guard must refuse, as the system names them; a folder the shell does
// not know fails the test instead of standing as an empty path for the current drive.
std::vector<std::string> ProtectedFolders()
{
    std::vector<std::string> folders = {WindowsFolder(), SystemFolder()};
    const int shellFolders[] = {CSIDL_FONTS,
                                CSIDL_PROGRAM_FILES,
                                CSIDL_STARTMENU,
                                CSIDL_COMMON_STARTMENU,
                                CSIDL_PROGRAMS,
                                CSIDL_COMMON_PROGRAMS,
                                CSIDL_STARTUP,
                                CSIDL_COMMON_STARTUP,
                                CSIDL_DESKTOPDIRECTORY,
                                CSIDL_COMMON_DESKTOPDIRECTORY,
                                CSIDL_PERSONAL,
                                CSIDL_COMMON_DOCUMENTS,
                                CSIDL_PROFILE,
                                CSIDL_FAVORITES,
                                CSIDL_TEMPLATES,
                                CSIDL_SENDTO,
                                CSIDL_MYMUSIC,
                                CSIDL_COMMON_TEMPLATES};
    for (int folderId : shellFolders)
        folders.push_back(ShellFolder(folderId));
    // Folders of the newer shells that no CSIDL names, and the temporary folder.
    for (const KNOWNFOLDERID* id : {&FOLDERID_Links, &FOLDERID_SavedGames, &FOLDERID_Contacts,
                                    &FOLDERID_SavedSearches, &FOLDERID_Downloads})
        folders.push_back(KnownFolder(*id));
    folders.push_back(TempFolder());
    // Folders that hold protected ones.
    folders.push_back(ParentOf(ShellFolder(CSIDL_PROFILE)));
    folders.push_back(ParentOf(ShellFolder(CSIDL_COMMON_STARTMENU)));
    std::vector<std::string> known;
    for (const std::string& folder : folders) {
        // Three characters or fewer means an empty path or a bare root such as "C:\\". Such an
        // entry is reported and left out, and the remaining folders are still tested.
        if (folder.size() > 3)
            known.push_back(folder);
        else
            ADD_FAILURE() << "no such folder here: \"" << folder << "\"";
    }
    return known;
}

UINT WINAPI NoWindowsFolder(LPSTR, UINT)
{
    // Zero is how GetWindowsDirectoryA reports failure. The signature and calling convention must
    // match the real function's, as callers reach this one in its place.
    return 0;
}

BOOL WINAPI NoFileInformation(HANDLE, LPBY_HANDLE_FILE_INFORMATION)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// Every spelling a caller or a damaged data file could give for a folder.
std::vector<std::string> SpellingsOf(const std::string& folder)
{
    std::string lower = folder;
    // CharLowerA changes the buffer in place, hence the copy; folder itself is needed unchanged
    // below.
    CharLowerA(&lower[0]);
    std::string alias = OnAliasDrive(folder);
    char shortName[MAX_PATH] = "";
    GetShortPathNameA(alias.c_str(), shortName, MAX_PATH);
    std::string slashes = alias;
    for (char& c : slashes) {
        if (c == '\\')
            c = '/';
    }
    // For "C:\\windows" the list runs up to "\\\\?\\W:\\windows\\..\\windows". Ordinary Windows
    // paths lose trailing dots and spaces and have "." and ".." resolved, so "W:\\windows . " and
    // "W:\\windows\\sub\\.." name the same folder, and "sub" need not exist.
    return {folder,
            shortName,
            slashes,
            lower + "\\",
            "\\\\?\\" + folder,
            alias,
            "\\\\?\\" + alias + "\\",
            alias + ".",
            alias + " . ",
            alias + "\\.",
            alias + "\\sub\\..",
            "\\\\?\\" + alias + "\\..\\" + folder.substr(folder.rfind('\\') + 1)};
}

}  // namespace

TEST_F(GuardTest, RefusesTheSystemAndShellFoldersInEverySpelling)
{
    for (const std::string& folder : ProtectedFolders()) {
        // The guard refuses missing folders too, so a refusal below would prove nothing if the
        // folder were not there.
        ASSERT_NE(0, IsDir(folder.c_str())) << folder;
        for (const std::string& spelling : SpellingsOf(folder))
            EXPECT_EQ(1, IsProtectedFolder(spelling.c_str(), nullptr, 0)) << spelling;
    }
}

TEST_F(GuardTest, RemoveTreeLeavesACanaryInEveryProtectedFolderInEverySpelling)
{
    // The name is unique, so the file written and later deleted is not one that was already in the
    // folder.
    const std::string name = UniqueTestName("dmlib-canary") + ".txt";
    std::vector<std::string> through;
    for (const char* link : {"windows", "system32", "windows\\fonts"})
        through.push_back(std::string(kLinks) + "\\" + link);
    for (const std::string& folder : ProtectedFolders()) {
        // A file of the test's own stands in for the folder's contents.
        const std::string canary = folder + "\\" + name;
        ASSERT_TRUE(WriteWholeFile(canary, "must stay")) << canary;
        for (const std::string& spelling : SpellingsOf(folder)) {
            RemoveTree(spelling.c_str());
            // Checked after each spelling, so that a failure names the one that let RemoveTree
            // through.
            EXPECT_TRUE(Exists(canary)) << spelling;
        }
        DeleteFileA(canary.c_str());
    }
    // Reached through links.
    for (const std::string& link : through) {
        const std::string canary = link + "\\" + name;
        ASSERT_TRUE(WriteWholeFile(canary, "must stay")) << canary;
        RemoveTree(link.c_str());
        RemoveTree(OnAliasDrive(link).c_str());
        EXPECT_TRUE(Exists(canary)) << link;
        DeleteFileA(canary.c_str());
    }
}

TEST_F(GuardTest, RefusesFoldersReachedThroughLinks)
{
    const std::string links = kLinks;
    const char* through[] = {"windows",        "windows\\",    "system32",      "windows\\system32",
                             "windows\\fonts", "scratch-root", "scratch-root\\"};
    for (const char* name : through) {
        std::string path = links + "\\" + name;
        // A broken link would be refused as a missing folder and the checks below would pass for
        // the wrong reason.
        ASSERT_NE(0, IsDir(path.c_str())) << path;
        EXPECT_EQ(1, IsProtectedFolder(path.c_str(), nullptr, 0)) << path;
        EXPECT_EQ(1, IsProtectedFolder(OnAliasDrive(path).c_str(), nullptr, 0)) << path;
    }
}

TEST_F(GuardTest, RefusesRootsAndWhatCannotBeIdentified)
{
    ScratchFolder scratch;
    // These are spellings of a drive root, paths that are not absolute, a folder that does not
    // exist and a name of 300 characters, which is longer than MAX_PATH allows.
    const std::string cases[] = {
        "S:\\",
        "S:",
        "\\\\?\\S:\\",
        "S:\\.",
        "S:\\ . ",
        "",  // would be taken as the current folder
        "relative",
        scratch / "missing",
        scratch.path() + "\\" + std::string(300, 'a'),
    };
    // Without the drive its root would be refused as missing and not as a root.
    ASSERT_NE(0, IsDir("S:\\")) << "the test run maps no scratch drive S:";
    for (const std::string& path : cases)
        EXPECT_EQ(1, IsProtectedFolder(path.c_str(), nullptr, 0)) << path;
    EXPECT_EQ(1, IsProtectedFolder(nullptr, nullptr, 0));
}

TEST_F(GuardTest, LetsOrdinaryFoldersAndTheSuitesOwnFoldersInTheSystemFolderGo)
{
    ScratchFolder scratch;
    ASSERT_TRUE(CreateDirectoryA((scratch / "mine").c_str(), nullptr));
    // A folder of the suite's own under the system folder, made for this test.
    std::string inSystem = SystemFolder() + "\\" + UniqueTestName("dmlib-guard");
    ASSERT_TRUE(CreateDirectoryA(inSystem.c_str(), nullptr));
    const std::string cases[] = {scratch / "mine", OnAliasDrive(scratch / "mine"), inSystem,
                                 OnAliasDrive(inSystem)};
    // The counterpart to the refusals: being below a protected folder does not make a folder
    // protected.
    for (const std::string& path : cases)
        EXPECT_EQ(0, IsProtectedFolder(path.c_str(), nullptr, 0)) << path;
    // RemoveTree has to delete here, which shows that the canaries elsewhere survive because of
    // the guard and not because it does nothing. RemoveDirectoryA is left with something to do
    // only if that failed.
    RemoveTree(inSystem.c_str());
    EXPECT_FALSE(Exists(inSystem));
    RemoveDirectoryA(inSystem.c_str());
}

TEST_F(GuardTest, GuardsTheProgramFolderAndWhatHoldsIt)
{
    ScratchFolder scratch;
    for (const char* folder : {"apps", "apps\\prog", "apps\\prog\\sub", "apps\\other"})
        ASSERT_TRUE(CreateDirectoryA((scratch / folder).c_str(), nullptr)) << folder;
    const std::string program = scratch / "apps\\prog";
    // Without the flag the program folder and the folders above it are refused. The flag frees the
    // program folder alone: "apps" stays at 1 because it holds the program, while
    // "apps\\prog\\sub" and "apps\\other" are free either way.
    struct Case {
        std::string folder;
        int withoutFlag;
        int withFlag;
    } cases[] = {
        {program, 1, 0},           {OnAliasDrive(program) + "\\", 1, 0},   {program + ".", 1, 0},
        {scratch / "apps", 1, 1},  {OnAliasDrive(scratch / "apps"), 1, 1}, {scratch.path(), 1, 1},
        {program + "\\sub", 0, 0}, {scratch / "apps\\other", 0, 0},
    };
    // The same table must hold for both spellings of the program folder, so a comparison of the
    // path texts would not be enough.
    for (const std::string& spelling : {program, OnAliasDrive(program) + "\\"}) {
        const char* programFolder = spelling.c_str();
        for (const Case& c : cases) {
            const char* folder = c.folder.c_str();
            EXPECT_EQ(c.withoutFlag, IsProtectedFolder(folder, programFolder, 0))
                << c.folder << " with program folder " << spelling;
            EXPECT_EQ(c.withFlag,
                      IsProtectedFolder(folder, programFolder, DM_GUARD_ALLOW_PROGRAM_FOLDER))
                << c.folder << " with program folder " << spelling;
        }
    }
    // A program folder that names nothing definite leaves nothing to judge by.
    const std::string tooLong = scratch.path() + "\\" + std::string(300, 'p');
    // The folder asked about is one the table above lets go, and the flag is set, yet each of
    // these program folders must turn the answer into a refusal. They are empty, relative, without
    // a drive, relative to the current folder of C:, and too long.
    for (const char* program : {"", "apps\\prog", "\\apps\\prog", "C:apps", tooLong.c_str()}) {
        EXPECT_EQ(1,
                  IsProtectedFolder((scratch / "apps\\other").c_str(), program,
                                    DM_GUARD_ALLOW_PROGRAM_FOLDER))
            << "program folder \"" << program << "\"";
    }
}

TEST_F(GuardTest, RemoveTreeLeavesWhatTheLinksInTheTreeLeadTo)
{
    // The tree holds the links "x" (to the folder beside the tree) and "system32", and a
    // sub-folder "x." made by its "\\?\" name: any other path to "x." reaches the link.
    const std::string tree = std::string(kLinks) + "\\tree";
    // An ordinary path loses the trailing dot, so "tree\\x." would be read as "tree\\x", which is
    // the link. Only the "\\?\" form keeps the two names apart.
    const std::wstring dotted = L"\\\\?\\C:\\dmlib-guard\\tree\\x.";
    const std::string canaries[] = {
        std::string(kLinks) + "\\beside\\canary.txt",
        SystemFolder() + "\\" + UniqueTestName("dmlib-canary") + ".txt",
    };
    for (const std::string& canary : canaries)
        ASSERT_TRUE(WriteWholeFile(canary, "must stay")) << canary;
    ASSERT_TRUE(CreateDirectoryW(dotted.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(tree + "\\f.txt", "goes"));
    ASSERT_TRUE(CreateDirectoryA((tree + "\\sub").c_str(), nullptr));
    // Shows that both links really lead to the canaries before the removal; a dead link would let
    // them survive for no reason of RemoveTree's.
    ASSERT_TRUE(Exists(tree + "\\x\\canary.txt"));
    ASSERT_TRUE(Exists(tree + "\\system32\\" + canaries[1].substr(canaries[1].rfind('\\') + 1)));

    RemoveTree(tree.c_str());
    for (const std::string& canary : canaries)
        EXPECT_TRUE(Exists(canary)) << canary;
    EXPECT_FALSE(Exists(tree + "\\f.txt"));
    EXPECT_FALSE(Exists(tree + "\\sub"));
    // The plain file and sub-folder go, but "x." must be left standing, because removing it by its
    // ordinary path would strike the link and what lies behind it. The test then removes it by its
    // wide name.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dotted.c_str()));
    RemoveDirectoryW(dotted.c_str());
    for (const std::string& canary : canaries)
        DeleteFileA(canary.c_str());
}

TEST_F(GuardTest, RemoveTreeOfALinkTakesTheLinkAwayAndLeavesWhatItLeadsTo)
{
    // A link of this case's own: the tree's links belong to the case above.
    const std::string link = std::string(kLinks) + "\\lone-link";
    const std::string besideCanary = std::string(kLinks) + "\\beside\\lone-canary.txt";
    ASSERT_TRUE(WriteWholeFile(besideCanary, "must stay"));
    const DWORD attributes = GetFileAttributesA(link.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << "the test run's fixture made no " << link;
    // The attributes are those of the link itself and not of its target, so the reparse bit tells
    // it from an ordinary folder of the same name.
    ASSERT_NE(0u, attributes & FILE_ATTRIBUTE_REPARSE_POINT);

    RemoveTree(link.c_str());
    // Where the first call has taken the link away, this path names nothing any more; the canary
    // has to survive that call as well.
    RemoveTree(OnAliasDrive(link).c_str());
    EXPECT_TRUE(Exists(besideCanary));
    if (RunsOnWine()) {
        // Wine cannot remove a folder link: RemoveDirectoryA of a Unix symbolic link fails,
        // so the link stays, and asking the platform itself fails the same way.
        EXPECT_TRUE(Exists(link));
        EXPECT_FALSE(RemoveDirectoryA(link.c_str()));
    } else {
        EXPECT_FALSE(Exists(link));
    }
    DeleteFileA(besideCanary.c_str());
}

TEST_F(GuardTest, RefusesEveryFolderWhenItCannotTellTheFoldersApart)
{
    struct Case {
        const char* function;
        void* failure;
    } cases[] = {
        {"GetWindowsDirectoryA", reinterpret_cast<void*>(&NoWindowsFolder)},
        {"GetFileInformationByHandle", reinterpret_cast<void*>(&NoFileInformation)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ScratchFolder scratch;
        const std::string tree = scratch / "t";
        ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr));
        ASSERT_TRUE(WriteWholeFile(tree + "\\f.txt", "stays"));
        // The folder is allowed while the functions work, so the refusal below comes from the
        // hooked failure alone.
        ASSERT_EQ(0, IsProtectedFolder(tree.c_str(), nullptr, 0));
        {
            // The hook is confined to this block, and the check after it is meant to run with the
            // real function back in place.
            ImportHook failing(GetModuleHandleA(nullptr), c.function, c.failure);
            ASSERT_TRUE(failing.Ok()) << c.function;
            EXPECT_EQ(1, IsProtectedFolder(tree.c_str(), nullptr, 0)) << c.function;
            // This tree would normally be deleted. With the guard unable to judge, the file in it
            // has to stay.
            RemoveTree(tree.c_str());
        }
        EXPECT_TRUE(Exists(tree + "\\f.txt")) << c.function;
    }
}

// What one set answers for folders of every kind, the program folder's among them.
struct GuardAnswers {
    std::vector<std::string> folders;
    std::vector<int> refused[2];  // without and with DM_GUARD_ALLOW_PROGRAM_FOLDER
};

// Makes one set for each flag value, as the program folder and the flags are given at creation,
// and puts the same folders to both. The answer refused[i][f] belongs to folders[f], so the order
// of the folders must be kept.
GuardAnswers AskTheGuard(const std::vector<std::string>& folders, const std::string& program)
{
    GuardAnswers answers = {folders, {}};
    const unsigned flags[] = {0, DM_GUARD_ALLOW_PROGRAM_FOLDER};
    for (int i = 0; i < 2; ++i) {
        ProtectedFolderSet* set = ProtectedFolderSet_Create(program.c_str(), flags[i]);
        for (const std::string& folder : folders)
            answers.refused[i].push_back(ProtectedFolderSet_Holds(set, folder.c_str()));
        ProtectedFolderSet_Free(&set);
    }
    return answers;
}

TEST_F(GuardTest, SetsMadeOfFoldersGatheredAheadAnswerAsSetsGatheredWhole)
{
    ScratchFolder scratch;
    for (const char* folder : {"apps", "apps\\prog", "apps\\prog\\sub", "apps\\other"})
        ASSERT_TRUE(CreateDirectoryA((scratch / folder).c_str(), nullptr)) << folder;
    const std::string program = scratch / "apps\\prog";
    std::vector<std::string> folders = ProtectedFolders();
    // The index of the next folder added, which is the program folder itself; the final checks
    // look it up by this row.
    const size_t programRow = folders.size();
    for (const char* folder : {"apps\\prog", "apps\\prog\\sub", "apps", "apps\\other"})
        folders.push_back(scratch / folder);
    folders.push_back(OnAliasDrive(program));

    // The order matters: these answers must be taken before anything is gathered ahead, or both
    // sides of the comparison would come from the gathered copy.
    const GuardAnswers whole = AskTheGuard(folders, program);
    ProtectedFolderSet_GatherAhead();
    const GuardAnswers ahead = AskTheGuard(folders, program);
    // A gathered copy stays in use until it is dropped, so leaving it would carry over into later
    // tests in the same process.
    ProtectedFolderSet_DropGatheredAhead();
    for (int i = 0; i < 2; ++i) {
        for (size_t f = 0; f < folders.size(); ++f)
            EXPECT_EQ(whole.refused[i][f], ahead.refused[i][f]) << folders[f] << " flags " << i;
    }
    // The program folder itself is the one answer the flag changes.
    EXPECT_EQ(1, ahead.refused[0][programRow]);
    EXPECT_EQ(0, ahead.refused[1][programRow]);
}

TEST_F(GuardTest, FoldersGatheredAheadWithoutTheWindowsFolderRefuseEveryFolder)
{
    ScratchFolder scratch;
    const std::string ordinary = scratch / "t";
    ASSERT_TRUE(CreateDirectoryA(ordinary.c_str(), nullptr));
    {
        ImportHook failing(GetModuleHandleA(nullptr), "GetWindowsDirectoryA",
                           reinterpret_cast<void*>(&NoWindowsFolder));
        ASSERT_TRUE(failing.Ok());
        ProtectedFolderSet_GatherAhead();
        // The gathering's thread ends before the first set is made, inside the hook.
        EXPECT_EQ(1, IsProtectedFolder(ordinary.c_str(), nullptr, 0));
    }
    // The hook is gone by now, so a fresh gathering would allow the folder. The refusal shows that
    // the failed gathering is kept and still answers.
    EXPECT_EQ(1, IsProtectedFolder(ordinary.c_str(), nullptr, 0)) << "the gathered copy";
    ProtectedFolderSet_DropGatheredAhead();
    // Once the copy is dropped the folders are gathered anew with the working function, and the
    // ordinary folder is allowed again.
    EXPECT_EQ(0, IsProtectedFolder(ordinary.c_str(), nullptr, 0));
}
