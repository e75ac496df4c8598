// The package description on the setup media ("packages.ini"): the suite's packages as
// a tree, and for each what it installs.  It is written in the data file's style, so
// that every item setup installs maps onto one entry of "uninstall.inf":
//
//   [Overall]   Name, Version, Publisher, Folder (the default folder's name under
//               Program Files), Packages (the top packages' sections, comma-separated)
//   [section]   Name, Description, Required (yes: always installed), Packages,
//               FileCount / File%u      = restart, shortcuts, shared, source, destination
//               FolderCount / Folder%u  = shared, removeAlways, path
//               SystemEditCount / SystemEdit%u = the data file's eight fields; the last
//                                        is what is installed: the word added to a
//                                        "WinIni"/"SystemIni" line, the "IniFile" key's
//                                        value, the "RegKey" value's text
//               ShortcutCount / Shortcut%u = place (StartMenu or Desktop), name, target
//
// Yes/no fields are yes when they begin with "Y" or "y".  A destination, folder or
// target begins with a token: "Base" (the chosen folder), "Windows" or "System"; a
// source is a file name on the media.  System edits may use "Base" at the start of
// their value.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "Inidoc.h"

enum SetupEditField {
    EDIT_FLAG = 0,
    EDIT_ANY_VALUE,
    EDIT_REMOVE_LINE,
    EDIT_KIND,
    EDIT_FILE,
    EDIT_SECTION,
    EDIT_KEY,
    EDIT_VALUE,
    EDIT_FIELD_COUNT
};

enum SetupEditKind { EDITKIND_WININI, EDITKIND_SYSTEMINI, EDITKIND_INIFILE, EDITKIND_REGKEY };

struct SetupFile {
    bool deleteAtRestart;
    bool deleteShortcuts;
    bool shared;
    std::string source;       // on the media
    std::string destination;  // with its token
    uint32_t size;            // of the source, filled in from the media
};

struct SetupFolder {
    bool shared;
    bool removeAlways;
    std::string path;
};

struct SetupEdit {
    SetupEditKind kind;
    std::string fields[EDIT_FIELD_COUNT];
};

enum ShortcutPlace { SHORTCUT_START_MENU, SHORTCUT_DESKTOP };

struct SetupShortcut {
    ShortcutPlace place;
    std::string name;  // the link file's name, ".lnk" included
    std::string target;
};

struct SetupPkg {
    std::string section;
    std::string name;
    std::string description;
    bool required = false;
    std::vector<SetupPkg> children;
    std::vector<SetupFile> files;
    std::vector<SetupFolder> folders;
    std::vector<SetupEdit> edits;
    std::vector<SetupShortcut> shortcuts;
};

struct PackageDescription {
    std::string product;
    std::string version;
    std::string publisher;
    std::string folderName;
    SetupPkg root;  // section "Overall"; its children are the top packages
};

// 1 on success; 0 with a short English reason in error (for the log of a silent run and
// the tests: the user sees the setup's own "damaged media" message).
int PackageDescription_Parse(const IniDoc& doc, PackageDescription* description,
                             std::string* error);

// Every package of the tree in the order the component page lists them: depth first,
// each package before its sub-packages; depth 0 for the top packages.
struct PackageRef {
    SetupPkg* package;
    int depth;
    int parent;  // index in the list, -1 for a top package
};
std::vector<PackageRef> PackageDescription_Flatten(SetupPkg& root);

// Bytes the package's own files take.
uint64_t SetupPkg_OwnSize(const SetupPkg& package);
