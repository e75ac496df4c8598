// System edits under Wine: loaded from real data files with their messages captured,
// and undone in the prefix's real "win.ini" and "system.ini", in INI files of a scratch
// folder and in the real registry.
#include "engine_test_win32.h"

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "test_scratch_win32.h"

namespace {

SystemEdit MakeEdit(uint32_t kind, const std::string& section, const std::string& key,
                    const std::string& value, bool anyValue = false, bool removeLine = false,
                    const std::string& file = "")
{
    SystemEdit edit = {};
    edit.kind = kind;
    lstrcpynA(edit.file, file.c_str(), sizeof edit.file);
    lstrcpynA(edit.section, section.c_str(), sizeof edit.section);
    lstrcpynA(edit.key, key.c_str(), sizeof edit.key);
    lstrcpynA(edit.value, value.c_str(), sizeof edit.value);
    edit.anyValue = anyValue;
    edit.removeLine = removeLine;
    return edit;
}

void Undo(std::vector<SystemEdit> edits)
{
    SystemEdit_DeleteEdits(edits.data(), static_cast<uint32_t>(edits.size()));
}

class SystemEditTest : public EngineTest {
protected:
    void TearDown() override
    {
        SystemEdit_FreeList(&edits_, &editCount_);
        EngineTest::TearDown();
    }

    int LoadEdits(UninstallFixture::DataFile file, const std::string& section)
    {
        EXPECT_TRUE(suite.WriteDataFiles());
        return SystemEdit_LoadAll(&edits_, &editCount_, section.c_str(),
                                  suite.DataFilePath(file).c_str());
    }

