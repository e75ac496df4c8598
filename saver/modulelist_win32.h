// The modules the saver can play and where it finds them: beside the saver, in the
// suite's installed folder (as setup recorded it), and in the folder the settings name.
// Display modules and old ones, which play through the bridge, are told apart by what
// they export, wherever they lie.
#pragma once

#include <windows.h>

enum ModulePlace {
    ModulePlace_Saver,      // the running saver's own folder
    ModulePlace_Suite,      // the folder the suite is installed in
    ModulePlace_Folder,     // the folder the settings name
    ModulePlace_Elsewhere,  // a module the settings name by its full path, found nowhere else
};

struct ModuleChoice {
    char path[MAX_PATH];
    size_t nameAt;  // where the file name starts in path
    int old;        // an old module, played through the bridge
    int place;      // a ModulePlace
};

inline const char* ModuleChoice_Name(const ModuleChoice& choice)
{
    return choice.path + choice.nameAt;
}

// The folders searched, in their order, each at most once (a folder reached under two
// spellings is the same folder) and each with its trailing backslash.
constexpr int ModulePlaces_Max = 3;
struct ModulePlaces {
    char folders[ModulePlaces_Max][MAX_PATH];
    int place[ModulePlaces_Max];
    bool libraries[ModulePlaces_Max];  // its *.dll files are looked at too
    int count;
};

constexpr int ModuleList_MaxChoices = 64;

struct ModuleList {
    ModuleChoice choices[ModuleList_MaxChoices];
    int count;
};

// The folder of the running saver, with its trailing backslash; 0 (and an empty folder)
// when its path does not fit.
int ModuleList_SaverFolder(char* folder, size_t folderSize);
// The suite's installed folder, with its trailing backslash: the InstallDir that setup
// writes below HKEY_LOCAL_MACHINE\Software\Duskmere, else the install location of the
// suite's Uninstall entry.  0 when neither names a folder.
int ModuleList_SuiteFolder(char* folder, size_t folderSize);

// The saver's folder, the suite's and settingsFolder (may be empty), those that exist.
void ModulePlaces_Find(const char* settingsFolder, ModulePlaces* places);
// The folders as a user reads them in a message: "A, B".
void ModulePlaces_Describe(const ModulePlaces& places, char* out, size_t outSize);

// Every module of the places, place by place, each place's sorted by name.  A file is a
// module by its exports: *.dm files everywhere, and *.dll files everywhere but in the
// Windows and system folders, whose thousands of libraries are the platform's.
void ModuleList_Find(const ModulePlaces& places, ModuleList* list);

// The module the settings name, as it stands now: the one at that full path, else the
// first of the same file name in the places.  A full path found in no place is added to
// the list as ModulePlace_Elsewhere when it is a module.  -1 when stored names nothing.
int ModuleList_FindStored(ModuleList* list, const char* stored);
// What the settings keep of a choice: its file name when it lies beside the saver or in
// the suite's folder, so that it survives a move of either; otherwise its full path.
void ModuleList_StoredName(const ModuleChoice& choice, char* out, size_t outSize);
