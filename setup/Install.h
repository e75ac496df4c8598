// Installing the chosen packages from the media into the destination folder, recording
// every item in the data files, and taking everything back on a cancel or a failure.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "Pkgdesc.h"

// Exit codes of setup, as installers on the platform use them.
enum SetupResult {
    SETUP_DONE = 0,
    SETUP_DONE_RESTART = 3010,
    SETUP_CANCELLED = 1602,
    SETUP_FAILED = 1603,
};

// The run's reports to whoever shows the progress.  step pumps the window's messages;
// cancelled is asked between steps and between the blocks of a copy.
struct InstallObserver {
    void (*step)(void* context, const char* item, uint64_t done, uint64_t total);
    bool (*cancelled)(void* context);
    void* context;
};

struct InstallRequest {
    PackageDescription* description;
    std::vector<PackageRef> packages;  // PackageDescription_Flatten of description->root
    std::vector<bool> chosen;          // per entry of packages: install it now
    std::string media;                 // the folder of setup.exe
    std::string destination;           // absolute, without a trailing backslash
    bool add = false;                  // /A: add to the installation's data file
    bool useAsScreenSaver = false;
    InstallObserver observer = {};
};

// The packages the installation in folder already holds (sections of its data files),
// marked in installed (one per entry of packages).
void Setup_FindInstalled(const std::string& folder, const std::vector<PackageRef>& packages,
                         std::vector<bool>* installed);

// Fills in each file's size from the media; false (with the missing file in error) when
// the media lack a file.
bool Setup_MeasurePayload(PackageDescription* description, const std::string& media,
                          std::string* error);

// SETUP_DONE, SETUP_DONE_RESTART, SETUP_CANCELLED (everything taken back) or
// SETUP_FAILED (everything taken back; error names what failed).
int Setup_Install(const InstallRequest& request, std::string* error);

// Reads a whole INI file (the package description, a data file); false when it cannot.
bool Setup_ReadIniFile(const std::string& path, IniDoc* doc);

// The folder's full form without a trailing backslash; false when it is no valid
// absolute path or does not fit.
bool Setup_FullFolder(const std::string& folder, std::string* full);
// 0 when the folder may take the suite; else the id of the string that says why not.
int Setup_CheckDestination(const std::string& folder);
// The Program Files folder and the description's folder name.
std::string Setup_DefaultDestination(const PackageDescription& description);
