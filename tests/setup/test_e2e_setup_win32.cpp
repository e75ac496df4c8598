// The suite installed from its media by setup.exe and taken off again by the installed
// uninstall.exe, each as its own process, as a person would work them; the prefix's
// snapshot before and after shows that the round trip leaves nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include "../../uninstall/resource.h"
#include "prefix_snapshot_win32.h"
#include "resource.h"
#include "setup_e2e_win32.h"
#include "test_pending_moves_win32.h"

using namespace setup_e2e;

namespace {

// Drives setup and the uninstaller as separate processes, silently by command line or page by page
// through their windows, and checks the files, shared counts, registry and profile values they
// leave. Each test takes a PrefixSnapshot before its first setup run that counts and ends by
// passing it to Unexplained, which must return an empty text. The tests share one prefix, several
// of them also the default folder, so a test that installs has to uninstall again before it ends.
// Folders and files that stay behind on purpose are created before the snapshot.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Duskmere";
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The second snapshot is taken inside this call, so it belongs after the last process of the test
// has finished. The expected entries are allowed in addition to PlatformLeftovers; an empty result
// means that every difference was accounted for.
std::string Unexplained(const PrefixSnapshot& before, const std::vector<std::string>& expected = {})
{
    std::vector<std::string> allowed = PlatformLeftovers();
    allowed.insert(allowed.end(), expected.begin(), expected.end());
    return UnexplainedChanges(CompareSnapshots(before, PrefixSnapshot::Take()), allowed);
}

// The registry keeps the count under the full path of the file as value name. A missing value
// reads as 0, so "never counted" and "counted down to nothing" look the same to the callers.
DWORD SharedCount(const std::string& path)
{
    DWORD count = 0;
    return RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, &count) ? count : 0;
}

