// Removing the files of a loaded tree under Wine: which files go and which stay, at once
// or at the next restart, with their shortcuts, shared files, the cancel flag and the
// progress bar of the real progress dialog.
#include "engine_test_win32.h"

#include <commctrl.h>
#include <shlobj.h>

#include "module_resources_win32.h"
#include "test_pending_moves_win32.h"
#include "uidriver_win32.h"

namespace {

// Each value under this key is named by a file's path and holds the number of products using the
// file. HasSharedCount reads the values directly from the registry, so the tests check what was
// stored and not what the engine reports.
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// A folder counts as existing too. Any failure to read the attributes, whatever its cause, reads
// as absent.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// False covers a missing key as well as a missing value. On false the count may still hold a
// number from an earlier call, so a test has to check the result along with the count.
bool HasSharedCount(const std::string& name, DWORD* count)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The size goes in as the room available and comes back as the bytes stored. A value longer
    // than a DWORD makes the query fail and so reads as not found.
    DWORD size = sizeof *count;
    bool found = RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(count), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

std::string SpecialFolder(int id)
{
    // Starts empty so that a lookup which writes nothing gives "", which the shortcut test rejects
    // before it builds link paths from it.
    char path[MAX_PATH] = "";
    GetSpecialFolderPath(id, path, MAX_PATH);
    return path;
}

// Takes the place of MoveFileExA through an import hook, so its signature and calling convention
// must match the real function exactly. It sets an error code as a real refusal would, for callers
// that read GetLastError.
BOOL WINAPI RefuseMoveFileEx(LPCSTR, LPCSTR, DWORD)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// The two counters start at zero for each test, because the test framework builds a new fixture
// object every time. Within one test they carry over from one RemoveFiles call to the next.
class FileRemoval : public EngineTest {
protected:
    // Removes the marked packages' files as the flows do: the whole tree in one walk.
    int RemoveFiles(const char* startMenu = nullptr)
    {
        return UninstPkg_RemoveFiles(&root, startMenu, &restartNeeded, &progress);
    }
    // The lookup gives a const pointer, but root itself is not const, so casting it away to set
    // the remove mark is allowed.
    UninstPkg* Package(const char* name) { return const_cast<UninstPkg*>(Child(&root, name)); }