    SystemEdit* edits_ = nullptr;
    uint32_t editCount_ = 0;
};

// ---------------------------------------------------------------------------------
// Loading

TEST_F(SystemEditTest, EveryMalformedEntryIsReportedWithItsIndexAndSection)
{
    const struct {
        const char* count;
        const char* second;  // SystemEdit2's line, or null for none
    } cases[] = {
        {"2", "N,N,N,Invalid,,s,k,v"},
        {"2", "N,N,N,iNVALID,,s,k,v"},
        {"2", "N,N,N,Registry,,s,k,v"},
        {"2", "N,N,N,WinIni,,windows,load"},
        {"2", ""},
        {"3", nullptr},
        // A count no file could hold: the first missing entry ends the load.
        {"15600000", nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const std::string section = "My Pkg " + std::to_string(i);
        UninstallDataSection& entries = Installed(section);
        entries.Set("SystemEditCount", cases[i].count)
            .AddSystemEdit("N,N,N,RegKey,,HKEY_CURRENT_USER\\Software\\Dm,Speed,");
        if (cases[i].second)
            entries.AddRawEntry("SystemEdit", cases[i].second);
        // Records of an earlier load are released with the rest.
        const std::string earlier = "Earlier " + std::to_string(i);
        Installed(earlier).AddSystemEdit("N,N,N,IniFile,C:\\a.ini,s,k,");
        ASSERT_EQ(0, LoadEdits(UninstallFixture::Installed, earlier));
        ASSERT_EQ(1u, editCount_);
        boxes().clear();
        EXPECT_EQ(UNINST_ALREADY_REPORTED, LoadEdits(UninstallFixture::Installed, section))
            << "case " << i;
        EXPECT_EQ(nullptr, edits_) << "case " << i;
        EXPECT_EQ(0u, editCount_) << "case " << i;
        ASSERT_EQ(1u, boxes().size()) << "case " << i;
        EXPECT_EQ("Couldn't load information about system edit 1 in package " + section +
                      " from the uninstall data file.",
                  boxes()[0])
            << "case " << i;
    }
}

// The reader takes 1,001 characters of a line.  A longer line still names its edit when
// the last field's own comma came before the cut; one whose value was cut names none;
// one too short on fields in what was read is malformed and stops the load.
TEST_F(SystemEditTest, LongLinesAreReadAsFarAsTheirNeededFields)
{
    const std::string whole = "N,N,N,RegKey,,HKEY_CURRENT_USER\\Software\\Dm,Speed,,";
    auto padded = [&](size_t length) { return whole + std::string(length - whole.size(), 'z'); };
    const struct {
        std::string line;
        LongLine outcome;
    } cases[] = {
        {padded(1000), LONG_LINE_KEPT},  // 0: just under the limit
        {padded(1001), LONG_LINE_KEPT},  // 1: at it
        {padded(1002), LONG_LINE_KEPT},  // 2: over it: only the text after the last field is cut
        {padded(3000), LONG_LINE_KEPT},
        // 4: the word to remove runs past the cut.
        {"N,N,N,WinIni,,windows,load," + std::string(1100, 'w'), LONG_LINE_ABSENT},
        // 5: too few fields in what was read.
        {"N,N,N,RegKey," + std::string(1100, 'k'), LONG_LINE_MALFORMED},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string section = "Long " + std::to_string(i);
        Installed(section).AddRawEntry("SystemEdit", cases[i].line);
        boxes().clear();
        const int code = LoadEdits(UninstallFixture::Installed, section);
        ExpectLongLineLoad(cases[i].outcome, code, editCount_, "system edit", section, i);
        if (editCount_) {
            EXPECT_STREQ("HKEY_CURRENT_USER\\Software\\Dm", edits_[0].section) << "case " << i;
            EXPECT_STREQ("Speed", edits_[0].key) << "case " << i;
        }
        SystemEdit_FreeList(&edits_, &editCount_);
    }
}

TEST_F(SystemEditTest, BothFilesMergeIntoOneListWithoutDuplicates)
{
    const std::string cut(SYSTEM_EDIT_TEXT_SIZE, 'k');
    Installed("Pkg")
        .AddSystemEdit("N,N,N,WinIni,,windows,load,dm.exe")
        .AddSystemEdit("N,N,N,IniFile,C:\\a.ini,Options,Speed,")
        // Within one file a repeated edit stays a record of its own.
        .AddSystemEdit("N,N,N,WinIni,,windows,load,dm.exe")
        // A line whose last field runs past what the reader takes names another edit.
        .AddSystemEdit("N,N,N,WinIni,,windows,load," + cut);
    Previous("pkg")
        .AddSystemEdit("Y,Y,Y,WININI,,WINDOWS,LOAD,DM.EXE")
        .AddSystemEdit("N,N,N,IniFile,C:\\b.ini,Options,Speed,")
        .AddSystemEdit("N,N,N,SystemIni,,boot,drivers,dm.drv");
    ASSERT_EQ(0, LoadEdits(UninstallFixture::Installed, "Pkg"));
    ASSERT_EQ(3u, editCount_);
    ASSERT_EQ(0, LoadEdits(UninstallFixture::Previous, "Pkg"));
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(5u, editCount_);
    const struct {
        uint32_t kind;
        const char* file;
        const char* section;
    } expected[] = {
        {SystemEdit_WinIni, "", "windows"}, {SystemEdit_IniFile, "C:\\a.ini", "Options"},
        {SystemEdit_WinIni, "", "windows"}, {SystemEdit_IniFile, "C:\\b.ini", "Options"},
        {SystemEdit_SystemIni, "", "boot"},
    };
    for (uint32_t i = 0; i < editCount_; ++i) {
        EXPECT_EQ(expected[i].kind, edits_[i].kind) << "edit " << i;
        EXPECT_STREQ(expected[i].file, edits_[i].file) << "edit " << i;
        EXPECT_STREQ(expected[i].section, edits_[i].section) << "edit " << i;
    }
    // The first file's flags stay.
    EXPECT_EQ(0u, edits_[0].anyValue);
    EXPECT_EQ(0u, edits_[0].removeLine);
}

// ---------------------------------------------------------------------------------
// "win.ini" and "system.ini"

// A section of its own in one of the prefix's real INI files, written as raw text so
// that a rewrite through the profile functions (which drops the blanks around "=")
// shows.
class IniSectionOfTheSystem {
public:
    IniSectionOfTheSystem(const char* fileName, const std::string& lines,
                          const std::string& section = UniqueTestName("DmTest"))
        : fileName_(fileName), section_(section)
    {
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, MAX_PATH);
        path_ = std::string(windows) + "\\" + fileName;
        // The profile functions keep the file they read last; they must read it anew.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_);
        std::string text = ReadWholeFile(path_);
        if (text == "<missing>")
            text.clear();
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
        WriteWholeFile(path_, text + "[" + section_ + "]\r\n" + lines);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_);
    }
    ~IniSectionOfTheSystem()
    {
        WritePrivateProfileStringA(section_.c_str(), nullptr, nullptr, fileName_);
    }
    const std::string& name() const { return section_; }

    // The section's lines exactly as the file holds them; "<gone>" without its header.
    std::string RawText() const
    {
        const std::string text = ReadWholeFile(path_);
        const std::string header = "[" + section_ + "]\r\n";
        size_t start = text.find(header);
        if (start == std::string::npos)
            return "<gone>";
        start += header.size();
        if (text.compare(start, 1, "[") == 0)
            return "";
        size_t end = text.find("\n[", start);
        std::string body = text.substr(start, end == std::string::npos ? end : end + 1 - start);
        // Blank lines between sections are not the section's.
        while (body.size() >= 4 && body.compare(body.size() - 4, 4, "\r\n\r\n") == 0)
            body.erase(body.size() - 2);
        if (body == "\r\n")
            body.clear();
        return body;
    }

private:
    const char* fileName_;
    std::string section_;
    std::string path_;
};