// What a complete installation in folder holds, as the user and the screen saver see it.
void ExpectInstalled(const std::string& folder, bool bridge)
{
    EXPECT_TRUE(FileExists(folder + "\\uninstall.exe"));
    EXPECT_TRUE(FileExists(folder + "\\Towerlight.dm"));
    EXPECT_TRUE(FileExists(folder + "\\uninstall.inf"));
    EXPECT_TRUE(FileExists(SystemFile("Duskmere.scr")));
    // Without the bridge both the file and its count must be absent, so this also catches a bridge
    // that was installed unasked or not fully removed.
    EXPECT_EQ(bridge, FileExists(SystemFile("relic32.dll")));
    EXPECT_EQ(bridge ? 1u : 0u, SharedCount(SystemFile("relic32.dll")));
    EXPECT_EQ(folder, RegistryString(HKEY_LOCAL_MACHINE, "Software\\Duskmere", "InstallDir"));
    // The command line is quoted because the folder may contain blanks; InstallLocation below is a
    // plain path and carries no quotes.
    EXPECT_EQ("\"" + folder + "\\uninstall.exe\"",
              RegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"));
    EXPECT_EQ(folder, RegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"));
    char desktop[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    EXPECT_TRUE(FileExists(std::string(desktop) + "\\Duskmere.lnk"));
}

// The profile functions look for a bare "system.ini" in the Windows folder. A missing key gives
// the empty default, so "" stands for no screen saver set.
std::string ScreenSaver()
{
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value, "system.ini");
    return value;
}

// GetShortPathNameA returns 0 when it fails, for example for a file that does not exist; the path
// then comes back unchanged.
std::string ShortPath(const std::string& path)
{
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    return length ? std::string(shortPath) : path;
}

// Lit windows of the skyline on the screen where window lies: red and green equal and
// bright, no blue.
int LitWindowPixels(HWND window)
{
    // Failure gives -1, which stays apart from a true count of 0 and still lies below any
    // threshold a caller polls for.
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return -1;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down. At 32 bits a pixel there is no
    // padding between rows, so one index can run over width * height pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int count = -1;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The source is the screen and not the window's own device context, so the count covers
        // what is really visible in that rectangle, including anything that lies on top.
        if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
            count = 0;
            const uint32_t* pixels = static_cast<const uint32_t*>(bits);
            for (int i = 0; i < width * height; ++i) {
                // A pixel is laid out as 0x00RRGGBB. 0x00505000 has red and green 80 and blue 0
                // and counts; 0x00404000 has 64 and is too dark, and white fails on its blue part.
                const int red = (pixels[i] >> 16) & 0xFF;
                const int green = (pixels[i] >> 8) & 0xFF;
                count += red == green && red >= 65 && (pixels[i] & 0xFF) == 0;
            }
        }
        // A bitmap cannot be deleted properly while it is selected into a device context, so the
        // old object goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return count;
}

// The installed screen saver, full screen, plays Towerlight from the program folder:
// nothing lies beside it in the system folder.
void ExpectSaverPlaysTowerlight()
{
    ChildProcess saver;
    const std::string program = SystemFile("Duskmere.scr");
    ChildProcess::Options options;
    options.application = program.c_str();
    // A failed ASSERT leaves only this helper; the calling test goes on and still reaches its
    // uninstall.
    ASSERT_TRUE(saver.Start("\"" + program + "\" /s", options));
    // The process id ties the search to the saver started here, so another window of the same
    // class is not taken for it.
    UiWindowQuery query = {"WindowsScreenSaverClass", nullptr, saver.id(), 0, 0};
    HWND window = Ui_FindTopWindow(&query, 20000);
    ASSERT_NE(nullptr, window);
    int lit = 0;
    const DWORD start = GetTickCount();
    // The skyline needs time to appear, so the picture is sampled every 200 ms for up to 15
    // seconds. The unsigned difference of tick counts stays right even when the counter wraps
    // around.
    while ((lit = LitWindowPixels(window)) < 20 && GetTickCount() - start < 15000)
        Sleep(200);
    EXPECT_GE(lit, 20) << "no lit windows of the skyline";
    Ui_SaveScreenshot(window, ScreenshotPath("7-screen-saver-playing").c_str(), 5000);
    // The message is posted, so the test does not hang on the saver's handling of it. The wait
    // that follows matters for the uninstall: a program file cannot be deleted while its process
    // runs.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(saver.Wait(10000));
}

TEST(SetupSilent, InstallsEveryPackageAndTheUninstallerTakesAllAway)
{
    PrefixSnapshot before = PrefixSnapshot::Take();
    // Without "/P" a silent run takes every package, the bridge included, which is why
    // ExpectInstalled is called with true.
    SetupRun setup(Media(), "/S");
    ASSERT_EQ(0u, setup.ExitCode());
    ExpectInstalled(DefaultFolder(), true);
    EXPECT_EQ("", ScreenSaver()) << "only when asked";
    ExpectSaverPlaysTowerlight();

    UninstallCompletely(DefaultFolder());
    EXPECT_EQ("", Unexplained(before));
}

TEST(SetupSilent, RefusesWhatItCannotInstallAndChangesNothing)
{
    PrefixSnapshot before = PrefixSnapshot::Take();
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string cases[] = {
        /* 0 */ std::string("/S /D \"") + windows + "\"",
        /* 1 */ "/S /D C:\\",
        /* 2 */ "/S /P \"Core,Screens\"",
        /* 3 */ "/S /Q",
        /* 4 */ "/S /D \"C:\\" + std::string(250, 'x') + "\"",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SetupRun setup(Media(), cases[i]);
        // 1603 is the Windows Installer code for a failed installation.
        EXPECT_EQ(1603u, setup.ExitCode()) << "case " << i;
    }
    // Compared once after all cases, so a change shows that some case left a trace, but not which
    // one.
    EXPECT_EQ("", Unexplained(before));
}

TEST(SetupPages, InstallAddRemoveAndUninstallLeaveThePrefixAsItWas)
{
    const std::string folder = DefaultFolder();
    PrefixSnapshot before = PrefixSnapshot::Take();
    {
        SetupRun setup(Media(), "");
        // Each page is found by a control that identifies it, within the process of this run;
        // NextPage takes that window and the name for its screenshot.
        ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_WELCOME_TEXT), "1-welcome"));
        HWND destination = FindPage(setup.id(), IDC_DEST_EDIT);
        char text[MAX_PATH];
        Ui_GetText(GetDlgItem(destination, IDC_DEST_EDIT), text, sizeof text, 2000);
        EXPECT_EQ(folder, text);
        ASSERT_TRUE(NextPage(destination, "2-destination"));

        HWND components = FindPage(setup.id(), IDC_COMP_LIST);
        ASSERT_TRUE(components);
        // The required size is read before and after the toggle and only compared for a
        // difference, so the check does not depend on the size of the files.
        char required[64];
        Ui_GetText(GetDlgItem(components, IDC_COMP_REQUIRED), required, sizeof required, 2000);
        ToggleListItem(GetDlgItem(components, IDC_COMP_LIST), 3);  // no bridge this time
        char less[64];
        Ui_GetText(GetDlgItem(components, IDC_COMP_REQUIRED), less, sizeof less, 2000);
        EXPECT_STRNE(required, less);
        ASSERT_TRUE(NextPage(components, "3-components"));

        HWND saver = FindPage(setup.id(), IDC_SAVER_USE);
        ASSERT_EQ(Ui_Ok, Ui_Click(GetDlgItem(saver, IDC_SAVER_USE), 5000));
        ASSERT_TRUE(NextPage(saver, "4-screen-saver"));
        // No click leads past the progress page: the finish page is simply awaited, with a longer
        // limit because the copying happens in between.
        HWND finish = FindPage(setup.id(), IDC_FINISH_TEXT, 60000);
        ASSERT_TRUE(NextPage(finish, "6-finish"));
        EXPECT_EQ(0u, setup.ExitCode());
    }
    ExpectInstalled(folder, false);
    // The saver is entered under its short path, so the expected path has to be shortened in the
    // same way.
    EXPECT_EQ(ShortPath(SystemFile("Duskmere.scr")), ScreenSaver());

    // "Add Components": the uninstaller asks for the media and starts setup.exe /A.
    {
        Uninstaller uninstaller(folder);
        ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_ADD));
        HWND disk = uninstaller.Dialog(IDC_GETSETUP_PATH);
        char source[MAX_PATH];
        Ui_GetText(GetDlgItem(disk, IDC_GETSETUP_PATH), source, sizeof source, 2000);
        // The uninstaller offers the folder setup was run from, so it must have been recorded
        // during the installation.
        EXPECT_STREQ(Media().c_str(), source);
        ASSERT_GE(Ui_Click(GetDlgItem(disk, IDOK), 5000), Ui_Ok);
        // The uninstaller ends without waiting for the setup it has started, so the pages below
        // belong to a process this test did not create.
        EXPECT_TRUE(uninstaller.Wait(20000));
    }
    // The id of that setup is not known yet, so the search runs with 0 in its place; the window
    // found then supplies the id for the later pages.
    HWND welcome = FindPage(0, IDC_WELCOME_TEXT);
    DWORD setupId = 0;
    GetWindowThreadProcessId(welcome, &setupId);
    // The handle must be opened while setup is still running. It keeps the exit code readable
    // after the process has ended; SYNCHRONIZE is for the wait and the query right for the code.
    HANDLE setupProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, setupId);
    ASSERT_TRUE(NextPage(welcome, nullptr));
    HWND destination = FindPage(setupId, IDC_DEST_EDIT);
    // When packages are added, the folder is that of the existing installation, so there is
    // nothing to browse for.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(destination, IDC_DEST_BROWSE)));
    ASSERT_TRUE(NextPage(destination, nullptr));
    HWND components = FindPage(setupId, IDC_COMP_LIST);
    // Installed packages stay as they are: a toggle of Core changes nothing.
    ToggleListItem(GetDlgItem(components, IDC_COMP_LIST), 0);
    // The bridge was left out of the first run, so this toggle chooses it, where the same toggle
    // above had cleared it.
    ToggleListItem(GetDlgItem(components, IDC_COMP_LIST), 3);
    ASSERT_TRUE(NextPage(components, "3-components-add"));
    ASSERT_TRUE(NextPage(FindPage(setupId, IDC_SAVER_USE), nullptr));
    ASSERT_TRUE(NextPage(FindPage(setupId, IDC_FINISH_TEXT, 60000), nullptr));
    // Starts as a value that is not success, so a failed query cannot pass for exit code 0.
    DWORD setupExit = ~0u;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(setupProcess, 30000));
    GetExitCodeProcess(setupProcess, &setupExit);
    CloseHandle(setupProcess);
    EXPECT_EQ(0u, setupExit) << "setup /A";
    ExpectInstalled(folder, true);

    // "Remove Selected Components": only the bridge goes.
    {
        Uninstaller uninstaller(folder);
        ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_REMOVE));
        HWND packages = uninstaller.Dialog(IDC_PKGDLG_LIST);
        ASSERT_TRUE(packages);
        HWND list = GetDlgItem(packages, IDC_PKGDLG_LIST);
        // The uninstaller's list has three rows, while setup's has at least four, so the row
        // numbers used above do not carry over to it.
        ASSERT_EQ(3, SendMessageA(list, LB_GETCOUNT, 0, 0));
        ToggleListItem(list, 0);
        ToggleListItem(list, 1);
        ASSERT_GE(Ui_Click(GetDlgItem(packages, IDOK), 5000), Ui_Ok);
        // The removal asks for confirmation first; the answer is also what lets the uninstaller go
        // on and end.
        EXPECT_NE("", std::string(uninstaller.Answer(IDOK).text));
        EXPECT_TRUE(uninstaller.Wait(30000));
    }
    // The suite was the only user of the library, so its count falls from 1 to nothing and the
    // file goes with it. Towerlight.dm below shows that the other packages were left alone.
    EXPECT_FALSE(FileExists(SystemFile("relic32.dll")));
    EXPECT_EQ(0u, SharedCount(SystemFile("relic32.dll")));
    EXPECT_TRUE(FileExists(folder + "\\Towerlight.dm"));

    UninstallCompletely(folder);
    // The saver chosen on the page was entered in "system.ini"; an entry left there would name a
    // program that no longer exists.
    EXPECT_EQ("", ScreenSaver());
    // The profile functions rewrite "system.ini" whole; its values are compared one by one.
    EXPECT_EQ("", Unexplained(before, {"? C:\\windows\\system.ini"}));
}

}  // namespace