    uint32_t restartNeeded = 0;
    uint32_t progress = 0;
};

// The five counted entries are core.dll twice, core-ro.dll, vanishing.dll and, from the
// sub-package, deep.dll. The entry of the unmarked Extra adds nothing to the counter.
TEST_F(FileRemoval, RemovesTheFilesOfMarkedPackagesOnly)
{
    const std::string plain = MakeSuiteFile("core.dll");
    const std::string readOnly = suite.Path("core-ro.dll");
    ASSERT_TRUE(suite.MakeReadOnlyFile(readOnly));
    const std::string vanishing = MakeSuiteFile("vanishing.dll");
    const std::string inSub = MakeSuiteFile("sub\\deep.dll");
    const std::string extra = MakeSuiteFile("extra.dll");
    Installed("Overall").Set("Packages", "Core,Extra");
    Installed("Core").Set("Packages", "Sub").AddFile(plain);
    // The second listing of core.dll meets a file that the first one has already deleted, which
    // must not count as an error.
    Installed("Core").AddFile(readOnly).AddFile(vanishing).AddFile(plain);
    Installed("Sub").AddFile(inSub);
    Installed("Extra").AddFile(extra);
    LoadTree();
    ASSERT_EQ(2u, root.childCount);
    // Only Core is named here, yet deep.dll of its child Sub is expected to go: the mark has to
    // reach the packages below.
    UninstPkg_SetRemoveFlags(Package("Core"), 1);
    ASSERT_TRUE(DeleteFileA(vanishing.c_str()));  // gone between loading and removal

    EXPECT_EQ(0, RemoveFiles());
    EXPECT_FALSE(Exists(plain));
    EXPECT_FALSE(Exists(readOnly)) << "a read-only file is deleted too";
    EXPECT_FALSE(Exists(inSub));
    EXPECT_TRUE(Exists(extra)) << "not marked";
    // The data file is in no package's list, so removing files must leave it in place.
    EXPECT_TRUE(Exists(suite.DataFilePath(UninstallFixture::Installed)));
    // Every entry moves the counter, also a file that was gone and one listed twice.
    EXPECT_EQ(5u, progress);
    EXPECT_EQ(0u, restartNeeded);
}

TEST_F(FileRemoval, LeavesAFileThatAPackageWhichStaysAlsoLists)
{
    const std::string common = MakeSuiteFile("common.dll");
    const std::string own = MakeSuiteFile("own.dll");
    Installed("Overall").Set("Packages", "Core,Extra");
    Installed("Core").AddFile(common).AddFile(own);
    Installed("Extra").AddFile(common);
    LoadTree();
    // Setting the field directly marks this one package, which is enough because Core has no
    // sub-packages.
    Package("Core")->remove = 1;
    EXPECT_EQ(0, RemoveFiles());
    EXPECT_FALSE(Exists(own));
    EXPECT_TRUE(Exists(common)) << "Extra stays and lists it";

    // Core keeps its mark, so this second walk meets its entries again with own.dll already gone.
    // No unmarked package lists common.dll any more, so it can go now.
    Package("Extra")->remove = 1;
    EXPECT_EQ(0, RemoveFiles());
    EXPECT_FALSE(Exists(common));
}

// The platform gives real 8.3 names here, so one package can list the file by the name
// the other package's short form stands for.
TEST_F(FileRemoval, LeavesAKeptFileThatTheOtherPackageSpellsDifferently)
{
    // One row per direction of the mismatch. The two paths are filled in by the loop below, since
    // they depend on the scratch folder of the run.
    struct Case {
        const char* removing;  // the package that goes lists the file by its...
        const char* keeping;   // ...and the package that stays by its...
        bool removingShort;
        std::string longName;
        std::string own;
    };
    Case cases[] = {
        {"Core0", "Extra0", false, "", ""},
        {"Core1", "Extra1", true, "", ""},
    };
    // All four packages live in one tree that is loaded once, so the marks of the first case are
    // still set while the second one runs.
    Installed("Overall").Set("Packages", "Core0,Extra0,Core1,Extra1");
    for (Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The blanks and the length keep this name from being a valid 8.3 name, so its short form
        // has to differ.
        c.longName = MakeSuiteFile(std::string("common library of ") + c.removing + ".dll");
        c.own = MakeSuiteFile(std::string(c.removing) + ".dll");
        char shortForm[MAX_PATH];
        const DWORD length = GetShortPathNameA(c.longName.c_str(), shortForm, MAX_PATH);
        // Zero means failure, and a result of MAX_PATH or more is the size that would have been
        // needed, with no usable name in the buffer.
        ASSERT_TRUE(length > 0 && length < MAX_PATH);
        const std::string shortName = shortForm;
        // With equal names both packages would spell the file alike and the test would prove
        // nothing.
        ASSERT_NE(c.longName, shortName);
        // In case 0 Core0 lists the long name and Extra0 the short one; in case 1 Core1 lists the
        // short name and Extra1 the long one.
        Installed(c.removing).AddFile(c.removingShort ? shortName : c.longName).AddFile(c.own);
        Installed(c.keeping).AddFile(c.removingShort ? c.longName : shortName);
    }
    LoadTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removingShort ? "short name goes, long name stays"
                                     : "long name goes, short name stays");
        Package(c.removing)->remove = 1;
        EXPECT_EQ(0, RemoveFiles());
        EXPECT_FALSE(Exists(c.own));
        EXPECT_TRUE(Exists(c.longName)) << c.keeping << " stays and lists it";

        Package(c.keeping)->remove = 1;
        EXPECT_EQ(0, RemoveFiles());
        EXPECT_FALSE(Exists(c.longName));
    }
}

TEST_F(FileRemoval, LeavesRestartFilesToTheRestartWithTheDelayedMoveMade)
{
    const std::string atRestart = MakeSuiteFile("inuse.dll");
    // The second argument leaves the file to the restart, and the third asks for its shortcuts to
    // be deleted.
    Installed("Overall").AddFile(atRestart, true, false);
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    EXPECT_EQ(0, RemoveFiles());
    EXPECT_TRUE(Exists(atRestart)) << "not touched now";
    EXPECT_EQ(1u, restartNeeded);
    std::string pending = ReadPendingMovesValue();
    std::string recorded = "\\??\\" + atRestart;
    // Pending moves are stored as pairs of null-terminated strings, source then target. An empty
    // target means deletion, so the source is followed by its own terminator and then at once by
    // that of the empty string.
    EXPECT_NE(std::string::npos, pending.find(recorded + '\0' + '\0')) << "a deletion of it";
}

