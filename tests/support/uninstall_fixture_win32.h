// An installed suite laid out for a test of the uninstaller: a program folder of its own
// on the scratch drive, the two data files, and the files, folders, registry keys and
// values, INI lines and shortcuts that their packages name.  Everything it made is taken
// away again when it goes, also after a failed assertion; what the code under test was
// meant to remove is simply found gone.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// One section of a data file, written out in the order its lines were given.  The
// counts ("FileCount", "FolderCount", "SystemEditCount") follow the entries added,
// unless a test sets them itself.
class UninstallDataSection {
public:
    explicit UninstallDataSection(std::string name) : name_(std::move(name)) { }

    const std::string& name() const { return name_; }

    // Any key, written as given; a key given twice is written twice.
    UninstallDataSection& Set(const std::string& key, const std::string& value);
    // A line written as it stands (a comment, a line without "=").
    UninstallDataSection& Line(const std::string& text);

    // Entries, numbered from 1 in the order they are added.  Flags are written as "Y" or
    // "N".
    UninstallDataSection& AddFile(const std::string& path, bool deleteAtRestart = false,
                                  bool deleteShortcuts = false);
    UninstallDataSection& AddFolder(const std::string& path, bool shared = false,
                                    bool removeAlways = false);
    // The eight fields of a system edit, comma-separated; flags and kind as text.
    UninstallDataSection& AddSystemEdit(const std::string& fields);
    // An entry line of a kind ("File", "Folder", "SystemEdit") written exactly as given.
    UninstallDataSection& AddRawEntry(const std::string& kind, const std::string& line);

    std::string Text() const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> lines_;  // key, value; key "" = raw
    std::map<std::string, int> entryCounts_;
};

class UninstallFixture {
public:
    enum DataFile { Installed, Previous };  // "uninstall.inf", "previous.inf"

    UninstallFixture();
    // The program folder below parentFolder (made when missing), for a test whose program
    // must not sit on the scratch drive.
    explicit UninstallFixture(const std::string& parentFolder);
    ~UninstallFixture();
    UninstallFixture(const UninstallFixture&) = delete;
    UninstallFixture& operator=(const UninstallFixture&) = delete;

    // The program folder, without a trailing backslash, and paths inside it.
    const std::string& programFolder() const { return folder_; }
    std::string Path(const std::string& relative) const { return folder_ + "\\" + relative; }
    std::string DataFilePath(DataFile file) const;

    // A section of a data file, made on first use.
    UninstallDataSection& Section(DataFile file, const std::string& name);
    // Writes the data files that have sections; a file without any is not made.
    bool WriteDataFiles();

    // Files and folders, by full path; folders on the way are made.
    bool MakeFile(const std::string& path, const std::string& bytes = "installed");
    bool MakeReadOnlyFile(const std::string& path, const std::string& bytes = "installed");
    bool MakeFolder(const std::string& path);
    // A shortcut made with the shell's link object (COM is started for it).
    bool MakeShortcut(const std::string& linkPath, const std::string& target);
    // Shortcuts outside the program folder are deleted again at the end.
    void Forget(const std::string& pathOutsideTheProgramFolder);

    // A registry key of the test's own, below "Software\Duskmere Fixture\<unique>" of
    // HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, taken away at the end; the paths as the
    // data files write them ("HKEY_CURRENT_USER\Software\...").
    std::string RegistryPath(HKEY root, const std::string& subKeyBelowOwn) const;
    std::string RegistrySubKey(const std::string& subKeyBelowOwn) const;
    bool SetRegistryString(HKEY root, const std::string& subKeyBelowOwn,
                           const std::string& valueName, const std::string& value);

    // The platform's shared-file count of a file; removed again at the end.
    bool SetSharedCount(const std::string& path, DWORD count);

    // A line of an INI file (a bare name means the Windows folder).  The file's bytes
    // before the first change are put back at the end.
    bool SetIniLine(const std::string& iniFile, const std::string& section, const std::string& key,
                    const std::string& value);

private:
    std::string folder_;
    std::string registryOwnKey_;
    std::vector<std::pair<DataFile, UninstallDataSection>> sections_;
    std::vector<std::string> sharedCounts_;
    std::vector<std::string> outsideFiles_;
    std::map<std::string, std::string> savedIniFiles_;  // full path, old bytes or "<missing>"
    bool comStarted_ = false;
};