namespace {

// Media whose one package holds many small files, so that a cancel lands while setup
// is copying them.
const int kManyFiles = 3000;

void LayOutManyFilesMedia(const std::string& media)
{
    // FileCount is 3001: File1 is the uninstaller and the loop adds 3000 more. Index i becomes
    // entry i + 2, so i = 0 gives File2 and i = 2999 gives File3001, without a gap in the
    // numbering.
    std::string description = "[Overall]\r\nName=Duskmere\r\nPackages=Core\r\n"
                              "[Core]\r\nName=Core\r\nFileCount=" +
        std::to_string(kManyFiles + 1) + "\r\nFile1=N,N,N,uninstall.exe,Base\\uninstall.exe\r\n";
    LayOutMedia(media, "", {"uninstall.exe"});
    for (int i = 0; i < kManyFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        // Every file holds its own name as content, so no two are alike.
        ASSERT_TRUE(WriteWholeFile(media + "\\" + name, name));
        description +=
            "File" + std::to_string(i + 2) + "=N,N,N," + name + ",Base\\Data\\" + name + "\r\n";
    }
    // Written last, because the description is complete only after the loop.
    ASSERT_TRUE(WriteWholeFile(media + "\\packages.ini", description));
}

int CountFiles(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.dat").c_str(), &found);
    // The folder may not exist yet when the caller starts polling; that counts as no files and not
    // as an error.
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    // The first match already came with FindFirstFileA, so it is counted before the next one is
    // asked for.
    do {
        ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

TEST(SetupCancel, ACancelWhileCopyingPutsBackWhatWasThereAndTakesTheRestAway)
{
    const std::string media = "C:\\e2e-media-many";
    LayOutManyFilesMedia(media);
    // An earlier file in the destination, which setup replaces and must put back.
    const std::string folder = "C:\\e2e cancel\\Duskmere";
    CreateDirectoryA("C:\\e2e cancel", nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    // Planted before the snapshot, so the comparison at the end expects it to be there. Its
    // content tells it from the uninstall.exe on the media, which has the same name.
    ASSERT_TRUE(WriteWholeFile(folder + "\\uninstall.exe", "earlier"));
    PrefixSnapshot before = PrefixSnapshot::Take();

    SetupRun setup(media, "/D \"" + folder + "\"");
    ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_WELCOME_TEXT), nullptr));
    // A folder of the system is refused with a message, and the page stays.
    HWND destination = FindPage(setup.id(), IDC_DEST_EDIT);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    ASSERT_EQ(Ui_Ok, Ui_SetText(GetDlgItem(destination, IDC_DEST_EDIT), windows, 2000));
    // The click handler opens a message box and does not return until it is answered, so the click
    // is reported as pending and the box is dealt with separately.
    EXPECT_EQ(Ui_Pending, Ui_Click(GetDlgItem(destination, IDC_NEXT), 5000));
    UiMessageBox refusal = AnswerBox(setup.id(), IDOK, 10000);
    EXPECT_NE(nullptr, strstr(refusal.text, "belongs to Windows")) << refusal.text;
    // The same window handle is used again: the refusal left the page open, and only the text has
    // to be corrected.
    ASSERT_EQ(Ui_Ok, Ui_SetText(GetDlgItem(destination, IDC_DEST_EDIT), folder.c_str(), 2000));
    ASSERT_TRUE(NextPage(destination, nullptr));
    ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_COMP_LIST), nullptr));
    HWND saver = FindPage(setup.id(), IDC_SAVER_USE);
    // Chosen so that the cancelled run has a screen saver to set; the check of ScreenSaver below
    // shows that none was entered.
    ASSERT_EQ(Ui_Ok, Ui_Click(GetDlgItem(saver, IDC_SAVER_USE), 5000));
    ASSERT_TRUE(NextPage(saver, nullptr));

    HWND progress = FindPage(setup.id(), IDC_PROGRESS_GAUGE);
    ASSERT_TRUE(progress);
    const std::string data = folder + "\\Data";
    const DWORD start = GetTickCount();
    // The cancel must fall after the first file and well before the last. Polling every 10 ms
    // catches the copy early in its 3000 files.
    while (CountFiles(data) == 0 && GetTickCount() - start < 20000)
        Sleep(10);
    EXPECT_EQ(Ui_Pending, Ui_Click(GetDlgItem(progress, IDCANCEL), 5000));
    // The copy waits while the question is open: some files are there, not all.
    const int copied = CountFiles(data);
    Ui_SaveScreenshot(progress, ScreenshotPath("5-progress-cancel").c_str(), 5000);
    EXPECT_GT(copied, 0);
    // A full count would mean that the copy had ended before the cancel, and the test would then
    // say nothing about taking back half of it.
    EXPECT_LT(copied, kManyFiles);
    AnswerBox(setup.id(), IDYES, 10000);
    // This second box appears only after the copied files have been taken back, hence the longer
    // limit.
    AnswerBox(setup.id(), IDOK, 60000);  // nothing has been changed
    // 1602 is the Windows Installer code for an installation cancelled by the user.
    EXPECT_EQ(1602u, setup.ExitCode());

    EXPECT_EQ("earlier", ReadWholeFile(folder + "\\uninstall.exe"));
    EXPECT_EQ("", ScreenSaver());
    EXPECT_EQ("", Unexplained(before, {"? C:\\windows\\system.ini"}));
}

}  // namespace