// The expected order is grandchild, first, second, parent: a package's children come before its
// own files, and siblings follow the order of the Packages entry.
TEST_F(FileRemoval, WalksSubPackagesBeforeTheirParentInListOrder)
{
    // Restart deletions are recorded in the order they are asked for, which shows the
    // order of the walk.
    const std::string parent = MakeSuiteFile("parent.dll");
    const std::string first = MakeSuiteFile("first.dll");
    const std::string second = MakeSuiteFile("second.dll");
    const std::string grandchild = MakeSuiteFile("grandchild.dll");
    Installed("Overall").Set("Packages", "First,Second").AddFile(parent, true, false);
    Installed("First").Set("Packages", "Grandchild").AddFile(first, true, false);
    Installed("Second").AddFile(second, true, false);
    Installed("Grandchild").AddFile(grandchild, true, false);
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    EXPECT_EQ(0, RemoveFiles());
    const std::string pending = ReadPendingMovesValue();
    const size_t positions[] = {pending.find(grandchild), pending.find(first), pending.find(second),
                                pending.find(parent)};
    // This has to come before the comparisons: a path not found gives npos, the largest value, and
    // a missing parent.dll would then still pass as the last one.
    for (size_t i = 0; i < 4; ++i)
        ASSERT_NE(std::string::npos, positions[i]) << i;
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_LT(positions[2], positions[3]);
}

