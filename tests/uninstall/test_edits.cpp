// System edits without the machine: parsing a line, kinds, duplicates, the runs of one
// INI section, and the registry keys that undoing never deletes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "package.h"
#include "test_codepage.h"

namespace {

// Builds an edit with its three flags at 0. The texts are copied without a length check, so they
// must fit the fields of SystemEdit.
SystemEdit MakeEdit(uint32_t kind, const char* file, const char* section, const char* key,
                    const char* value)
{
    SystemEdit edit = {};
    edit.kind = kind;
    strcpy(edit.file, file);
    strcpy(edit.section, section);
    strcpy(edit.key, key);
    strcpy(edit.value, value);
    return edit;
}

// A line holds three flags, the kind, the file, the section, the key and the value, separated by
// commas. Case 1 shows that blanks around a field are dropped and that "y", "Y" and "yes" set a
// flag. Case 3 shows that a ninth field is ignored, while case 7, with only seven, is malformed.
// An empty value after the last comma still counts as a field (case 2).
TEST(SystemEditEntries, ParseAllEightFields)
{
    struct Case {
        const char* line;
        int result;
        uint32_t kind;
        uint32_t flags[3];  // reservedFlag, anyValue, removeLine
        const char* file;
        const char* section;
        const char* key;
        const char* value;
    };
    // DM_MAX_PATH characters leave no room for a terminator in a buffer of that size, so case 9 is
    // too long by a single byte.
    const std::string longFile(DM_MAX_PATH, 'f');
    const std::string tooLongFile = "N,N,N,IniFile," + longFile + ",s,k,v";
    // clang-format off
    const Case cases[] = {
        /* 0 */ {"N,N,N,WinIni,,windows,load,C:\\DM\\dm.exe", SYSTEM_EDIT_PARSED, SystemEdit_WinIni, {0, 0, 0}, "", "windows", "load", "C:\\DM\\dm.exe"},
        /* 1 */ {" y , Y ,yes, systemini ,, boot , drivers , dm.drv ", SYSTEM_EDIT_PARSED, SystemEdit_SystemIni, {1, 1, 1}, "", "boot", "drivers", "dm.drv"},
        /* 2 */ {"N,N,N,INIFILE,C:\\DM\\dm.ini,Options,Speed,", SYSTEM_EDIT_PARSED, SystemEdit_IniFile, {0, 0, 0}, "C:\\DM\\dm.ini", "Options", "Speed", ""},
        /* 3 */ {"N,N,N,RegKey,,HKEY_CURRENT_USER\\Software\\Duskmere,,,extra", SYSTEM_EDIT_PARSED, SystemEdit_RegKey, {0, 0, 0}, "", "HKEY_CURRENT_USER\\Software\\Duskmere", "", ""},
        // "Invalid" stands in the table but is never a kind an edit may have.
        /* 4 */ {"N,N,N,Invalid,,s,k,v", SYSTEM_EDIT_MALFORMED, 0, {0, 0, 0}, "", "", "", ""},
        /* 5 */ {"N,N,N,invalid,,s,k,v", SYSTEM_EDIT_MALFORMED, 0, {0, 0, 0}, "", "", "", ""},
        /* 6 */ {"N,N,N,Registry,,s,k,v", SYSTEM_EDIT_MALFORMED, 0, {0, 0, 0}, "", "", "", ""},
        /* 7 */ {"N,N,N,RegKey,,s,k", SYSTEM_EDIT_MALFORMED, 0, {0, 0, 0}, "", "", "", ""},
        /* 8 */ {"", SYSTEM_EDIT_MALFORMED, 0, {0, 0, 0}, "", "", "", ""},
        // A cut file name is another file.
        /* 9 */ {tooLongFile.c_str(), SYSTEM_EDIT_TOO_LONG, SystemEdit_IniFile, {0, 0, 0}, "", "s", "k", "v"},
    };
    // clang-format on
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // The parser is handed a writable copy, as the table's lines are literals.
        char line[SYSTEM_EDIT_TEXT_SIZE];
        strcpy(line, c.line);
        SystemEdit edit;
        ASSERT_EQ(c.result, SystemEdit_ParseEntry(line, &edit)) << "case " << i;
        // After a malformed line the edit's contents are not checked, and the edit was never
        // initialised here. A line that is too long is still compared below: its file must come
        // out empty, not cut, and its other fields filled.
        if (c.result == SYSTEM_EDIT_MALFORMED)
            continue;
        EXPECT_EQ(c.kind, edit.kind) << "case " << i;
        EXPECT_EQ(c.flags[0], edit.reservedFlag) << "case " << i;
        EXPECT_EQ(c.flags[1], edit.anyValue) << "case " << i;
        EXPECT_EQ(c.flags[2], edit.removeLine) << "case " << i;
        EXPECT_STREQ(c.file, edit.file) << "case " << i;
        EXPECT_STREQ(c.section, edit.section) << "case " << i;
        EXPECT_STREQ(c.key, edit.key) << "case " << i;
        EXPECT_STREQ(c.value, edit.value) << "case " << i;
    }
}