namespace {

// Legacy brings one thing of each sort that the upgrade must not lose track of: a folder, a file
// in it, a library in the system folder that is counted as shared, and an entry in "win.ini".
const char kOldDescription[] =
    "[Overall]\r\nName=Duskmere\r\nVersion=0.9\r\nPackages=Core,Legacy\r\n"
    "[Core]\r\nRequired=yes\r\nFileCount=1\r\nFile1=N,N,N,uninstall.exe,Base\\uninstall.exe\r\n"
    "SystemEditCount=1\r\n"
    "SystemEdit1=N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\Software\\Duskmere,InstallDir,Base\r\n"
    "[Legacy]\r\nName=Old modules\r\nFolderCount=1\r\nFolder1=N,Y,Base\\Legacy\r\n"
    "FileCount=2\r\nFile1=N,N,N,Towerlight.dm,Base\\Legacy\\old.dm\r\n"
    "File2=N,N,Y,relic16.dll,System\\relic16.dll\r\n"
    "SystemEditCount=1\r\nSystemEdit1=N,N,N,WinIni,,Duskmere,Modules,Base\\Legacy\\old.dm\r\n";

TEST(SetupUpgrade, AnEarlierInstallationStaysReachableAndGoesWithTheCompleteUninstall)
{
    const std::string media = "C:\\e2e-media-old";
    LayOutMedia(media, kOldDescription, {"uninstall.exe", "Towerlight.dm", "relic16.dll"});
    const std::string folder = DefaultFolder();
    PrefixSnapshot before = PrefixSnapshot::Take();
    {
        SetupRun old(media, "/S");
        ASSERT_EQ(0u, old.ExitCode());
    }
    char word[MAX_PATH] = "";
    // The edit is written as "Base\Legacy\old.dm" but arrives expanded and in its short form,
    // unlike InstallDir in the registry, which ExpectInstalled compares with the long folder name.
    GetProfileStringA("Duskmere", "Modules", "", word, sizeof word);
    EXPECT_EQ(ShortPath(folder + "\\Legacy\\old.dm"), word);
    {
        SetupRun upgrade(Media(), "/S");
        ASSERT_EQ(0u, upgrade.ExitCode());
    }
    ExpectInstalled(folder, true);
    // The description of the earlier installation moves to "previous.inf", while "uninstall.inf"
    // describes only the new one. Legacy must be in the first and not in the second.
    const std::string previous = ReadWholeFile(folder + "\\previous.inf");
    EXPECT_NE(std::string::npos, previous.find("[Legacy]")) << previous;
    EXPECT_EQ(std::string::npos, ReadWholeFile(folder + "\\uninstall.inf").find("[Legacy]"));
    // Both installations list the shared file; the suite is one user of it.
    EXPECT_EQ(1u, SharedCount(SystemFile("relic16.dll")));

    // Legacy's files can go only if the uninstaller reads "previous.inf" too; relic16.dll and the
    // snapshot check this.
    UninstallCompletely(folder);
    EXPECT_FALSE(FileExists(SystemFile("relic16.dll")));
    EXPECT_EQ("", Unexplained(before, {"? C:\\windows\\win.ini"}));
}

// A destination with blanks, "%" and an accented letter, under the user's language.
TEST(SetupLocalised, InstallsIntoAFolderWithBlanksPercentAndAccents)
{
    // A hex escape runs on as long as hex digits follow. Here "t" and the backslash end it; a
    // letter from a to f straight after it would be swallowed.
    const std::string folder = "C:\\Dossier 100% \xE9t\xE9\\Duskmere";
    PrefixSnapshot before = PrefixSnapshot::Take();
    {
        // This run serves only to read the title in the user's language and is cancelled on the
        // first page. The installation itself is the silent run below.
        SetupRun setup(Media(), "");
        HWND welcome = FindPage(setup.id(), IDC_WELCOME_TEXT);
        char title[256];
        Ui_GetText(welcome, title, sizeof title, 2000);
        const bool french = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_FRENCH;
        EXPECT_EQ(french ? "FR: Duskmere Setup" : "Duskmere Setup", std::string(title));
        // The cancel asks before it ends setup, so the click stays pending until the box is
        // answered with yes.
        EXPECT_EQ(Ui_Pending, Ui_Click(GetDlgItem(welcome, IDCANCEL), 5000));
        AnswerBox(setup.id(), IDYES, 10000);
        EXPECT_EQ(1602u, setup.ExitCode());
    }
    {
        SetupRun setup(Media(), "/S /D \"" + folder + "\"");
        ASSERT_EQ(0u, setup.ExitCode());
    }
    ExpectInstalled(folder, true);
    UninstallCompletely(folder);
    // Setup made the folder that holds the program folder as well; the uninstaller
    // removes the program folder last of all, by its batch, so that one stays, empty.
    EXPECT_EQ("", Unexplained(before, {"? C:\\Dossier 100% \xE9t\xE9"}));
}

}  // namespace

