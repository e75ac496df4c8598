/*
 * Builds the text of INI-style data files section by section and sets up, on the real system, the
 * files, registry values, INI lines and shortcuts a test needs. Sections collect lines in memory,
 * and nothing reaches the disk until WriteDataFiles joins them per file, so it has to run after
 * the last entry is added. The other setup methods act at once and note what lies outside the
 * program folder in member lists. The destructor walks those lists to undo the changes, then
 * removes the program folder as a whole.
 */
#include "uninstall_fixture_win32.h"

#include <objbase.h>
#include <shlwapi.h>

#include "dmlib_win32.h"
#include "test_scratch_win32.h"

namespace {

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kFixtureKey[] = "Software\\Duskmere Fixture";

const char* Flag(bool yes)
{
    return yes ? "Y" : "N";
}

// The scratch drive of the sandbox when it is there, so that a removal gone wrong costs
// nothing; else the temporary folder.
std::string ScratchRoot()
{
    if (GetFileAttributesA("S:\\") != INVALID_FILE_ATTRIBUTES)
        return "S:";
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, temp);
    // Trailing backslashes go because the constructor puts its own between the root and the unique
    // name.
    std::string root(temp, length);
    while (!root.empty() && root.back() == '\\')
        root.pop_back();
    return root;
}

