// The data files setup writes: paths the uninstaller reads back as the same file, and
// one run's packages merged into an installation's file.
#include <gtest/gtest.h>

#include <string.h>

#include "Datafile.h"
#include "dmlib.h"
#include "package.h"

namespace {

// Checks setup's data files at two levels: single destination paths, encoded against kFolders and
// expanded again by the uninstaller's own function, and whole documents that are parsed from
// literal text, merged or built up, and then queried by section and key. Both directions of the
// path checks use the same three folders. Expand and Entry turn a refusal or an absent key into a
// marker text, so that a failure shows up in an ordinary string comparison.
const SetupFolders kFolders = {"C:\\Program Files\\Duskmere", "C:\\WINDOWS",
                               "C:\\WINDOWS\\system32"};

// The expansion works in place in a buffer of DM_MAX_PATH bytes, so the text passed in must fit
// with its terminator even before it grows.
std::string Expand(const std::string& text)
{
    char path[DM_MAX_PATH];
    strcpy(path, text.c_str());
    if (!Uninstall_ExpandPathToken(kFolders.base.c_str(), kFolders.windows.c_str(),
                                   kFolders.system.c_str(), path, sizeof path))
        return "(refused)";
    return path;
}

TEST(SetupDataFile, WritesPathsThatTheUninstallerExpandsBackToTheSameFile)
{
    // Case 5 shows that a folder matches only up to a separator, case 6 that a folder called
    // Windows elsewhere in a path is no token. Case 7 is refused because "Base\x", written as it
    // stands, would be expanded into another file.
    struct Case {
        const char* absolute;
        const char* written;  // null: no text names that file
    } const cases[] = {
        /* 0 */ {"C:\\Program Files\\Duskmere\\uninstall.exe", "Base\\uninstall.exe"},
        /* 1 */ {"C:\\WINDOWS\\system32\\Duskmere.scr", "System\\Duskmere.scr"},
        /* 2 */ {"C:\\WINDOWS\\win.ini", "Windows\\win.ini"},
        /* 3 */ {"c:\\program files\\duskmere\\Sub\\a.dm", "Base\\Sub\\a.dm"},
        /* 4 */ {"D:\\Other\\x.lnk", "D:\\Other\\x.lnk"},
        /* 5 */ {"C:\\Program Files\\DuskmereOld\\x", "C:\\Program Files\\DuskmereOld\\x"},
        /* 6 */
        {"C:\\users\\me\\Windows\\Start Menu\\x.lnk", "C:\\users\\me\\Windows\\Start Menu\\x.lnk"},
        /* 7 */ {"Base\\x", nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string written;
        bool ok = DataFile_EncodePath(cases[i].absolute, kFolders, &written);
        if (!cases[i].written) {
            EXPECT_FALSE(ok) << "case " << i << ": " << written;
            continue;
        }
        ASSERT_TRUE(ok) << "case " << i;
        EXPECT_EQ(cases[i].written, written) << "case " << i;
        // Case 3 comes back with the spelling of kFolders, "C:\Program Files\Duskmere\Sub\a.dm",
        // hence the comparison without case.
        EXPECT_EQ(0, DmText_CompareNoCase(cases[i].absolute, Expand(written).c_str()))
            << "case " << i << ": " << Expand(written);
    }
}

TEST(SetupDataFile, RefusesAPathTooLongForTheUninstaller)
{
    std::string written;
    // The absolute path has 25 + 1 + 240 = 266 characters, but its encoded form would have only
    // 245, so the length of the written text alone would not show the problem.
    EXPECT_FALSE(
        DataFile_EncodePath(kFolders.base + "\\" + std::string(240, 'a'), kFolders, &written));
    std::string expanded;
    EXPECT_FALSE(ExpandSetupPath("Base\\" + std::string(240, 'a'), kFolders, &expanded));
    EXPECT_TRUE(ExpandSetupPath("System\\relic32.dll", kFolders, &expanded));
    EXPECT_EQ("C:\\WINDOWS\\system32\\relic32.dll", expanded);
    // A token counts only as the whole first component: "Basement" merely begins with the letters
    // of "Base".
    EXPECT_FALSE(ExpandSetupPath("Basement\\x", kFolders, &expanded));
}

std::string Entry(const IniDoc& doc, const char* section, const char* key)
{
    const IniSection* found = IniDoc_Find(doc, section);
    const char* value = found ? IniSection_Get(*found, key) : nullptr;
    return value ? value : "(none)";
}

TEST(SetupDataFile, MergeAddsPackagesAndEntriesOnceAndKeepsTheInstallationsKeys)
{
    const char installed[] = "[Overall]\r\nSourcePath=D:\\\r\nPackages=Core\r\n"
                             "[Core]\r\nName=Core\r\nFileCount=1\r\nFile1=N,N,Base\\a.exe\r\n";
    const char added[] = "[Overall]\r\nSourcePath=E:\\\r\nStartMenu=C:\\Menu\r\n"
                         "Packages=Core,Display\r\n"
                         "[Core]\r\nName=Other\r\nFileCount=2\r\nFile1=n,n,base\\A.EXE\r\n"
                         "File2=N,N,Base\\b.exe\r\n"
                         "[Display]\r\nName=Display modules\r\nPackages=Towerlight\r\n"
                         "[Towerlight]\r\nFolderCount=1\r\nFolder1=N,N,Base\\Modules\r\n";
    // The installed values win: SourcePath and Name stay, while StartMenu, absent before, is taken
    // over. The added File1 differs from the installed one only in case and counts as the same
    // entry, so File2 alone is new and FileCount goes from 1 to 2.
    IniDoc doc = IniDoc_Parse(installed, strlen(installed));
    DataFile_Merge(doc, IniDoc_Parse(added, strlen(added)));

    EXPECT_EQ("D:\\", Entry(doc, "Overall", "SourcePath"));
    EXPECT_EQ("C:\\Menu", Entry(doc, "Overall", "StartMenu"));
    EXPECT_EQ("Core,Display", Entry(doc, "Overall", "Packages"));
    EXPECT_EQ("Core", Entry(doc, "Core", "Name"));
    EXPECT_EQ("2", Entry(doc, "Core", "FileCount"));
    EXPECT_EQ("N,N,Base\\b.exe", Entry(doc, "Core", "File2"));
    EXPECT_EQ("Towerlight", Entry(doc, "Display", "Packages"));
    EXPECT_EQ("N,N,Base\\Modules", Entry(doc, "Towerlight", "Folder1"));

    // A parent comes before its children: Display is followed by Towerlight, which only Display's
    // own list names.
    const std::vector<std::string> sections = DataFile_PackageSections(doc);
    EXPECT_EQ((std::vector<std::string>{"Core", "Display", "Towerlight"}), sections);
    const std::vector<std::string> files = DataFile_FilePaths(doc, kFolders);
    EXPECT_EQ((std::vector<std::string>{"C:\\Program Files\\Duskmere\\a.exe",
                                        "C:\\Program Files\\Duskmere\\b.exe"}),
              files);
}

TEST(SetupDataFile, APackageListThatNamesItsOwnAncestorEnds)
{
    // A leads to B and B back to A; a walk that did not remember the sections it had visited would
    // never return.
    const char text[] = "[Overall]\r\nPackages=A\r\n[A]\r\nPackages=B\r\n[B]\r\nPackages=A\r\n";
    IniDoc doc = IniDoc_Parse(text, strlen(text));
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), DataFile_PackageSections(doc));
    IniDoc target;
    DataFile_Merge(target, doc);
    EXPECT_EQ("A", Entry(target, "Overall", "Packages"));
}

TEST(SetupDataFile, FormattedFileReadsBackAsWritten)
{
    IniDoc doc;
    DataFile_AddPackage(doc, "Overall", "Core", "Core", "The uninstaller; and =more");
    DataFile_AddEntry(doc, "Core", DATA_SYSTEM_EDIT,
                      "N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\Software\\Duskmere,InstallDir,C:\\x");
    const std::string text = IniDoc_Format(doc);
    IniDoc back = IniDoc_Parse(text.data(), text.size());
    EXPECT_EQ("The uninstaller; and =more", Entry(back, "Core", "Description"));
    EXPECT_EQ("1", Entry(back, "Core", "SystemEditCount"));
    EXPECT_EQ("N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\Software\\Duskmere,InstallDir,C:\\x",
              Entry(back, "Core", "SystemEdit1"));
    // Formatting the parsed copy must give the same text again, so neither the order of keys nor a
    // ";" or "=" inside a value may shift on the way.
    EXPECT_EQ(text, IniDoc_Format(back));
}

}  // namespace