// The cases of word removal on one of the system's INI files.  Only the line that holds
// the word changes, by one key write.  (The platform's key write itself may lay out the
// file's other lines anew, "a = 1" as "a=1"; the cases are written in that layout.)
void CheckWordRemoval(const char* fileName, uint32_t kind)
{
    struct Case {
        const char* lines;
        const char* key;
        const char* value;
        bool anyValue;
        bool removeLine;
        const char* expected;  // the section's raw text afterwards
    } cases[] = {
        // 0-1: no line holds the word: the file is not written (the blanks stay).
        {"load = a.exe b.exe\r\n", "load", "dm.exe", false, false, "load = a.exe b.exe\r\n"},
        {"run = a.exe\tdm.exe\r\nload = dm.exe\r\n", "run", "dm.exe", false, false,
         "run = a.exe\tdm.exe\r\nload = dm.exe\r\n"},
        // 2-3: one word of three, recorded in another case; only a blank separates words.
        {"drivers=a.drv dm.drv c.drv\r\n", "DRIVERS", "DM.DRV", false, false,
         "drivers=a.drv  c.drv\r\n"},
        {"run=a.exe\r\nload=dm.exe\r\n", "load", "dm.exe", false, false, "run=a.exe\r\n"},
        // 4: the only word of the only line: the line goes, the header stays.
        {"drivers=dm.drv\r\n", "drivers", "dm.drv", false, false, ""},
        // 5: the whole line, found by its word.
        {"load=a.exe dm.exe\r\nrun=x\r\n", "load", "dm.exe", false, true, "run=x\r\n"},
        // 6: by key alone: the first line with the key goes, the second stays.
        {"load=a.exe\r\nload=b.exe\r\n", "load", "zzz", true, true, "load=b.exe\r\n"},
        // 7-8: by key alone, a line without the word is not written.
        {"load = a.exe\r\n", "load", "dm.exe", true, false, "load = a.exe\r\n"},
        {"load=a.exe dm.exe\r\n", "load", "dm.exe", true, false, "load=a.exe\r\n"},
        // 9: an empty key names no line, not even one with an empty key.
        {"= dm.exe\r\n", "", "dm.exe", true, true, "= dm.exe\r\n"},
        // 10-12: comments, lines without "=" and every other line stay; of a repeated key
        // only the line that holds the word changes, the later one too.
        {"; the suite's\r\nsomething\r\nload=a.exe\r\nload=b.exe dm.exe\r\nrun=x\r\n", "load",
         "dm.exe", false, false,
         "; the suite's\r\nsomething\r\nload=a.exe\r\nload=b.exe\r\nrun=x\r\n"},
        {"; the suite's\r\nload=a.exe\r\nsomething\r\nload=dm.exe b.exe\r\n", "load", "dm.exe",
         false, true, "; the suite's\r\nload=a.exe\r\nsomething\r\n"},
        {"load=dm.exe\r\n; between\r\nload=b.exe dm.exe\r\n", "load", "dm.exe", false, false,
         "; between\r\nload=b.exe dm.exe\r\n"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        IniSectionOfTheSystem section(fileName, c.lines);
        Undo({MakeEdit(kind, section.name(), c.key, c.value, c.anyValue, c.removeLine)});
        EXPECT_EQ(c.expected, section.RawText()) << fileName << " case " << i;
    }
}

TEST_F(SystemEditTest, OnlyTheLineThatHoldsTheWordChangesInSystemIni)
{
    CheckWordRemoval("system.ini", SystemEdit_SystemIni);
}

TEST_F(SystemEditTest, OnlyTheLineThatHoldsTheWordChangesInWinIni)
{
    CheckWordRemoval("win.ini", SystemEdit_WinIni);
}

// The sections of "win.ini" that the platform keeps in the registry are reached by the
// key write too; the profile functions read what they hold.
TEST_F(SystemEditTest, AWordComesOutOfAWinIniSectionKeptInTheRegistry)
{
    const std::string key = UniqueTestName("DmLoad");
    ASSERT_TRUE(WriteProfileStringA("windows", key.c_str(), "a.exe dm.exe b.exe"));
    ASSERT_TRUE(WriteProfileStringA("windows", (key + "x").c_str(), "dm.exe"));
    Undo({MakeEdit(SystemEdit_WinIni, "windows", key, "dm.exe")});
    char value[64];
    GetProfileStringA("windows", key.c_str(), "<none>", value, sizeof value);
    EXPECT_STREQ("a.exe  b.exe", value);
    GetProfileStringA("windows", (key + "x").c_str(), "<none>", value, sizeof value);
    EXPECT_STREQ("dm.exe", value);
    Undo({MakeEdit(SystemEdit_WinIni, "windows", key, "a.exe", false, true),
          MakeEdit(SystemEdit_WinIni, "windows", key + "x", "dm.exe")});
    GetProfileStringA("windows", key.c_str(), "<none>", value, sizeof value);
    EXPECT_STREQ("<none>", value);
    GetProfileStringA("windows", (key + "x").c_str(), "<none>", value, sizeof value);
    EXPECT_STREQ("<none>", value);
}

// The lines of [boot] name the system's own programs: a whole-line or any-value removal
// there takes the recorded word alone, and the line stays even when nothing is left.  A
// plain word removal takes a line it empties, as elsewhere (the setup's own
// "SCRNSAVE.EXE=" line).
TEST_F(SystemEditTest, BootLinesOfSystemIniLoseOnlyTheWord)
{
    char probe[8];
    ASSERT_EQ(0u, GetPrivateProfileSectionA("boot", probe, sizeof probe, "system.ini"))
        << "the prefix has a [boot] section of its own";
    IniSectionOfTheSystem boot(
        "system.ini",
        "shell=explorer.exe dm.exe\r\ndrivers=dm.drv\r\nfonts=a.fon\r\nSCRNSAVE.EXE=dm.scr\r\n",
        "boot");
    Undo({
        MakeEdit(SystemEdit_SystemIni, "boot", "shell", "dm.exe", false, true),
        MakeEdit(SystemEdit_SystemIni, "boot", "drivers", "dm.drv", true, true),
        MakeEdit(SystemEdit_SystemIni, "boot", "fonts", "dm.fon", true, false),
        MakeEdit(SystemEdit_SystemIni, "boot", "SCRNSAVE.EXE", "dm.scr"),
    });
    EXPECT_EQ("shell=explorer.exe\r\ndrivers=\r\nfonts=a.fon\r\n", boot.RawText());
}

TEST_F(SystemEditTest, AnExistingFileIsMatchedByItsShortName)
{
    const std::string longPath = suite.Path("Towerlight Display Module.dm");
    ASSERT_TRUE(WriteWholeFile(longPath, "module"));
    char shortPath[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(longPath.c_str(), shortPath, MAX_PATH), 0u);
    ASSERT_STRNE(longPath.c_str(), shortPath);
    IniSectionOfTheSystem section("system.ini", "drivers=a.drv " + std::string(shortPath) + "\r\n");
    Undo({MakeEdit(SystemEdit_SystemIni, section.name(), "drivers", longPath)});
    EXPECT_EQ("drivers=a.drv\r\n", section.RawText());
}

TEST_F(SystemEditTest, ARunOfEditsOfOneSectionEndsAsOneByOne)
{
    IniSectionOfTheSystem boot("system.ini", "drivers=a.drv dm.drv tl.drv\r\nfonts=dm.fon\r\n");
    IniSectionOfTheSystem other("system.ini", "drivers=dm.drv\r\n");
    Undo({
        MakeEdit(SystemEdit_SystemIni, boot.name(), "drivers", "dm.drv"),
        MakeEdit(SystemEdit_SystemIni, boot.name(), "drivers", "missing.drv"),
        MakeEdit(SystemEdit_SystemIni, boot.name(), "DRIVERS", "TL.DRV"),
        // The line goes with this edit; the next one finds nothing.
        MakeEdit(SystemEdit_SystemIni, boot.name(), "fonts", "dm.fon", false, true),
        MakeEdit(SystemEdit_SystemIni, boot.name(), "fonts", "dm.fon"),
        // Another section, then the first one again: runs are of consecutive edits.
        MakeEdit(SystemEdit_SystemIni, other.name(), "drivers", "dm.drv"),
        MakeEdit(SystemEdit_SystemIni, boot.name(), "drivers", "a.drv"),
    });
    // Every line went, one key write each; the headers stay.
    EXPECT_EQ("", boot.RawText());
    EXPECT_EQ("", other.RawText());
}

// ---------------------------------------------------------------------------------
// Other INI files

TEST_F(SystemEditTest, KeysOfOtherIniFilesAreDeleted)
{
    const std::string first = suite.Path("first.ini");
    const std::string second = suite.Path("second.ini");
    for (const std::string& file : {first, second}) {
        ASSERT_TRUE(WriteWholeFile(file, "[Options]\r\nSpeed=3\r\nColour=red\r\n"));
    }
    Undo({
        MakeEdit(SystemEdit_IniFile, "Options", "speed", "", false, false, first),
        // An empty key would be taken for the whole section.
        MakeEdit(SystemEdit_IniFile, "Options", "", "", false, false, second),
    });
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, first.c_str());
    EXPECT_EQ("[Options]\r\nColour=red\r\n", ReadWholeFile(first));
    EXPECT_EQ("[Options]\r\nSpeed=3\r\nColour=red\r\n", ReadWholeFile(second));
}

