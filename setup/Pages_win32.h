// The pages a person works through: welcome, destination folder, components, screen
// saver, progress and finish.  Each page is a modal dialog of its own that ends with
// the button the user pressed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Install.h"

enum PageResult { PAGE_BACK = 1, PAGE_NEXT = 2, PAGE_CANCEL = 3 };

struct Wizard {
    HINSTANCE instance;
    PackageDescription* description;
    std::vector<PackageRef> packages;
    std::vector<bool> fixed;      // required, or installed already
    std::vector<bool> installed;  // by an earlier run (/A)
    std::vector<bool> chosen;
    std::string destination;
    bool add;
    bool useAsScreenSaver;
};

std::string LoadText(HINSTANCE instance, int id);
int ShowMessage(HWND owner, HINSTANCE instance, int id, UINT type, const char* detail = nullptr);

// Runs the pages from welcome to the screen-saver page; true when the user went on to
// install, false when he cancelled.
bool Pages_Run(Wizard* wizard);
// The progress page around the installation; the request's observer is set here.
int Pages_Install(Wizard* wizard, InstallRequest* request, std::string* error);
void Pages_Finish(Wizard* wizard);