namespace {

// A failure halfway (a destination that a folder of the same name takes) takes back what
// the run had done by then.
TEST(SetupFailure, AFailureHalfwayTakesBackWhatTheRunDid)
{
    const std::string media = "C:\\e2e-media-failing";
    // The order of the files matters: the first two can be copied, and the third meets the folder
    // of its own name. So there is a copied program and a counted library to take back when the
    // run fails.
    LayOutMedia(
        media,
        "[Overall]\r\nName=Duskmere\r\nPackages=Core\r\n[Core]\r\nFileCount=3\r\n"
        "File1=N,N,N,uninstall.exe,Base\\uninstall.exe\r\n"
        "File2=N,N,Y,relic16.dll,System\\relic16.dll\r\n"
        "File3=N,N,N,Towerlight.dm,Base\\Towerlight.dm\r\n"
        "SystemEditCount=1\r\n"
        "SystemEdit1=N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\Software\\Duskmere,InstallDir,Base\r\n",
        {"uninstall.exe", "relic16.dll", "Towerlight.dm"});
    const std::string folder = "C:\\e2e failing\\Duskmere";
    CreateDirectoryA("C:\\e2e failing", nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    // Created before the snapshot, so taking back the run must not remove this folder along with
    // setup's own work.
    CreateDirectoryA((folder + "\\Towerlight.dm").c_str(), nullptr);
    PrefixSnapshot before = PrefixSnapshot::Take();

    SetupRun setup(media, "/S /D \"" + folder + "\"");
    EXPECT_EQ(1603u, setup.ExitCode());
    EXPECT_FALSE(FileExists(folder + "\\uninstall.exe"));
    // Taking back covers the registry as well: a count left at 1 would keep the library alive for
    // a user that does not exist.
    EXPECT_EQ(0u, SharedCount(SystemFile("relic16.dll")));
    EXPECT_EQ("", Unexplained(before));
}

}  // namespace

namespace {

// Display installs nothing itself and only groups two packages. Both take the same source file
// from the media but write it under different destinations, so each package can be told apart on
// disk.
const char kNestedDescription[] =
    "[Overall]\r\nName=Duskmere\r\nPackages=Core,Display\r\n"
    "[Core]\r\nRequired=yes\r\nFileCount=1\r\nFile1=N,N,N,uninstall.exe,Base\\uninstall.exe\r\n"
    "[Display]\r\nName=Display modules\r\nPackages=Towerlight,Second\r\n"
    "[Towerlight]\r\nFileCount=1\r\nFile1=N,N,N,Towerlight.dm,Base\\Towerlight.dm\r\n"
    "[Second]\r\nFileCount=1\r\nFile1=N,N,N,Towerlight.dm,Base\\Modules\\Second.dm\r\n";

// Adding a package below one installed before: the data file reaches it through the
// installed parent, so the complete uninstall takes it too.
TEST(SetupAdd, APackageAddedBelowAnInstalledOneIsReachedByTheUninstaller)
{
    const std::string media = "C:\\e2e-media-nested";
    LayOutMedia(media, kNestedDescription, {"uninstall.exe", "Towerlight.dm"});
    const std::string folder = "C:\\e2e nested";
    PrefixSnapshot before = PrefixSnapshot::Take();
    {
        // Only Towerlight is named, yet the uninstaller has to be there for the later steps, so
        // Core comes along because it is marked as required.
        SetupRun setup(media, "/S /D \"" + folder + "\" /P Towerlight");
        ASSERT_EQ(0u, setup.ExitCode());
    }
    EXPECT_FALSE(FileExists(folder + "\\Modules\\Second.dm"));
    {
        // "/A" takes the folder of the existing installation in place of "/D"; with "/S" no page
        // is shown.
        SetupRun add(media, "/S /A \"" + folder + "\" /P Second");
        ASSERT_EQ(0u, add.ExitCode());
    }
    EXPECT_TRUE(FileExists(folder + "\\Modules\\Second.dm"));
    char packages[256];
    // Display was already in the data file with Towerlight alone. If the merge did not extend its
    // list, [Second] would stand there without a parent and its file would survive the uninstall.
    GetPrivateProfileStringA("Display", "Packages", "", packages, sizeof packages,
                             (folder + "\\uninstall.inf").c_str());
    EXPECT_STREQ("Towerlight,Second", packages);

    UninstallCompletely(folder);
    EXPECT_EQ("", Unexplained(before));
}

}  // namespace

namespace {

// Restarts the prefix as the system's start would: the delayed moves are carried out.
bool RestartPrefix()
{
    ChildProcess wineboot;
    // Both parts must hold: the wait is tried only when the process has started, and a restart
    // that takes longer than 60 seconds counts as failed.
    return wineboot.Start("wineboot.exe -r") && wineboot.Wait(60000);
}

// A file in use is replaced at the restart: setup asks for the restart on its way out
// and answers 3010; the restart puts the new file in place.
TEST(SetupRestart, AFileInUseIsReplacedAtTheRestart)
{
    const std::string folder = DefaultFolder();
    // The restart below carries out every move recorded in the prefix, also those that
    // earlier tests left for it; one restart first settles them before the baseline.
    ASSERT_TRUE(RestartPrefix());
    PrefixSnapshot before = PrefixSnapshot::Take();
    {
        // Core alone, so that Towerlight.dm does not yet exist and the file planted next is not
        // one that setup wrote.
        SetupRun setup(Media(), "/S /P Core");
        ASSERT_EQ(0u, setup.ExitCode());
    }
    // A module that a running saver holds open, as it holds the modules it plays.
    const std::string module = folder + "\\Towerlight.dm";
    ASSERT_TRUE(WriteWholeFile(module, "earlier module"));
    // Sharing is granted for reading only. While this handle is open nobody can write, rename or
    // delete the file, which forces setup to put the replacement off.
    HANDLE held = CreateFileA(module.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    {
        SetupRun setup(Media(), "");
        ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_WELCOME_TEXT), nullptr));
        ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_DEST_EDIT), nullptr));
        ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_COMP_LIST), nullptr));
        ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_SAVER_USE), nullptr));
        HWND finish = FindPage(setup.id(), IDC_FINISH_TEXT, 60000);
        ASSERT_TRUE(finish);
        Ui_SaveScreenshot(finish, ScreenshotPath("6-finish-restart").c_str(), 5000);
        EXPECT_GE(Ui_Click(GetDlgItem(finish, IDOK), 5000), Ui_Ok);
        // The restart is declined so that the test can look at the state in between and carry out
        // the restart itself.
        UiMessageBox question = AnswerBox(setup.id(), IDNO, 20000);
        EXPECT_NE(nullptr, strstr(question.text, "restart")) << question.text;
        // 3010 is the Windows code for success with a restart still required, so it is not a
        // failure although it is not 0.
        EXPECT_EQ(3010u, setup.ExitCode());
    }
    const std::string pending = ReadPendingMovesValue();
    EXPECT_NE(std::string::npos, pending.find("Towerlight.dm")) << pending;
    // Until the restart the old content must stay untouched; the new file is only announced in the
    // pending moves.
    EXPECT_EQ("earlier module", ReadWholeFile(module));
    // Must come before the restart: with the handle still open the delayed move would meet the
    // same obstacle as setup did.
    CloseHandle(held);

    ASSERT_TRUE(RestartPrefix());
    EXPECT_EQ(ReadWholeFile(Media() + "\\Towerlight.dm"), ReadWholeFile(module));
    UninstallCompletely(folder);
    EXPECT_EQ("", Unexplained(before, {"? C:\\windows\\system.ini"}));
}

}  // namespace