// ---------------------------------------------------------------------------------
// The registry

class RegistryEditTest : public SystemEditTest {
protected:
    void SetUp() override
    {
        SystemEditTest::SetUp();
        base_ = suite.RegistrySubKey("Edits");
    }
    void TearDown() override
    {
        for (const std::string& key : created_)
            DeleteRegKeyTree(HKEY_CURRENT_USER, key.c_str());
        SystemEditTest::TearDown();
    }

    // A key below the test's own, with a value of the given name ("" for none).
    void Create(const std::string& relative, const char* valueName = nullptr)
    {
        const std::string key = base_ + "\\" + relative;
        HKEY handle = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &handle, nullptr));
        if (valueName)
            RegSetValueExA(handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2);
        RegCloseKey(handle);
    }
    bool Exists(const std::string& relative)
    {
        return DoesRegKeyExistEx(HKEY_CURRENT_USER, (base_ + "\\" + relative).c_str()) != 0;
    }
    bool HasValue(const std::string& relative, const char* name)
    {
        char buffer[16];
        return GetRegistryStringValue(HKEY_CURRENT_USER, (base_ + "\\" + relative).c_str(), name,
                                      buffer, sizeof buffer) != 0;
    }
    SystemEdit Edit(const std::string& relative, const char* valueName)
    {
        return MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + base_ + "\\" + relative,
                        valueName, "");
    }

    std::string base_;
    std::vector<std::string> created_;
};

