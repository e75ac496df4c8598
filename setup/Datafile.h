// The uninstaller's data files as setup writes them: one section per installed package,
// its "File%u", "Folder%u" and "SystemEdit%u" entries in the uninstaller's own format,
// and the merge that adds one run's packages to an installation's file.
#pragma once

#include <string>
#include <vector>

#include "Inidoc.h"

// The folders the path tokens stand for, each without a trailing backslash.
struct SetupFolders {
    std::string base;
    std::string windows;
    std::string system;
};

// A package description's path: "Base", "Windows" or "System" as its first component,
// then the rest.  False for a path without a leading token, or one that would not fit
// in 259 characters.
bool ExpandSetupPath(const std::string& path, const SetupFolders& folders, std::string* out);

// The text that the uninstaller expands back into absolute: the path below the program
// folder, the Windows or the system folder with that folder's token, other paths as
// they are.  False when no text expands to the same path (a token word as a component
// further on would re-root it) or it would not fit; such an item must not be installed,
// since the uninstaller would remove another.
bool DataFile_EncodePath(const std::string& absolute, const SetupFolders& folders,
                         std::string* out);

enum DataEntryKind { DATA_FILE, DATA_FOLDER, DATA_SYSTEM_EDIT };

// Starts a package's section (once) and names it in its parent's "Packages" list
// ("Overall" for a top package).
void DataFile_AddPackage(IniDoc& doc, const std::string& parent, const std::string& section,
                         const std::string& name, const std::string& description);
// Appends an entry to a package's section and raises its count; an entry that the
// section already holds (compared without regard to case) is not added twice.
void DataFile_AddEntry(IniDoc& doc, const std::string& section, DataEntryKind kind,
                       const std::string& value);
// Adds every package of source to target: sections of the same name take the source's
// entries after their own, lists of sub-packages are joined, names and descriptions and
// the installation-wide keys of "Overall" stay as target has them unless empty.
void DataFile_Merge(IniDoc& target, const IniDoc& source);

// The sections reachable from "Overall" (itself not included), in tree order.
std::vector<std::string> DataFile_PackageSections(const IniDoc& doc);
// Every file entry's path of the reachable packages, expanded as the uninstaller would.
std::vector<std::string> DataFile_FilePaths(const IniDoc& doc, const SetupFolders& folders);