// The numbers are written out, which pins the order of the kinds as well as their words. A word
// must match as a whole, apart from case: "RegKeys", "Win Ini" and the empty word give 4, the same
// answer as "Invalid".
TEST(SystemEditEntries, KindWordsInAnyCase)
{
    const struct {
        const char* word;
        uint32_t kind;
    } cases[] = {
        {"WinIni", 0},  {"WININI", 0}, {"systemINI", 1}, {"IniFile", 2}, {"regkey", 3},
        {"Invalid", 4}, {"", 4},       {"RegKeys", 4},   {"Win Ini", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, SystemEdit_GetKind(c.word)) << c.word;
}

// Texts are compared without regard to case. The file counts for the IniFile kind alone: the first
// row names "ignored.ini" and still finds the WinIni entry without a file, and the RegKey row with
// file "x" finds its entry too, while "C:\b.ini" in place of "C:\a.ini" finds nothing.
TEST(SystemEditEntries, DuplicatesShareKindSectionKeyValueAndForIniFilesTheFile)
{
    const SystemEdit edits[] = {
        MakeEdit(SystemEdit_WinIni, "", "windows", "load", "dm.exe"),
        MakeEdit(SystemEdit_IniFile, "C:\\a.ini", "Options", "Speed", ""),
        MakeEdit(SystemEdit_RegKey, "", "HKEY_CURRENT_USER\\Software\\DM", "Speed", ""),
    };
    struct Case {
        SystemEdit edit;
        int found;  // index in edits, or -1
    } cases[] = {
        {MakeEdit(SystemEdit_WinIni, "ignored.ini", "WINDOWS", "Load", "DM.EXE"), 0},
        {MakeEdit(SystemEdit_SystemIni, "", "windows", "load", "dm.exe"), -1},
        {MakeEdit(SystemEdit_WinIni, "", "windows", "load", "dm2.exe"), -1},
        {MakeEdit(SystemEdit_IniFile, "c:\\A.INI", "options", "speed", ""), 1},
        // The same key of another INI file is another edit.
        {MakeEdit(SystemEdit_IniFile, "C:\\b.ini", "Options", "Speed", ""), -1},
        {MakeEdit(SystemEdit_RegKey, "x", "hkey_current_user\\software\\dm", "SPEED", ""), 2},
        {MakeEdit(SystemEdit_RegKey, "", "HKEY_CURRENT_USER\\Software\\DM", "", ""), -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const SystemEdit* expected = cases[i].found < 0 ? nullptr : &edits[cases[i].found];
        // The result is a pointer into edits, or null, so comparing addresses shows which entry
        // was found. The 3 is the number of entries in edits and has to follow it when the array
        // grows.
        EXPECT_EQ(expected, SystemEdit_Find(edits, &cases[i].edit, 3)) << "case " << i;
        // Equal edits must meet in the hash index.
        if (expected) {
            // The hash therefore has to ignore case, and also the file of an edit that is not of
            // the IniFile kind. If "ignored.ini" went into the hash of the first row, a lookup
            // through the index would miss the duplicate that SystemEdit_Find sees.
            EXPECT_EQ(SystemEdit_Hash(expected), SystemEdit_Hash(&cases[i].edit)) << "case " << i;
        }
    }
}

// Two edits belong to one run when both are of the same kind, WinIni or SystemIni, and name the
// same section in any case. Key and value play no part: "load" and "run" of "windows" go together,
// while "windows" of the other system file does not.
TEST(SystemEditEntries, RunsOfOneSectionOfWinIniOrSystemIni)
{
    const SystemEdit winWindows = MakeEdit(SystemEdit_WinIni, "", "windows", "load", "a");
    const struct {
        SystemEdit other;
        int same;
    } cases[] = {
        {MakeEdit(SystemEdit_WinIni, "", "Windows", "run", "b"), 1},
        {MakeEdit(SystemEdit_WinIni, "", "desktop", "load", "a"), 0},
        {MakeEdit(SystemEdit_SystemIni, "", "windows", "load", "a"), 0},
        {MakeEdit(SystemEdit_IniFile, "win.ini", "windows", "load", "a"), 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].same, SystemEdit_IsSameIniSection(&winWindows, &cases[i].other))
            << "case " << i;
    const SystemEdit ini = MakeEdit(SystemEdit_IniFile, "a.ini", "s", "k", "");
    // An IniFile edit does not form a run even with itself, so sameness of kind and section is not
    // enough.
    EXPECT_EQ(0, SystemEdit_IsSameIniSection(&ini, &ini));
}

// Being kept applies to the listed key and does not pass down to the keys below it:
// "...\CurrentVersion\Uninstall" is kept, "...\Uninstall\DM" may go. Direct children of a root are
// kept even under the suite's own name, except in HKEY_CLASSES_ROOT, where ".dms" may go but
// shared keys such as "CLSID" stay.
TEST(RegistryEdits, KeysOfThePlatformAreKept)
{
    const struct {
        const char* root;
        const char* subKey;
        int kept;
    } cases[] = {
        // A root's direct children.
        {"HKEY_LOCAL_MACHINE", "Software", 1},
        {"HKEY_CURRENT_USER", "software", 1},
        {"HKEY_CURRENT_USER", "Control Panel", 1},
        {"HKEY_CURRENT_USER", "Duskmere", 1},
        {"HKEY_USERS", ".DEFAULT", 1},
        // The platform's keys below "Software", in either hive, any case.
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft", 1},
        {"HKEY_CURRENT_USER", "SOFTWARE\\MICROSOFT\\WINDOWS", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 1},
        {"HKEY_CURRENT_USER", "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows NT\\CurrentVersion", 1},
        {"HKEY_LOCAL_MACHINE", "System\\CurrentControlSet", 1},
        {"HKEY_CURRENT_USER", "Control Panel\\Desktop", 1},
        {"HKEY_USERS", ".DEFAULT\\Software", 1},
        {"HKEY_USERS", ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Wow6432Node", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion", 1},
        // The classes, however they are reached.
        {"HKEY_CLASSES_ROOT", "CLSID", 1},
        {"HKEY_CLASSES_ROOT", "interface", 1},
        {"HKEY_CLASSES_ROOT", "TypeLib", 1},
        {"HKEY_CLASSES_ROOT", "AppID", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Classes", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Classes\\CLSID", 1},
        {"HKEY_CURRENT_USER", "Software\\Classes\\TypeLib", 1},
        // What the suite itself registers may go.
        {"HKEY_LOCAL_MACHINE", "Software\\Duskmere", 0},
        {"HKEY_CURRENT_USER", "Software\\Duskmere\\Towerlight", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DM", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\d.exe", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Duskmere", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\Duskmere", 0},
        {"HKEY_CURRENT_USER", "Control Panel\\Desktop\\Duskmere", 0},
        {"HKEY_USERS", ".DEFAULT\\Software\\Duskmere", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Wow6432Node\\Duskmere", 0},
        {"HKEY_CLASSES_ROOT", ".dms", 0},
        {"HKEY_CLASSES_ROOT", "CLSID\\{0F1E2D3C-0000-0000-0000-000000000001}", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Classes\\Duskmere.Saver", 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].kept, SystemEdit_IsKeptRegistryKey(cases[i].root, cases[i].subKey))
            << "case " << i << ": " << cases[i].root << "\\" << cases[i].subKey;
}

// Sorts a key by whom it belongs to, which is stricter than the kept check above:
// "Software\Microsoft\Duskmere" is not a kept key, yet it counts as the platform's here, because
// it lies below a vendor that the platform owns. Under "Software" the depth decides as well:
// "Duskmere" alone is the vendor's key, and "Duskmere\Towerlight" below it is the installation's.
TEST(RegistryEdits, KeysAreTheInstallationsOnlyBelowAVendorOrAsItsOwnEntries)
{
    enum {
        PLATFORM = REGISTRY_KEY_PLATFORM,
        OWNED = REGISTRY_KEY_OWNED,
        VENDOR = REGISTRY_KEY_VENDOR,
        CLASS = REGISTRY_KEY_CLASS,
        EXTENSION = REGISTRY_KEY_EXTENSION
    };
    const struct {
        const char* root;
        const char* subKey;
        int owner;
        // The key of the class itself, however deep subKey goes: "exefile\shell\open" gives
        // "exefile". Below "CLSID" and "TypeLib" it takes two components, the group and the
        // identifier.
        const char* classKey;  // for a class or an extension: its key
        // The leading part of subKey under which the classes lie, such as "Software\Classes". It
        // is empty where the classes lie directly below the root, as in most rows of
        // HKEY_CLASSES_ROOT.
        const char* classesRoot;
    } cases[] = {
        // Below a vendor that is not the platform's, in every hive and view.
        {"HKEY_LOCAL_MACHINE", "Software\\Duskmere\\Towerlight", OWNED, "", ""},
        {"HKEY_CURRENT_USER", "software\\Duskmere\\A\\B", OWNED, "", ""},
        {"HKEY_USERS", ".DEFAULT\\Software\\Duskmere\\A", OWNED, "", ""},
        {"HKEY_USERS", "S-1-5-21-1\\Software\\Duskmere\\A", OWNED, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Wow6432Node\\Duskmere\\A", OWNED, "", ""},
        // ".." is a key's name: this key lies below the vendor.
        {"HKEY_CURRENT_USER", "Software\\Duskmere\\..\\Microsoft", OWNED, "", ""},
        // The vendor's own key goes only when empty.
        {"HKEY_LOCAL_MACHINE", "Software\\Duskmere", VENDOR, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Wow6432Node\\Duskmere", VENDOR, "", ""},
        // The setup's own entries for its program.
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DM", OWNED,
         "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\dm.exe",
         OWNED, "", ""},
        {"HKEY_LOCAL_MACHINE",
         "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DM\\X", OWNED, "",
         ""},
        // The platform's: the vendors it owns and everything outside "Software".
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", PLATFORM,
         "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
         PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Cryptography", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Duskmere", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Policies\\Duskmere", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Clients\\Mail\\Dm", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\RegisteredApplications\\Dm", PLATFORM, "", ""},
        {"HKEY_CURRENT_USER", "Software\\Wine\\Duskmere", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\ODBC\\ODBC.INI", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Wow6432Node", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
         PLATFORM, "", ""},
        {"HKEY_CURRENT_USER", "Control Panel\\Desktop\\WindowMetrics", PLATFORM, "", ""},
        {"HKEY_CURRENT_USER", "Environment", PLATFORM, "", ""},
        {"HKEY_CURRENT_USER", "Duskmere\\A", PLATFORM, "", ""},
        {"HKEY_USERS", ".DEFAULT", PLATFORM, "", ""},
        // Classes, to be judged by the files they name.
        {"HKEY_CLASSES_ROOT", "exefile\\shell\\open", CLASS, "exefile", ""},
        {"HKEY_CLASSES_ROOT", "Duskmere.Saver", CLASS, "Duskmere.Saver", ""},
        {"HKEY_CLASSES_ROOT", ".dms\\ShellNew", EXTENSION, ".dms", ""},
        {"HKEY_CLASSES_ROOT", "CLSID\\{0F1E2D3C-1}\\InprocServer32", CLASS, "CLSID\\{0F1E2D3C-1}",
         ""},
        {"HKEY_CLASSES_ROOT", "Wow6432Node\\CLSID\\{0F1E2D3C-1}", CLASS,
         "Wow6432Node\\CLSID\\{0F1E2D3C-1}", "Wow6432Node"},
        {"HKEY_CLASSES_ROOT", "TypeLib\\{0F1E2D3C-2}", CLASS, "TypeLib\\{0F1E2D3C-2}", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Classes\\.dms", EXTENSION, "Software\\Classes\\.dms",
         "Software\\Classes"},
        {"HKEY_CURRENT_USER", "Software\\Classes\\Duskmere.Saver\\DefaultIcon", CLASS,
         "Software\\Classes\\Duskmere.Saver", "Software\\Classes"},
        {"HKEY_USERS", "S-1-5-21-1_Classes\\Duskmere.Saver", CLASS,
         "S-1-5-21-1_Classes\\Duskmere.Saver", "S-1-5-21-1_Classes"},
        // The classes root's own keys are no class.
        {"HKEY_CLASSES_ROOT", "CLSID", PLATFORM, "", ""},
        {"HKEY_CLASSES_ROOT", "Interface\\{0F1E2D3C-3}", PLATFORM, "", ""},
        {"HKEY_CLASSES_ROOT", "*\\shellex", PLATFORM, "", ""},
        {"HKEY_CLASSES_ROOT", "Directory\\shell\\dm", PLATFORM, "", ""},
        {"HKEY_LOCAL_MACHINE", "Software\\Classes", PLATFORM, "", ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Both lengths start at -1, which stands for no class. The comparisons below read a length
        // that is not above 0 as an empty text, so it makes no difference whether the call sets
        // them for the other owners.
        RegistryClassKey where = {-1, -1};
        EXPECT_EQ(cases[i].owner,
                  SystemEdit_GetRegistryKeyOwner(cases[i].root, cases[i].subKey, &where))
            << "case " << i << ": " << cases[i].root << "\\" << cases[i].subKey;
        // The lengths count characters from the start of subKey: for "Software\Classes\.dms" they
        // are 21 for the class key and 16 for the classes root. The lower bound of 0 matters,
        // since a negative length would turn into a huge size and the string would be read far
        // past its end.
        EXPECT_EQ(cases[i].classKey,
                  std::string(cases[i].subKey, where.classKeyLength > 0 ? where.classKeyLength : 0))
            << "case " << i;
        EXPECT_EQ(
            cases[i].classesRoot,
            std::string(cases[i].subKey, where.classesRootLength > 0 ? where.classesRootLength : 0))
            << "case " << i;
    }
}

// This check is about values inside a key, not about deleting the key, and the two can differ:
// "...\CurrentVersion\Run" is a kept key, but the values in it may go. The machine's "System" is
// protected with the keys below it, whereas "System\Duskmere" of the current user is not. For
// Winlogon the protection holds in both hives, below the key and in the Wow6432Node view.
TEST(RegistryEdits, ThePlatformsSettingsKeepTheirValues)
{
    const struct {
        const char* root;
        const char* subKey;
        int isProtected;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE", "System\\CurrentControlSet\\Control\\Session Manager", 1},
        {"HKEY_LOCAL_MACHINE", "SYSTEM", 1},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 1},
        {"HKEY_CURRENT_USER", "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\X", 1},
        {"HKEY_LOCAL_MACHINE",
         "Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 1},
        {"HKEY_CURRENT_USER",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 1},
        {"HKEY_USERS",
         ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 1},
        // Values the setup wrote elsewhere may go.
        {"HKEY_CURRENT_USER", "System\\Duskmere", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", 0},
        {"HKEY_CURRENT_USER", "Environment", 0},
        {"HKEY_LOCAL_MACHINE", "Software\\Duskmere", 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].isProtected,
                  SystemEdit_IsProtectedRegistryValue(cases[i].root, cases[i].subKey))
            << "case " << i << ": " << cases[i].root << "\\" << cases[i].subKey;
}

// Leading, doubled and trailing backslashes are dropped, so one key has one spelling before it is
// compared with the lists of platform keys. A path that has no component left, such as "\\", is
// refused, because it would name the root itself.
TEST(RegistryEdits, CanonicalKeysLoseEmptyComponents)
{
    const struct {
        const char* subKey;
        int result;
        const char* canonical;
    } cases[] = {
        {"Software\\Duskmere", 1, "Software\\Duskmere"},
        {"Software\\\\Duskmere\\", 1, "Software\\Duskmere"},
        {"\\Software", 1, "Software"},
        {"\\\\", 0, ""},
        {"", 0, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char out[SYSTEM_EDIT_TEXT_SIZE] = "";
        EXPECT_EQ(cases[i].result,
                  SystemEdit_CanonicalRegistryKey(cases[i].subKey, out, sizeof out))
            << "case " << i;
        // The text is compared only after a success; what a refused call leaves in the buffer is
        // not laid down here.
        if (cases[i].result) {
            EXPECT_STREQ(cases[i].canonical, out) << "case " << i;
        }
    }
    // A doubled backslash cannot hide a kept key.
    char out[SYSTEM_EDIT_TEXT_SIZE];
    // The spelling with extra backslashes becomes "Software\Microsoft", and it is this form that
    // the next line finds among the kept keys.
    ASSERT_EQ(1, SystemEdit_CanonicalRegistryKey("Software\\\\Microsoft\\", out, sizeof out));
    EXPECT_EQ(1, SystemEdit_IsKeptRegistryKey("HKEY_LOCAL_MACHINE", out));
    // "Software\Duskmere" needs 18 bytes. Nine bytes would hold just "Software" and its
    // terminator, so a cut result would name the parent key, and the call must fail instead.
    EXPECT_EQ(0, SystemEdit_CanonicalRegistryKey("Software\\Duskmere", out, 9));
}

// In code page 932 the byte 0x5C can be the second half of a character. Code that splits a key at
// its backslashes has to step over whole characters, or it would take the end of such a name for a
// separator.
TEST(RegistryEdits, ADoubleByteNameEndingInTheBackslashByteIsOneComponent)
{
    ScopedCodePage japanese(932);
    if (!japanese.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // The second byte of this character is the byte of a backslash.
    const char* subKey = "Software\\Duskmere\\\x83\x5C";
    char out[SYSTEM_EDIT_TEXT_SIZE];
    ASSERT_EQ(1, SystemEdit_CanonicalRegistryKey(subKey, out, sizeof out));
    // The key has to come back unchanged. Dropping the last byte as a trailing backslash would
    // leave half a character, which is the name of another key.
    EXPECT_STREQ(subKey, out);
    // The character is a component of its own below the vendor's key, so the key is not one of
    // those kept.
    EXPECT_EQ(0, SystemEdit_IsKeptRegistryKey("HKEY_CURRENT_USER", out));
    // Read byte by byte it would be "Software\Duskmere" and a lead byte: a key to delete.
    EXPECT_EQ(1, SystemEdit_IsKeptRegistryKey("HKEY_CURRENT_USER", "Software\\\x83\x5C") == 0);
}

}  // namespace