TEST_F(RegistryEditTest, AKeyGoesWithItsTreeAndAnEmptiedParentOneLevelUp)
{
    Create("Top\\Suite\\Module\\Settings", "Speed");
    Create("Top\\Suite\\Other");
    Undo({Edit("Top\\Suite\\Module", "")});
    EXPECT_FALSE(Exists("Top\\Suite\\Module"));
    EXPECT_TRUE(Exists("Top\\Suite\\Other"));
    Undo({Edit("Top\\Suite\\Other", "")});
    // The parent, left empty, goes; the level above it is not tried.
    EXPECT_FALSE(Exists("Top\\Suite"));
    EXPECT_TRUE(Exists("Top"));
}

TEST_F(RegistryEditTest, AValueGoesAndItsKeyOnlyWhenLeftEmpty)
{
    Create("Suite\\Module", "Speed");
    Create("Suite\\Module", "Colour");
    Create("Suite\\Module", "");
    Create("Suite", "Keep");
    Undo({Edit("Suite\\Module", "Speed")});
    EXPECT_FALSE(HasValue("Suite\\Module", "Speed"));
    EXPECT_TRUE(HasValue("Suite\\Module", "Colour"));
    // "@" names the default value.
    Undo({Edit("Suite\\Module", "@"), Edit("Suite\\Module", "Colour")});
    EXPECT_FALSE(Exists("Suite\\Module"));
    EXPECT_TRUE(HasValue("Suite", "Keep"));
}

TEST_F(RegistryEditTest, PathsWithoutAKeyOrAKnownRootChangeNothing)
{
    Create("Suite", "Speed");
    const std::string full = "HKEY_CURRENT_USER\\" + base_ + "\\Suite";
    // As long as an entry's field may be (1001 characters), with the key's own name in
    // the last two, beyond what the key splitter keeps.
    const size_t kept = SYSTEM_EDIT_TEXT_SIZE - 3;
    const std::string cutToTheKey = full + std::string(kept - full.size(), '\\') + "Md";
    Undo({
        MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER", "", ""),
        MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\", "", ""),
        MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USR\\" + base_ + "\\Suite", "", ""),
        MakeEdit(SystemEdit_RegKey, "HKCU\\" + base_ + "\\Suite", "", ""),
        // Cut to its buffer this path would name the key that holds the one meant.
        MakeEdit(SystemEdit_RegKey, cutToTheKey, "", ""),
    });
    EXPECT_TRUE(HasValue("Suite", "Speed"));
}

