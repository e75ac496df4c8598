// A sample installation of the suite, for trying the uninstaller by hand or in the
// demonstration, and a driver that uninstalls it as a user would.
//
//   sample_suite lay-out UNINSTALL_EXE    lays the suite out and puts the program in it
//   sample_suite uninstall SCREENSHOTS    runs a complete uninstall, one screenshot per
//                                         dialog, finishes the restart it asks for
//   sample_suite uninstall-restarting SCREENSHOTS
//                                         the same, answering Yes to the restart: the
//                                         program asks the system to restart itself
//   sample_suite report                   what of the sample was removed and what stayed
//
// Run it in a sandboxed prefix only: it writes to the prefix's Program Files, shell
// folders, registry and win.ini.
#include <windows.h>

#include <shlobj.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dmlib_win32.h"
#include "resource.h"
#include "test_pending_moves_win32.h"
#include "uninstall_driver_win32.h"
#include "uninstall_fixture_win32.h"

namespace {

const char kProgramFolder[] = "C:\\Program Files\\Duskmere Sample";
const char kSharedFolder[] = "C:\\Program Files\\Common Files\\Duskmere Shared";
const char kOtherProgram[] = "C:\\Program Files\\Other Vendor\\other.exe";
// Lies outside the program folder, so that it outlives the uninstall and a later run in report
// mode can still read it.
const char kManifest[] = "C:\\duskmere-sample-items.txt";
const char kSettingsKey[] = "Software\\Duskmere Sample\\Settings";
const char kOtherKey[] = "Software\\Other Vendor Sample";

// The TRUE has the shell create the folder if it does not exist yet, as may be the case in a fresh
// prefix.
std::string Special(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
    return path;
}

std::string Base(const std::string& name)
{
    return std::string(kProgramFolder) + "\\" + name;
}

std::string StartMenu()
{
    return Special(CSIDL_PROGRAMS) + "\\Duskmere Sample";
}

// Creates missing parents first, by recursion. The test for cut > 2 stops it at the drive: in
// "C:\Program Files" the last backslash is at index 2, so "C:" is never asked for. A parent's
// result is not looked at, since creating the child fails without it.
bool MakeFolders(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    size_t cut = path.find_last_of('\\');
    if (cut != std::string::npos && cut > 2)
        MakeFolders(path.substr(0, cut));
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool MakeFile(const std::string& path, const std::string& bytes = "sample")
{
    MakeFolders(path.substr(0, path.find_last_of('\\')));
    // Binary mode keeps line ends exactly as the caller's text has them.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

// One item of the sample and what a complete uninstall must do with it.
struct Item {
    // True when the uninstall must remove the item, false when the item must survive it.
    bool goes;
    std::string kind;  // file, folder, value, word
    std::string what;  // a path; "KEY|VALUE" of HKCU; "SECTION|KEY|WORD" of win.ini
};

// Looks at the system as it is now, so it serves before and after an uninstall alike. A kind other
// than file, folder or value is taken as a word of win.ini.
bool Present(const Item& item)
{
    if (item.kind == "file" || item.kind == "folder")
        return GetFileAttributesA(item.what.c_str()) != INVALID_FILE_ATTRIBUTES;
    size_t bar = item.what.find('|');
    if (item.kind == "value") {
        char value[256];
        return GetRegistryStringValue(HKEY_CURRENT_USER, item.what.substr(0, bar).c_str(),
                                      item.what.substr(bar + 1).c_str(), value, sizeof value);
    }
    // For "Desktop|Modules|Towerlight.dm" the bars are at 7 and 15, so the key is the 7 characters
    // from index 8, "Modules", and the word is all that follows index 15.
    size_t second = item.what.find('|', bar + 1);
    char line[512] = "";
    GetProfileStringA(item.what.substr(0, bar).c_str(),
                      item.what.substr(bar + 1, second - bar - 1).c_str(), "", line, sizeof line);
    // Whole words are compared, without regard to case, so a longer name that merely contains the
    // wanted one does not count.
    std::istringstream words(line);
    for (std::string word; words >> word;)
        if (lstrcmpiA(word.c_str(), item.what.substr(second + 1).c_str()) == 0)
            return true;
    return false;
}

// Reads back what LayOut wrote, one "goes|kind|what" line per item. Lines with fewer than two bars
// are skipped.
std::vector<Item> ReadManifest()
{
    std::vector<Item> items;
    std::ifstream in(kManifest);
    for (std::string line; std::getline(in, line);) {
        // Only the first two bars split the line; later ones belong to the item. In
        // "goes|value|KEY|Speed" they are at 4 and 10, which leaves "value" as the kind and
        // "KEY|Speed" for Present to split.
        size_t first = line.find('|'), second = line.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        items.push_back({line.substr(0, first) == "goes",
                         line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return items;
}

// Puts each thing in place and notes beside it whether it must go or stay, then writes the
// uninstall data that should lead to that outcome. The manifest comes last, so a failed copy of
// the program returns 1 without writing one.
int LayOut(const char* uninstallExe)
{
    std::vector<Item> items;
    auto file = [&](const std::string& path, bool goes) {
        MakeFile(path);
        items.push_back({goes, "file", path});
    };
    file(Base("Duskmere.scr"), true);
    file(Base("Towerlight.dm"), true);
    file(Base("Modules\\Skyline.dm"), true);
    file(Base("engine.dll"), true);  // left for the restart
    file(Base("readme.txt"), true);
    // A read-only file must be removed like the others.
    SetFileAttributesA(Base("readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    file(Base("legacy.dll"), true);  // named by previous.inf only
    file(Base("duskmere.reg"), true);
    file(std::string(kSharedFolder) + "\\shared.dll", false);
    file(kOtherProgram, false);
    items.push_back({true, "folder", Base("Modules")});
    items.push_back({true, "folder", Base("Empty")});
    MakeFolders(Base("Empty"));
    items.push_back({false, "folder", kSharedFolder});

    // Shell links are COM objects, so the shortcuts are made between CoInitialize and
    // CoUninitialize.
    CoInitialize(nullptr);
    const std::string desktop = Special(CSIDL_DESKTOPDIRECTORY);
    const std::pair<std::string, std::string> links[] = {
        {StartMenu() + "\\Duskmere.lnk", Base("Duskmere.scr")},
        {StartMenu() + "\\Read me.lnk", Base("readme.txt")},
        {desktop + "\\Duskmere.lnk", Base("Duskmere.scr")},
        {Special(CSIDL_STARTUP) + "\\Duskmere Saver.lnk", Base("Duskmere.scr")},
    };
    for (const auto& link : links) {
        MakeFolders(link.first.substr(0, link.first.find_last_of('\\')));
        CreateShortcut(link.first.c_str(), link.second.c_str());
        items.push_back({true, "file", link.first});
    }
    items.push_back({true, "folder", StartMenu()});
    // Shares the desktop with Duskmere.lnk but points to the other program, so the uninstall has
    // to tell the two apart and leave this one.
    CreateShortcut((desktop + "\\Other Program.lnk").c_str(), kOtherProgram);
    items.push_back({false, "file", desktop + "\\Other Program.lnk"});
    CoUninitialize();

    // Only the first key is named by a system edit below; the second belongs to no package and
    // must keep its value.
    SetRegistryStringValue(HKEY_CURRENT_USER, kSettingsKey, "Speed", "5");
    SetRegistryStringValue(HKEY_CURRENT_USER, kOtherKey, "Keep", "1");
    items.push_back({true, "value", std::string(kSettingsKey) + "|Speed"});
    items.push_back({false, "value", std::string(kOtherKey) + "|Keep"});
    // The edit in the Modules package names Towerlight.dm alone, so the uninstall must take one
    // word out of the line and not drop the whole entry. Plasma.dm is not recorded in the
    // manifest, so Report does not check it.
    WriteProfileStringA("Desktop", "Modules", "Other.dm Towerlight.dm Plasma.dm");
    items.push_back({true, "word", "Desktop|Modules|Towerlight.dm"});
    items.push_back({false, "word", "Desktop|Modules|Other.dm"});

    // "Packages" lists the sections that follow, Saver and Modules; their names must match the
    // ones given to UninstallDataSection below.
    UninstallDataSection overall("Overall");
    overall.Set("Name", "Duskmere")
        .Set("SourcePath", "D:\\")
        .Set("StartMenu", StartMenu())
        .Set("RegFile", Base("duskmere.reg"))
        .Set("Packages", "Saver,Modules");
    // The shared folder is entered here, but its shared.dll is listed in no package, and the
    // manifest expects both to stay.
    overall.AddFolder(kSharedFolder, true);
    overall.AddFolder("Base\\Empty");
    UninstallDataSection saver("Saver");
    saver.Set("Name", "Duskmere screen saver").Set("Description", "The saver and its engine");
    saver.AddFile("Base\\Duskmere.scr", false, true);
    saver.AddFile("Base\\engine.dll", true);
    saver.AddFile("Base\\readme.txt", false, true);
    saver.AddSystemEdit("N,N,N,RegKey,,HKEY_CURRENT_USER\\" + std::string(kSettingsKey) + ",,");
    UninstallDataSection modules("Modules");
    modules.Set("Name", "Display modules").Set("Description", "Towerlight and Skyline");
    modules.AddFile("Base\\Towerlight.dm");
    modules.AddFile("Base\\Modules\\Skyline.dm");
    modules.AddFolder("Base\\Modules");
    // The last three fields are the section, key and word that the manifest holds as
    // "Desktop|Modules|Towerlight.dm"; change them together.
    modules.AddSystemEdit("N,N,N,WinIni,,Desktop,Modules,Towerlight.dm");
    MakeFile(Base("uninstall.inf"), overall.Text() + saver.Text() + modules.Text());
    // A second data file with its own Overall section. legacy.dll appears in no package of
    // uninstall.inf, so it goes only if the program reads this file too.
    UninstallDataSection previous("Overall");
    previous.Set("Packages", "Legacy");
    UninstallDataSection legacy("Legacy");
    legacy.Set("Name", "Earlier version");
    legacy.AddFile("Base\\legacy.dll");
    MakeFile(Base("previous.inf"), previous.Text() + legacy.Text());
    items.push_back({true, "file", Base("uninstall.inf")});
    items.push_back({true, "file", Base("previous.inf")});

    const std::string program = Base("uninstall.exe");
    if (!CopyFileA(uninstallExe, program.c_str(), FALSE)) {
        fprintf(stderr, "sample_suite: cannot copy %s\n", uninstallExe);
        return 1;
    }
    // The program has to remove even itself and its folder, which is why Uninstall waits for the
    // folder to vanish before it reports.
    items.push_back({true, "file", program});
    items.push_back({true, "folder", kProgramFolder});

    std::ofstream manifest(kManifest);
    for (const Item& item : items)
        manifest << (item.goes ? "goes" : "stays") << "|" << item.kind << "|" << item.what << "\n";
    printf("sample laid out in %s (%u items)\n", kProgramFolder, unsigned(items.size()));
    return 0;
}

// Compares each manifest item with the system and returns 1 if at least one differs from its
// expected fate, so the exit code can be tested by a script.
int Report()
{
    int unexpected = 0;
    for (const Item& item : ReadManifest()) {
        bool present = Present(item);
        // Right when the two differ: an item that goes must be absent, and one that stays must be
        // present.
        bool asExpected = present != item.goes;
        unexpected += !asExpected;
        printf("%-8s %-6s %s%s\n", present ? "stayed" : "removed", item.kind.c_str(),
               item.what.c_str(), asExpected ? "" : "   <-- not as expected");
    }
    printf("%s\n",
           unexpected ? "some items are not as a complete uninstall leaves them"
                      : "every item is as a complete uninstall leaves it");
    return unexpected ? 1 : 0;
}

// Drives the program's windows and keeps a picture of each.
class Demonstration {
public:
    explicit Demonstration(std::string screenshots) : screenshots_(std::move(screenshots)) { }

    UninstallDriver driver;

    void Shoot(HWND window, const char* name) const
    {
        // A missing window or failed picture only leaves out the printed line; the uninstall
        // carries on.
        if (window && Ui_SaveScreenshot(window, Picture(name).c_str(), 5000) == Ui_Ok)
            printf("screenshot %s.png\n", name);
    }
    // The next message box, photographed and answered.
    bool Answer(int button, const char* name) const
    {
        UiMessageBox box = driver.Answer(button, 60000, Picture(name).c_str());
        // An empty text means that no message box was found.
        if (!box.text[0])
            return false;
        printf("message \"%s\": %s\n", box.caption, box.text);
        // The driver was given the picture's path, so the file's presence is what tells whether a
        // picture was made.
        if (GetFileAttributesA(Picture(name).c_str()) != INVALID_FILE_ATTRIBUTES)
            printf("screenshot %s.png\n", name);
        return box.window != nullptr;
    }

private:
    std::string Picture(const char* name) const { return screenshots_ + "\\" + name + ".png"; }

    std::string screenshots_;
};

bool RestartThePrefix()
{
    printf("restarting the prefix (wineboot -r)\n");
    return RestartPrefix();
}

// Plays the user from the option dialog to the restart question. Each step needs the one before
// it, so ok turns false at the first dialog that fails to appear, and the later steps are skipped.
int Uninstall(const char* screenshots, bool restartNow)
{
    Demonstration demo(screenshots);
    if (!demo.driver.Start(Base("uninstall.exe"), "", "C:\\")) {
        fprintf(stderr, "sample_suite: cannot start %s\n", Base("uninstall.exe").c_str());
        return 1;
    }
    HWND intro = demo.driver.Dialog(IDC_INTRO_ADD);
    demo.Shoot(intro, "1-option-dialog");
    bool ok = intro && demo.driver.Choose(IDC_INTRO_UNINSTALL) &&
        demo.Answer(IDYES, "2-confirm-complete-uninstall");
    if (ok) {
        demo.Shoot(demo.driver.Dialog(IDC_PROGRESS_BAR), "3-progress");
        // engine.dll is left for the restart: the program asks for one.  Answered No,
        // the restart is done here with the prefix's own start-up processing; answered
        // Yes, the program asks the system for it, which may end this driver too.
        ok = demo.Answer(restartNow ? IDYES : IDNO, "4-finished-restart-needed");
    }
    // Waits before ok is examined, so the program gets time to end on the failing path as well.
    demo.driver.WaitForExit(30000);
    if (!ok) {
        fprintf(stderr, "sample_suite: the uninstaller did not show what was expected\n");
        return 1;
    }
    // The system is restarting now, so nothing can be checked here; the report mode does it
    // afterwards from the manifest.
    if (restartNow)
        return 0;
    RestartThePrefix();
    // The self-deletion runs after the restart and takes a moment.
    for (int i = 0; i < 200 && GetFileAttributesA(kProgramFolder) != INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    // The wait ends once the folder is gone, or after 200 rounds of 100 ms, about 20 seconds. A
    // folder still there by then is listed as not as expected and makes the result 1.
    return Report();
}

}  // namespace

// Exit codes are 0 for success, 1 for a failed step or an unexpected item, and 2 for wrong usage,
// which includes a mode given without the argument it needs.
int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "lay-out" && argc > 2)
        return LayOut(argv[2]);
    if (mode == "uninstall" && argc > 2)
        return Uninstall(argv[2], false);
    if (mode == "uninstall-restarting" && argc > 2)
        return Uninstall(argv[2], true);
    if (mode == "report")
        return Report();
    fprintf(stderr, "usage: sample_suite lay-out UNINSTALL_EXE | uninstall SCREENSHOTS | report\n");
    return 2;
}