TEST_F(FileRemoval, AFileTheRestartCannotTakeGoesNowWithoutAskingForTheRestart)
{
    const std::string atRestart = MakeSuiteFile("inuse.dll");
    Installed("Overall").AddFile(atRestart, true, false);
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    // Neither the delayed move nor the "wininit.ini" entry can be made: the platform
    // refuses the move, and "wininit.ini" is held open by another writer.
    ImportHook refusedMove(GetModuleHandleA(nullptr), "MoveFileExA",
                           reinterpret_cast<void*>(RefuseMoveFileEx));
    ASSERT_TRUE(refusedMove.Ok());
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string wininit = std::string(windows) + "\\wininit.ini";
    // Share mode 0 makes every other attempt to open the file fail while this handle is held.
    // OPEN_ALWAYS creates the file if there is none, so there is something to hold in either case.
    HANDLE held = CreateFileA(wininit.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // With OPEN_ALWAYS a successful open still sets this code if the file was there before. It
    // must be read right away, before another call can overwrite it.
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(0, RemoveFiles());
    // The handle has to be closed first, as its share mode would block the deletion too. The file
    // is deleted only if this test created it, so an existing one survives.
    CloseHandle(held);
    if (created)
        DeleteFileA(wininit.c_str());
    EXPECT_FALSE(Exists(atRestart));
    // The restart must not be asked for when nothing was left for it to do.
    EXPECT_EQ(0u, restartNeeded);
}

// In the second row the desktop link must stay as well, although the desktop folder itself can be
// found: without a Start menu folder no shortcuts are deleted anywhere.
TEST_F(FileRemoval, DeletesShortcutsOnlyWhenAskedAndTheStartMenuFolderIsKnown)
{
    const std::string startMenu = suite.Path("Start Menu");
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    ASSERT_FALSE(desktop.empty());
    struct Case {
        const char* label;
        bool deleteShortcuts;
        bool startMenuKnown;
        bool shortcutsGo;
    } const cases[] = {
        {"asked, folder known", true, true, true},
        {"asked, no folder", true, false, false},
        {"not asked", false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The same root is loaded again for each case, so the tree of the case before is emptied
        // first.
        UninstPkg_SetEmpty(&root);
        // The number keeps the files of the cases apart, as in saver1.scr and "Saver 1.lnk" for
        // the first, so nothing left by one case can affect the next.
        const std::string tag = std::to_string(++n);
        const std::string target = MakeSuiteFile("saver" + tag + ".scr");
        const std::string other = MakeSuiteFile("other" + tag + ".exe");
        const std::string menuLink = startMenu + "\\Saver " + tag + ".lnk";
        const std::string desktopLink = desktop + "\\Saver " + tag + ".lnk";
        // This link sits in the same folder but points to another existing file, which shows that
        // links are chosen by their target and not by where they are.
        const std::string canary = startMenu + "\\Other " + tag + ".lnk";
        ASSERT_TRUE(suite.MakeShortcut(menuLink, target)) << c.label;
        ASSERT_TRUE(suite.MakeShortcut(desktopLink, target)) << c.label;
        ASSERT_TRUE(suite.MakeShortcut(canary, other)) << c.label;
        // With the shared fixture, the "Overall" section would still list the targets of earlier
        // cases.
        UninstallFixture own;  // data files of this case only
        own.Section(UninstallFixture::Installed, "Overall")
            .AddFile(target, false, c.deleteShortcuts);
        ASSERT_TRUE(own.WriteDataFiles());
        ASSERT_EQ(0,
                  UninstPkg_Load(&root, "Overall",
                                 own.DataFilePath(UninstallFixture::Installed).c_str(), nullptr));
        UninstPkg_SetRemoveFlags(&root, 1);
        EXPECT_EQ(0, RemoveFiles(c.startMenuKnown ? startMenu.c_str() : nullptr)) << c.label;
        EXPECT_FALSE(Exists(target)) << c.label;
        EXPECT_EQ(!c.shortcutsGo, Exists(menuLink)) << c.label;
        EXPECT_EQ(!c.shortcutsGo, Exists(desktopLink)) << c.label;
        EXPECT_TRUE(Exists(canary)) << c.label << ": it points elsewhere";
    }
}

// The link goes during the call itself, while its target stays on disk until the restart.
TEST_F(FileRemoval, AtRestartTheShortcutsGoFirst)
{
    const std::string startMenu = suite.Path("Start Menu");
    const std::string target = MakeSuiteFile("locked.scr");
    const std::string link = startMenu + "\\Locked.lnk";
    ASSERT_TRUE(suite.MakeShortcut(link, target));
    Installed("Overall").AddFile(target, true, true);
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    EXPECT_EQ(0, RemoveFiles(startMenu.c_str()));
    EXPECT_TRUE(Exists(target));
    EXPECT_FALSE(Exists(link));
    EXPECT_EQ(1u, restartNeeded);
}

// The counts go from 2 to 1, from 1 to nothing and from 3 to 2, and only the file whose count runs
// out is deleted.
TEST_F(FileRemoval, CountsASharedFileDownUntilThisIsItsLastUser)
{
    const std::string sharedTwice = MakeSuiteFile("dm_shared.dll");
    const std::string sharedOnce = MakeSuiteFile("dm_once.dll");
    const std::string shortNamed = MakeSuiteFile("dm short named.dll");
    char shortForm[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(shortNamed.c_str(), shortForm, MAX_PATH), 0u);
    ASSERT_TRUE(suite.SetSharedCount(sharedTwice, 2));
    ASSERT_TRUE(suite.SetSharedCount(sharedOnce, 1));
    // The count is stored under the short name while the package lists the long one, so the engine
    // has to try both forms to find it.
    ASSERT_TRUE(suite.SetSharedCount(shortForm, 3));
    // The package lists this file in lower case, while its count was stored under the original
    // spelling. Registry value names ignore case, so the count must still be found.
    std::string lower = sharedOnce;
    CharLowerA(&lower[0]);
    Installed("Overall").AddFile(sharedTwice).AddFile(lower).AddFile(shortNamed);
    LoadTree();
    EXPECT_EQ(2u, UninstFile_GetSharedCount(sharedTwice.c_str()));
    EXPECT_EQ(3u, UninstFile_GetSharedCount(shortNamed.c_str())) << "by its short form";
    // A file without a value in the registry reads as zero uses.
    EXPECT_EQ(0u, UninstFile_GetSharedCount(suite.Path("unlisted.dll").c_str()));
    UninstPkg_SetRemoveFlags(&root, 1);
    EXPECT_EQ(0, RemoveFiles());

    DWORD count = 0;
    EXPECT_TRUE(Exists(sharedTwice));
    EXPECT_TRUE(HasSharedCount(sharedTwice, &count));
    EXPECT_EQ(1u, count);
    EXPECT_FALSE(Exists(sharedOnce)) << "its count was 1";
    EXPECT_FALSE(HasSharedCount(sharedOnce, &count)) << "and the count goes with it";
    EXPECT_TRUE(Exists(shortNamed));
    EXPECT_TRUE(HasSharedCount(shortForm, &count));
    EXPECT_EQ(2u, count);

    // A second removal takes the last use.
    EXPECT_EQ(0, RemoveFiles());
    EXPECT_FALSE(Exists(sharedTwice));
    EXPECT_FALSE(HasSharedCount(sharedTwice, &count));
}

// However many records name a shared file, under whichever of its names, this
// uninstall is one use of it; and the count goes only once the file has.
TEST_F(FileRemoval, ASharedFileIsOneUseAndKeepsItsCountUntilItWent)
{
    const std::string usedByOthers = MakeSuiteFile("dm shared by others.dll");
    const std::string lastUse = MakeSuiteFile("dm last use.dll");
    const std::string locked = MakeSuiteFile("dm locked.dll");
    char shortOthers[MAX_PATH];
    char shortLast[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(usedByOthers.c_str(), shortOthers, MAX_PATH), 0u);
    ASSERT_GT(GetShortPathNameA(lastUse.c_str(), shortLast, MAX_PATH), 0u);
    ASSERT_TRUE(suite.SetSharedCount(usedByOthers, 2));
    ASSERT_TRUE(suite.SetSharedCount(lastUse, 1));
    ASSERT_TRUE(suite.SetSharedCount(locked, 1));
    Installed("Overall").Set("Packages", "Extra").AddFile(usedByOthers).AddFile(usedByOthers);
    Installed("Overall").AddFile(lastUse).AddFile(locked).AddFile(locked);
    // Sub-packages are walked first, so these short names are met before the long ones in
    // "Overall". Comparing the spellings alone would take them for different files and count the
    // use down twice.
    Installed("Extra").AddFile(shortOthers).AddFile(shortLast);
    Previous("Overall").AddFile(usedByOthers);
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    // Open without leave to delete, as a program that uses it would hold it.
    HANDLE held = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // The locked file cannot be deleted, yet the walk is expected to finish and report success.
    EXPECT_EQ(0, RemoveFiles());
    CloseHandle(held);

    DWORD count = 0;
    EXPECT_TRUE(Exists(usedByOthers));
    EXPECT_TRUE(HasSharedCount(usedByOthers, &count));
    EXPECT_EQ(1u, count) << "one use given up for its three records";
    EXPECT_FALSE(Exists(lastUse));
    EXPECT_FALSE(HasSharedCount(lastUse, &count));
    EXPECT_TRUE(Exists(locked));
    EXPECT_TRUE(HasSharedCount(locked, &count)) << "a file that could not go keeps its count";
    EXPECT_EQ(1u, count);
}

TEST_F(FileRemoval, ACancelStopsBeforeTheFirstFileAndAfterEachOne)
{
    const std::string first = MakeSuiteFile("first.dll");
    const std::string second = MakeSuiteFile("second.dll");
    Installed("Overall").AddFile(first).AddFile(second);
    LoadTree();
    UninstPkg_SetRemoveFlags(&root, 1);
    // The flag is up before the walk starts, so the check ahead of the first file has to see it. A
    // progress of zero shows that no entry was even counted.
    Uninstall_SetCancelFlag(1);
    EXPECT_EQ(UNINST_USER_CANCELLED, RemoveFiles());
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(0u, progress);
}

TEST_F(FileRemoval, MovesTheProgressBarToTheLastEntry)
{
    ASSERT_TRUE(LaunchProgressThread());
    HWND dialog = ProgDlg_GetHandle();
    ASSERT_TRUE(IsWindow(dialog));
    // With a bar narrower than this, several entries fall on one pixel, so an update that moves no
    // pixel can be skipped.
    const int count = 700;  // more entries than the bar has pixels
    for (int i = 0; i < count; ++i)
        Installed("Overall").AddFile(MakeSuiteFile("f" + std::to_string(i) + ".dll"));
    ProgDlg_StartOperation(IDS_LOADING_INSTALLED, -1, count);
    uint32_t loaded = 0;
    LoadTree(nullptr, nullptr, &loaded);
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    // The load sets the bar before each entry is counted.
    EXPECT_EQ(count - 1, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    // A range far wider than the work, so that many positions share a pixel and the
    // last one is held back until the walk ends.
    ProgDlg_StartOperation(IDS_REMOVING_FILES, -1, count * 50);
    UninstPkg_SetRemoveFlags(&root, 1);
    EXPECT_EQ(0, RemoveFiles());
    // The bar stands at exactly 700 only if the position held back last is sent when the walk
    // ends; otherwise it would stop a few entries short.
    EXPECT_EQ(count, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    EXPECT_EQ((uint32_t)count, progress);
    // Closing is posted and not sent, so the dialog handles it in its own message loop. The wait
    // after it keeps the window from outliving the test.
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Ui_Ok, Ui_WaitWindowGone(dialog, 5000));
}

}  // namespace