TEST_F(RegistryEditTest, KeysOfThePlatformStayEvenWhenLeftEmpty)
{
    // Created by the test where the prefix has none, so that emptying them is possible.
    const struct {
        const char* key;    // below HKEY_CURRENT_USER
        const char* value;  // the edit's value name, or "" for the key below
        const char* below;  // a key of the suite below it, removed as a tree
    } cases[] = {
        {"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "DmTest", nullptr},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", "", "dmtest.exe"},
        {"Software\\Classes\\TypeLib", "DmTest", nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string key = cases[i].key;
        const bool existed = DoesRegKeyExistEx(HKEY_CURRENT_USER, key.c_str()) != 0;
        ASSERT_TRUE(!existed || IsRegKeyEmpty(HKEY_CURRENT_USER, key.c_str()))
            << "the prefix already uses " << key << ", so the edit could not empty it";
        if (!existed)
            created_.push_back(key);
        const char* valueName = cases[i].value;
        const std::string target = cases[i].below ? key + "\\" + cases[i].below : key;
        SetRegistryStringValue(HKEY_CURRENT_USER, target.c_str(), valueName[0] ? valueName : "Path",
                               "x");
        Undo({MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + target, valueName, "")});
        if (cases[i].below) {
            EXPECT_FALSE(DoesRegKeyExistEx(HKEY_CURRENT_USER, target.c_str())) << "case " << i;
        }
        EXPECT_TRUE(DoesRegKeyExistEx(HKEY_CURRENT_USER, key.c_str())) << "case " << i;
        EXPECT_TRUE(IsRegKeyEmpty(HKEY_CURRENT_USER, key.c_str())) << "case " << i;
    }
    // Outside "Software" nothing goes as a tree or as an emptied key; values do.
    const std::string top = UniqueTestName("DmTestTop");
    created_.push_back(top);
    const std::string suiteKey = top + "\\Suite";
    SetRegistryStringValue(HKEY_CURRENT_USER, top.c_str(), "Speed", "x");
    SetRegistryStringValue(HKEY_CURRENT_USER, suiteKey.c_str(), "Speed", "x");
    Undo({MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + suiteKey, "Speed", ""),
          MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + top, "Speed", ""),
          MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + suiteKey, "", "")});
    EXPECT_TRUE(DoesRegKeyExistEx(HKEY_CURRENT_USER, suiteKey.c_str()));
    EXPECT_TRUE(IsRegKeyEmpty(HKEY_CURRENT_USER, suiteKey.c_str()));
    EXPECT_FALSE(IsRegKeyEmpty(HKEY_CURRENT_USER, top.c_str()));
}

TEST_F(RegistryEditTest, BothSpellingsOfAKeyTakeItsEmptiedParent)
{
    for (const char* spelling :
         {"Top\\Suite\\Module", "Top\\Suite\\Module\\", "Top\\\\Suite\\Module\\\\"}) {
        Create("Top\\Suite\\Module\\Settings", "Speed");
        Undo({Edit(spelling, "")});
        EXPECT_FALSE(Exists("Top\\Suite")) << spelling;
        EXPECT_TRUE(Exists("Top")) << spelling;
    }
}

// The registry takes ".." as a key's name like any other; so does the removal, and the
// key it names lies below the vendor whatever its name.
TEST_F(RegistryEditTest, DotDotIsAKeysName)
{
    Create("Suite\\..\\Microsoft", "Speed");
    Create("Suite", "Keep");
    Create("Microsoft", "Keep");
    ASSERT_TRUE(Exists("Suite\\..")) << "the platform took \"..\" for a step up";
    Undo({Edit("Suite\\..\\Microsoft", ""), Edit("Suite\\..", "")});
    EXPECT_FALSE(Exists("Suite\\.."));
    EXPECT_TRUE(HasValue("Suite", "Keep"));
    EXPECT_TRUE(HasValue("Microsoft", "Keep"));
}

// A vendor's own key may hold other products: it goes only when it is empty, as an
// edit's key or as the parent an edit emptied.
TEST_F(RegistryEditTest, AVendorsOwnKeyGoesOnlyWhenEmpty)
{
    const std::string vendor = "Software\\" + UniqueTestName("DmVendor");
    created_.push_back(vendor);
    SetRegistryStringValue(HKEY_CURRENT_USER, (vendor + "\\Other").c_str(), "Keep", "x");
    SetRegistryStringValue(HKEY_CURRENT_USER, (vendor + "\\Suite").c_str(), "Speed", "x");
    Undo({MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + vendor, "", "")});
    EXPECT_TRUE(DoesRegKeyExistEx(HKEY_CURRENT_USER, (vendor + "\\Suite").c_str()));
    Undo({MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + vendor + "\\Other", "", "")});
    EXPECT_TRUE(DoesRegKeyExistEx(HKEY_CURRENT_USER, vendor.c_str()));
    Undo({MakeEdit(SystemEdit_RegKey, "HKEY_CURRENT_USER\\" + vendor + "\\Suite", "", "")});
    EXPECT_FALSE(DoesRegKeyExistEx(HKEY_CURRENT_USER, vendor.c_str()));
}

// What a key holds, to compare before and after.
std::string KeyContents(HKEY root, const std::string& subKey, int depth = 0)
{
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    std::string text;
    char name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS)
            break;
        text += std::string(depth, ' ') + name + "=" +
            std::string(reinterpret_cast<char*>(data), dataSize) + "\n";
    }
    for (DWORD i = 0; depth < 4; ++i) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        text += std::string(depth, ' ') + "[" + name + "]\n" +
            KeyContents(root, subKey + "\\" + name, depth + 1);
    }
    RegCloseKey(key);
    return text;
}

