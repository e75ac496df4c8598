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

using namespace setup_e2e;

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Duskmere";
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

std::string Unexplained(const PrefixSnapshot& before, const std::vector<std::string>& expected = {})
{
    std::vector<std::string> allowed = PlatformLeftovers();
    allowed.insert(allowed.end(), expected.begin(), expected.end());
    return UnexplainedChanges(CompareSnapshots(before, PrefixSnapshot::Take()), allowed);
}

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
    EXPECT_EQ(bridge, FileExists(SystemFile("relic32.dll")));
    EXPECT_EQ(bridge ? 1u : 0u, SharedCount(SystemFile("relic32.dll")));
    EXPECT_EQ(folder, RegistryString(HKEY_LOCAL_MACHINE, "Software\\Duskmere", "InstallDir"));
    EXPECT_EQ("\"" + folder + "\\uninstall.exe\"",
              RegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"));
    EXPECT_EQ(folder, RegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"));
    char desktop[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    EXPECT_TRUE(FileExists(std::string(desktop) + "\\Duskmere.lnk"));
}

std::string ScreenSaver()
{
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value, "system.ini");
    return value;
}

std::string ShortPath(const std::string& path)
{
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    return length ? std::string(shortPath) : path;
}

TEST(SetupSilent, InstallsEveryPackageAndTheUninstallerTakesAllAway)
{
    PrefixSnapshot before = PrefixSnapshot::Take();
    SetupRun setup(Media(), "/S");
    ASSERT_EQ(0u, setup.ExitCode());
    ExpectInstalled(DefaultFolder(), true);
    EXPECT_EQ("", ScreenSaver()) << "only when asked";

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
        EXPECT_EQ(1603u, setup.ExitCode()) << "case " << i;
    }
    EXPECT_EQ("", Unexplained(before));
}

TEST(SetupPages, InstallAddRemoveAndUninstallLeaveThePrefixAsItWas)
{
    const std::string folder = DefaultFolder();
    PrefixSnapshot before = PrefixSnapshot::Take();
    {
        SetupRun setup(Media(), "");
        ASSERT_TRUE(NextPage(FindPage(setup.id(), IDC_WELCOME_TEXT), "1-welcome"));
        HWND destination = FindPage(setup.id(), IDC_DEST_EDIT);
        char text[MAX_PATH];
        Ui_GetText(GetDlgItem(destination, IDC_DEST_EDIT), text, sizeof text, 2000);
        EXPECT_EQ(folder, text);
        ASSERT_TRUE(NextPage(destination, "2-destination"));

        HWND components = FindPage(setup.id(), IDC_COMP_LIST);
        ASSERT_TRUE(components);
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
        HWND finish = FindPage(setup.id(), IDC_FINISH_TEXT, 60000);
        ASSERT_TRUE(NextPage(finish, "6-finish"));
        EXPECT_EQ(0u, setup.ExitCode());
    }
    ExpectInstalled(folder, false);
    EXPECT_EQ(ShortPath(SystemFile("Duskmere.scr")), ScreenSaver());

    // "Add Components": the uninstaller asks for the media and starts setup.exe /A.
    {
        Uninstaller uninstaller(folder);
        ASSERT_TRUE(uninstaller.Choose(IDC_INTRO_ADD));
        HWND disk = uninstaller.Dialog(IDC_GETSETUP_PATH);
        char source[MAX_PATH];
        Ui_GetText(GetDlgItem(disk, IDC_GETSETUP_PATH), source, sizeof source, 2000);
        EXPECT_STREQ(Media().c_str(), source);
        ASSERT_GE(Ui_Click(GetDlgItem(disk, IDOK), 5000), Ui_Ok);
        EXPECT_TRUE(uninstaller.Wait(20000));
    }
    HWND welcome = FindPage(0, IDC_WELCOME_TEXT);
    DWORD setupId = 0;
    GetWindowThreadProcessId(welcome, &setupId);
    HANDLE setupProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, setupId);
    ASSERT_TRUE(NextPage(welcome, nullptr));
    HWND destination = FindPage(setupId, IDC_DEST_EDIT);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(destination, IDC_DEST_BROWSE)));
    ASSERT_TRUE(NextPage(destination, nullptr));
    HWND components = FindPage(setupId, IDC_COMP_LIST);
    // Installed packages stay as they are: a toggle of Core changes nothing.
    ToggleListItem(GetDlgItem(components, IDC_COMP_LIST), 0);
    ToggleListItem(GetDlgItem(components, IDC_COMP_LIST), 3);
    ASSERT_TRUE(NextPage(components, "3-components-add"));
    ASSERT_TRUE(NextPage(FindPage(setupId, IDC_SAVER_USE), nullptr));
    ASSERT_TRUE(NextPage(FindPage(setupId, IDC_FINISH_TEXT, 60000), nullptr));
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
        ASSERT_EQ(3, SendMessageA(list, LB_GETCOUNT, 0, 0));
        ToggleListItem(list, 0);
        ToggleListItem(list, 1);
        ASSERT_GE(Ui_Click(GetDlgItem(packages, IDOK), 5000), Ui_Ok);
        EXPECT_NE("", std::string(uninstaller.Answer(IDOK).text));
        EXPECT_TRUE(uninstaller.Wait(30000));
    }
    EXPECT_FALSE(FileExists(SystemFile("relic32.dll")));
    EXPECT_EQ(0u, SharedCount(SystemFile("relic32.dll")));
    EXPECT_TRUE(FileExists(folder + "\\Towerlight.dm"));

    UninstallCompletely(folder);
    EXPECT_EQ("", ScreenSaver());
    // The profile functions rewrite "system.ini" whole; its values are compared one by one.
    EXPECT_EQ("", Unexplained(before, {"? C:\\windows\\system.ini"}));
}

}  // namespace
