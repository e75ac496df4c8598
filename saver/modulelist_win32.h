// The modules the saver can play: the new display modules (*.dm) in the saver's own
// folder, and the old modules (*.dm and *.dll) of a folder the user names, which play
// through the bridge.
#pragma once

#include <windows.h>

struct ModuleChoice {
    char path[MAX_PATH];
    size_t nameAt;  // where the file name starts in path
    int old;
};

inline const char* ModuleChoice_Name(const ModuleChoice& choice)
{
    return choice.path + choice.nameAt;
}

constexpr int ModuleList_MaxChoices = 64;

struct ModuleList {
    ModuleChoice choices[ModuleList_MaxChoices];
    int count;
};

// The folder of the running saver, with its trailing backslash; 0 (and an empty folder)
// when its path does not fit.
int ModuleList_SaverFolder(char* folder, size_t folderSize);

// The new modules beside the saver first, then the old ones of oldFolder (may be empty),
// each group sorted by name.  Files whose full path would not fit are left out.
void ModuleList_Find(const char* saverFolder, const char* oldFolder, ModuleList* list);

// The module to play: the one the settings name, else the first new module beside the
// saver.  0 when there is none.
int ModuleList_Chosen(const char* saverFolder, const char* settingsPath, int settingsOld,
                      ModuleChoice* chosen);