// Keys of the platform, named by an edit as a tree or for a value of theirs: each stays
// with everything in it.  A value of the test's own is put in each first, so that the
// edit has something to find.
TEST_F(RegistryEditTest, ThePlatformsKeysStayWholeAndKeepTheirSettings)
{
    const struct {
        HKEY root;
        const char* rootName;
        const char* key;
        bool asTree;  // the edit names the key itself, else the test's value in it
    } cases[] = {
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "exefile", true},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "Environment", true},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE",
         "System\\CurrentControlSet\\Control\\Session Manager\\Environment", true},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE",
         "System\\CurrentControlSet\\Control\\Session Manager\\Environment", false},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE",
         "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", true},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE",
         "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", false},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", false},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Cryptography", true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        ASSERT_TRUE(DoesRegKeyExistEx(c.root, c.key)) << "case " << i << ": " << c.key;
        const std::string value = UniqueTestName("DmTest");
        SetRegistryStringValue(c.root, c.key, value.c_str(), "x");
        const std::string before = KeyContents(c.root, c.key);
        Undo({MakeEdit(SystemEdit_RegKey, std::string(c.rootName) + "\\" + c.key,
                       c.asTree ? "" : value, "")});
        EXPECT_EQ(before, KeyContents(c.root, c.key)) << "case " << i << ": " << c.key;
        DeleteRegValue(c.root, c.key, value.c_str());
    }
}

// A class of the classes root goes with its tree when every file its values name is the
// installation's (inside the program folder, or listed by a package), and at least one
// is; an extension goes when its class does.
class ClassOwnershipTest : public RegistryEditTest {
protected:
    void SetUp() override
    {
        RegistryEditTest::SetUp();
        UninstPkg_SetBasePath(suite.programFolder().c_str());
        elsewhere_ = suite.programFolder() + "-elsewhere";
        CreateDirectoryA(elsewhere_.c_str(), nullptr);
    }
    void TearDown() override
    {
        for (const std::string& file : madeElsewhere_)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(elsewhere_.c_str());
        UninstPkg_SetBasePath(nullptr);
        RegistryEditTest::TearDown();
    }

    // A class key of the user's classes root, with its default values: pairs of a key
    // below it ("" for itself) and the text.
    std::string MakeClass(const char* stem,
                          const std::vector<std::pair<std::string, std::string>>& values)
    {
        const std::string key = "Software\\Classes\\" + UniqueTestName(stem);
        created_.push_back(key);
        for (const auto& v : values) {
            const std::string at = v.first.empty() ? key : key + "\\" + v.first;
            SetRegistryStringValue(HKEY_CURRENT_USER, at.c_str(), "", v.second.c_str());
        }
        return key;
    }
    // A file listed by the installation outside the program folder.
    std::string MakeListedFileElsewhere(const std::string& name)
    {
        const std::string path = elsewhere_ + "\\" + name;
        EXPECT_TRUE(WriteWholeFile(path, "listed"));
        madeElsewhere_.push_back(path);
        Installed("Overall").AddFile(path);
        return path;
    }
    // Undoes the edits through the package walk of a complete uninstall.
    void UndoAll(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys)
            Installed("Overall").AddSystemEdit("N,N,N,RegKey,,HKEY_CURRENT_USER\\" + key + ",,");
        LoadTree();
        ASSERT_TRUE(boxes().empty()) << boxes()[0];
        UninstPkg_SetRemoveFlags(&root, 1);
        UninstPkg_RemoveSystemEdits(&root);
    }
    bool KeyExists(const std::string& key)
    {
        return DoesRegKeyExistEx(HKEY_CURRENT_USER, key.c_str()) != 0;
    }

    std::string elsewhere_;
    std::vector<std::string> madeElsewhere_;
};