// Makes the missing parents first by calling itself on the path up to the last backslash. A path
// that already exists counts as success. The results for the parents are not looked at, since the
// last CreateDirectoryA fails anyway when its parent is missing.
bool MakeFolders(const std::string& path)
{
    if (path.empty() || GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    size_t cut = path.find_last_of('\\');
    // A cut at index 2 is the backslash after the drive letter: for "S:\a\b" the cut is 4 and
    // "S:\a" is made first, whose own cut of 2 ends the recursion before "S:".
    if (cut != std::string::npos && cut > 2)
        MakeFolders(path.substr(0, cut));
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

std::string FolderOf(const std::string& path)
{
    size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Resolves a bare name to the Windows folder, where the profile functions look for it too, so that
// the bytes saved belong to the file they change.
std::string WindowsFolderPath(const std::string& iniFile)
{
    if (iniFile.find('\\') != std::string::npos)
        return iniFile;
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\" + iniFile;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Sections

UninstallDataSection& UninstallDataSection::Set(const std::string& key, const std::string& value)
{
    lines_.emplace_back(key, value);
    return *this;
}

UninstallDataSection& UninstallDataSection::Line(const std::string& text)
{
    lines_.emplace_back(std::string(), text);
    return *this;
}

UninstallDataSection& UninstallDataSection::AddRawEntry(const std::string& kind,
                                                        const std::string& line)
{
    // A kind not seen before starts at 0 in the map, so its first entry gets number 1. Keys given
    // through Set do not move this counter.
    int number = ++entryCounts_[kind];
    return Set(kind + std::to_string(number), line);
}

UninstallDataSection& UninstallDataSection::AddFile(const std::string& path, bool deleteAtRestart,
                                                    bool deleteShortcuts)
{
    // The flags come first and the path last: AddFile("S:\a.txt", true) as the first file gives
    // "File1=Y,N,S:\a.txt".
    return AddRawEntry(
        "File", std::string(Flag(deleteAtRestart)) + "," + Flag(deleteShortcuts) + "," + path);
}

UninstallDataSection& UninstallDataSection::AddFolder(const std::string& path, bool shared,
                                                      bool removeAlways)
{
    return AddRawEntry("Folder", std::string(Flag(shared)) + "," + Flag(removeAlways) + "," + path);
}

UninstallDataSection& UninstallDataSection::AddSystemEdit(const std::string& fields)
{
    return AddRawEntry("SystemEdit", fields);
}

// The counts stand right below the section name, before the lines: two AddFile calls give
// "FileCount=2", then File1 and File2. A kind without entries gets no count.
std::string UninstallDataSection::Text() const
{
    std::string text = "[" + name_ + "]\r\n";
    const std::pair<const char*, const char*> counts[] = {
        {"File", "FileCount"}, {"Folder", "FolderCount"}, {"SystemEdit", "SystemEditCount"}};
    for (const auto& count : counts) {
        auto entries = entryCounts_.find(count.first);
        if (entries == entryCounts_.end())
            continue;
        bool setByTest = false;
        // Only a count given through Set is noticed here; one written with Line has an empty key
        // and does not suppress the computed count.
        for (const auto& line : lines_)
            setByTest = setByTest || line.first == count.second;
        if (!setByTest)
            text += std::string(count.second) + "=" + std::to_string(entries->second) + "\r\n";
    }
    for (const auto& line : lines_)
        text += (line.first.empty() ? line.second : line.first + "=" + line.second) + "\r\n";
    return text;
}

// ---------------------------------------------------------------------------------
// The fixture

UninstallFixture::UninstallFixture() : UninstallFixture(ScratchRoot()) { }

UninstallFixture::UninstallFixture(const std::string& parentFolder)
{
    // One unique name serves both the folder and the registry key, which keeps tests running side
    // by side apart.
    const std::string unique = UniqueTestName("suite");
    folder_ = parentFolder + "\\" + unique;
    MakeFolders(folder_);
    registryOwnKey_ = std::string(kFixtureKey) + "\\" + unique;
}

UninstallFixture::~UninstallFixture()
{
    for (const std::string& path : outsideFiles_) {
        // DeleteFileA refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    for (const std::string& name : sharedCounts_)
        SHDeleteValueA(HKEY_LOCAL_MACHINE, kSharedDllsKey, name.c_str());
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        SHDeleteKeyA(root, registryOwnKey_.c_str());
        // The shared parent key goes only when it is empty, so the keys of another test still
        // running survive.
        SHDeleteEmptyKeyA(root, kFixtureKey);
    }
    for (const auto& saved : savedIniFiles_) {
        // Flushes changes the profile functions may still hold, before the old bytes are put back.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, saved.first.c_str());
        if (saved.second == "<missing>")
            DeleteFileA(saved.first.c_str());
        else
            WriteWholeFile(saved.first, saved.second);
        // The profile functions keep files they have read; this makes them read anew.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, saved.first.c_str());
    }
    ScratchFolder::RemoveAll(folder_);
    if (comStarted_)
        CoUninitialize();
}

std::string UninstallFixture::DataFilePath(DataFile file) const
{
    return Path(file == Installed ? "uninstall.inf" : "previous.inf");
}

// The reference points into a vector: making another section can move the elements, so a reference
// kept from an earlier call must not be used after that.
UninstallDataSection& UninstallFixture::Section(DataFile file, const std::string& name)
{
    for (auto& section : sections_) {
        if (section.first == file && section.second.name() == name)
            return section.second;
    }
    sections_.emplace_back(file, UninstallDataSection(name));
    return sections_.back().second;
}

bool UninstallFixture::WriteDataFiles()
{
    bool ok = true;
    for (DataFile file : {Installed, Previous}) {
        std::string text;
        for (const auto& section : sections_) {
            if (section.first == file)
                text += section.second.Text();
        }
        // Text() yields at least the section name, so an empty text means that the file has no
        // sections.
        if (text.empty())
            continue;
        const std::string path = DataFilePath(file);
        // The write stands before "&& ok" so that the second file is still written when the first
        // one failed.
        ok = WriteWholeFile(path, text) && ok;
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    }
    return ok;
}

bool UninstallFixture::MakeFile(const std::string& path, const std::string& bytes)
{
    MakeFolders(FolderOf(path));
    return WriteWholeFile(path, bytes);
}

bool UninstallFixture::MakeReadOnlyFile(const std::string& path, const std::string& bytes)
{
    // The attribute is set last, since a read-only file could not be written.
    return MakeFile(path, bytes) && SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

bool UninstallFixture::MakeFolder(const std::string& path)
{
    return MakeFolders(path);
}

bool UninstallFixture::MakeShortcut(const std::string& linkPath, const std::string& target)
{
    // CoInitialize also succeeds when COM is already running on the thread, and each success needs
    // its CoUninitialize; the fixture must therefore be destroyed on the thread that made the
    // shortcut.
    if (!comStarted_)
        comStarted_ = SUCCEEDED(CoInitialize(nullptr));
    MakeFolders(FolderOf(linkPath));
    // The backslash is part of the comparison, so that a sibling folder whose name merely begins
    // like the program folder's counts as outside.
    if (linkPath.compare(0, folder_.size() + 1, folder_ + "\\") != 0)
        Forget(linkPath);
    return CreateShortcut(linkPath.c_str(), target.c_str()) != 0;
}

void UninstallFixture::Forget(const std::string& pathOutsideTheProgramFolder)
{
    outsideFiles_.push_back(pathOutsideTheProgramFolder);
}

std::string UninstallFixture::RegistrySubKey(const std::string& subKeyBelowOwn) const
{
    return subKeyBelowOwn.empty() ? registryOwnKey_ : registryOwnKey_ + "\\" + subKeyBelowOwn;
}

std::string UninstallFixture::RegistryPath(HKEY root, const std::string& subKeyBelowOwn) const
{
    // Any root but HKEY_LOCAL_MACHINE is written as HKEY_CURRENT_USER, so only these two may be
    // passed.
    const char* rootName = root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    return std::string(rootName) + "\\" + RegistrySubKey(subKeyBelowOwn);
}

bool UninstallFixture::SetRegistryString(HKEY root, const std::string& subKeyBelowOwn,
                                         const std::string& valueName, const std::string& value)
{
    HKEY key;
    if (RegCreateKeyExA(root, RegistrySubKey(subKeyBelowOwn).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // An empty name sets the key's default value. The size includes the terminating null, as
    // REG_SZ data requires.
    LONG result = RegSetValueExA(key, valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool UninstallFixture::SetSharedCount(const std::string& path, DWORD count)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The file's path itself is the name of the value, and the destructor deletes it by that name.
    LONG result = RegSetValueExA(key, path.c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegCloseKey(key);
    sharedCounts_.push_back(path);
    return result == ERROR_SUCCESS;
}

bool UninstallFixture::SetIniLine(const std::string& iniFile, const std::string& section,
                                  const std::string& key, const std::string& value)
{
    const std::string path = WindowsFolderPath(iniFile);
    // Only the first change to a file saves its bytes; a later call would otherwise save the
    // test's own lines as the original.
    if (savedIniFiles_.find(path) == savedIniFiles_.end())
        savedIniFiles_[path] = ReadWholeFile(path);
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                      iniFile.c_str()) != 0;
}