TEST_F(ClassOwnershipTest, AClassGoesOnlyWhenAllTheFilesItNamesAreTheInstallations)
{
    const std::string saver = MakeSuiteFile("Dusk Saver.exe");
    const std::string server = MakeSuiteFile("dmsrv.dll");
    const std::string listed = MakeListedFileElsewhere("dmhelp.dll");
    char shortServer[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(server.c_str(), shortServer, MAX_PATH), 0u);
    const std::string shell32 = "%SystemRoot%\\system32\\shell32.dll";
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        bool goes;
    } const cases[] = {
        // 0: a quoted command with arguments, an icon by index.
        {{{"shell\\open\\command", "\"" + saver + "\" /s \"%1\""}, {"DefaultIcon", saver + ",0"}},
         true},
        // 1: an unquoted path with a blank, servers in and outside the program folder.
        {{{"shell\\config\\command", saver + " /c"},
          {"InprocServer32", shortServer},
          {"LocalServer32", listed}},
         true},
        // 2: one value names a file of the platform.
        {{{"shell\\open\\command", "\"" + saver + "\""}, {"DefaultIcon", shell32 + ",3"}}, false},
        // 3: names no file at all.
        {{{"", "Duskmere Saver"}, {"CLSID", "{0F1E2D3C-0000-0000-0000-000000000001}"}}, false},
        // 4: the file it names is the one the user opens, like the platform's own types.
        {{{"shell\\open\\command", "\"%1\" %*"}}, false},
        // 5: a file of the same name elsewhere is not the installation's.
        {{{"InprocServer32", elsewhere_ + "\\dmsrv.dll"}}, false},
    };
    std::vector<std::string> keys;
    for (const Case& c : cases)
        keys.push_back(MakeClass("DmTest.Class", c.values));
    UndoAll(keys);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(!cases[i].goes, KeyExists(keys[i])) << "case " << i << ": " << keys[i];
}

TEST_F(ClassOwnershipTest, AnExtensionGoesWithItsClassWhicheverIsUndoneFirst)
{
    const std::string saver = MakeSuiteFile("dmsaver.exe");
    const std::string ours = MakeClass("DmTest.Saver", {{"shell\\open\\command", saver + " %1"}});
    const std::string ourClass = ours.substr(ours.rfind('\\') + 1);
    const std::string first = MakeClass(".dmt", {{"", ourClass}, {"ShellNew", ""}});
    const std::string after = MakeClass(".dmu", {{"", ourClass}});
    const std::string theirs = MakeClass(".dmv", {{"", "exefile"}});
    UndoAll({first, ours, after, theirs});
    EXPECT_FALSE(KeyExists(ours));
    EXPECT_FALSE(KeyExists(first));
    EXPECT_FALSE(KeyExists(after)) << "judged before its class went";
    EXPECT_TRUE(KeyExists(theirs));
    EXPECT_TRUE(DoesRegKeyExistEx(HKEY_CLASSES_ROOT, "exefile\\shell\\open\\command"));
}

// ---------------------------------------------------------------------------------
// Through the package walk

TEST_F(SystemEditTest, OnlyTheMarkedPackagesEditsAreUndone)
{
    const std::string section = UniqueTestName("DmTest");
    ASSERT_TRUE(suite.SetIniLine("system.ini", section, "drivers", "a.drv dm.drv tl.drv"));
    ASSERT_TRUE(suite.SetRegistryString(HKEY_CURRENT_USER, "Towerlight", "Speed", "3"));
    ASSERT_TRUE(suite.SetRegistryString(HKEY_CURRENT_USER, "Harbour", "Speed", "3"));
    Installed("Overall").Set("Packages", "Towerlight,Harbour");
    Installed("Towerlight")
        .AddSystemEdit("N,N,N,SystemIni,," + section + ",drivers,tl.drv")
        .AddSystemEdit("N,N,N,RegKey,," + suite.RegistryPath(HKEY_CURRENT_USER, "Towerlight") +
                       ",Speed,");
    Installed("Harbour")
        .AddSystemEdit("N,N,N,SystemIni,," + section + ",drivers,dm.drv")
        .AddSystemEdit("N,N,N,RegKey,," + suite.RegistryPath(HKEY_CURRENT_USER, "Harbour") + ",,");
    // The other file gives the first package the same edit once more, in another case.
    Previous("Overall").Set("Packages", "Towerlight");
    Previous("Towerlight").AddSystemEdit("N,N,N,SYSTEMINI,," + section + ",DRIVERS,TL.DRV");
    LoadTree();
    ASSERT_TRUE(boxes().empty()) << boxes()[0];
    const UninstPkg* towerlight = Child(&root, "Towerlight");
    ASSERT_NE(nullptr, towerlight);
    EXPECT_EQ(2u, towerlight->editCount);
    UninstPkg_SetRemoveFlags(&root, 1);
    root.remove = 0;
    const_cast<UninstPkg*>(Child(&root, "Harbour"))->remove = 0;
    UninstPkg_RemoveSystemEdits(&root);

    char drivers[64];
    GetPrivateProfileStringA(section.c_str(), "drivers", "", drivers, sizeof drivers, "system.ini");
    EXPECT_STREQ("a.drv dm.drv", drivers);
    // The key emptied of its value goes; the staying package's key stays.
    EXPECT_FALSE(DoesRegKeyExistEx(HKEY_CURRENT_USER, suite.RegistrySubKey("Towerlight").c_str()));
    EXPECT_TRUE(DoesRegKeyExistEx(HKEY_CURRENT_USER, suite.RegistrySubKey("Harbour").c_str()));
}

}  // namespace
