// setup.exe: installs the suite from the media it lies on.  Without arguments it walks
// a person through its pages; /S installs without a window and answers with the exit
// code alone; /A "folder" adds packages to the installation in folder (the uninstaller's
// "Add Components" starts it so).
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <stdlib.h>

#include "Install.h"
#include "Pages_win32.h"
#include "Selection.h"
#include "Setupargs.h"
#include "dmlib_win32.h"
#include "setup_resource.h"

namespace {

const char kPackageFile[] = "packages.ini";

// The steps depend on each other: the payload is measured only once the tree has been parsed. The
// error pointer must not be null, as it is written without a test.
bool ReadDescription(const std::string& media, PackageDescription* description, std::string* error)
{
    IniDoc doc;
    if (!Setup_ReadIniFile(media + "\\" + kPackageFile, &doc)) {
        *error = std::string("cannot read ") + kPackageFile;
        return false;
    }
    return PackageDescription_Parse(doc, description, error) &&
        Setup_MeasurePayload(description, media, error);
}

// Empty when the path cannot be had, which Run treats like unreadable media. The trailing
// backslash goes because ReadDescription adds its own.
std::string MediaFolder()
{
    char folder[DM_MAX_PATH];
    if (!GetSourcePath(nullptr, folder, sizeof folder))
        return std::string();
    RemoveTrailingBackslash(folder);
    return folder;
}

// Chooses what the command line and the installation found decide before any page.
bool PrepareChoice(const SetupArgs& args, Wizard* wizard, std::string* error)
{
    // The list points into the description's tree, so the description must stay alive and
    // unchanged as long as the wizard and the install request use it.
    wizard->packages = PackageDescription_Flatten(wizard->description->root);
    const size_t count = wizard->packages.size();
    wizard->installed.assign(count, false);
    if (wizard->add)
        Setup_FindInstalled(wizard->destination, wizard->packages, &wizard->installed);
    wizard->fixed.assign(count, false);
    for (size_t i = 0; i < count; ++i)
        wizard->fixed[i] = wizard->installed[i] || wizard->packages[i].package->required;
    if (args.hasPackages) {
        // Selection_FromList leaves the unknown name in error, and the message is then built
        // around it: "no package X".
        if (!Selection_FromList(wizard->packages, args.packages, &wizard->chosen, error)) {
            *error = "no package " + *error;
            return false;
        }
    } else if (wizard->add) {
        // Adding starts with nothing new chosen; a first installation starts with everything.
        wizard->chosen.assign(count, false);
    } else {
        wizard->chosen.assign(count, true);
    }
    // Has to come last: the branches above do not look at fixed packages, and a list from the
    // command line does not mark the packages above those it names.
    Selection_Complete(wizard->packages, wizard->fixed, &wizard->chosen);
    return true;
}

int Run(HINSTANCE instance)
{
    SetupArgs args;
    // Until the arguments are parsed it is not known whether the run is silent, so a bad command
    // line answers with the exit code alone.
    if (!SetupArgs_Parse(__argc, __argv, &args))
        return SETUP_FAILED;
    const bool silent = args.silent;
    PackageDescription description;
    std::string error;
    const std::string media = MediaFolder();
    if (media.empty() || !ReadDescription(media, &description, &error)) {
        if (!silent)
            ShowMessage(nullptr, instance, IDS_BAD_MEDIA, MB_OK | MB_ICONSTOP, error.c_str());
        return SETUP_FAILED;
    }

    Wizard wizard;
    wizard.instance = instance;
    wizard.description = &description;
    wizard.add = args.add;
    wizard.useAsScreenSaver = false;
    wizard.destination = args.folder.empty() ? Setup_DefaultDestination(description) : args.folder;
    if (!args.folder.empty() && !Setup_FullFolder(args.folder, &wizard.destination))
        return SETUP_FAILED;
    // Comes after add and destination are set, since the search for installed packages uses both.
    if (!PrepareChoice(args, &wizard, &error))
        return SETUP_FAILED;

    // Without pages nobody can correct the folder, so a silent run ends here when the check
    // answers anything but 0.
    if (silent) {
        if (Setup_CheckDestination(wizard.destination) != 0)
            return SETUP_FAILED;
    } else if (!Pages_Run(&wizard)) {
        return SETUP_CANCELLED;
    }

    // Filled only after the pages have run, so that it carries the choice, destination and screen
    // saver setting they left in the wizard.
    InstallRequest request;
    request.description = &description;
    request.packages = wizard.packages;
    request.chosen.resize(wizard.packages.size());
    // Installed packages are fixed and therefore chosen, but must not be installed again: chosen
    // 1,1,0 with installed 1,0,0 requests 0,1,0.
    for (size_t i = 0; i < wizard.packages.size(); ++i)
        request.chosen[i] = wizard.chosen[i] && !wizard.installed[i];
    request.media = media;
    request.destination = wizard.destination;
    request.add = wizard.add;
    request.useAsScreenSaver = wizard.useAsScreenSaver;

    int result = silent ? Setup_Install(request, &error) : Pages_Install(&wizard, &request, &error);
    // Leaves before the message boxes below, which would hold up an unattended run.
    if (silent)
        return result;
    if (result == SETUP_FAILED)
        ShowMessage(nullptr, instance, IDS_FAILED, MB_OK | MB_ICONSTOP, error.c_str());
    else if (result == SETUP_CANCELLED)
        ShowMessage(nullptr, instance, IDS_CANCELLED, MB_OK | MB_ICONINFORMATION);
    if (result != SETUP_DONE && result != SETUP_DONE_RESTART)
        return result;
    Pages_Finish(&wizard);
    // The question appears only when the result asks for a restart, and after the finish page. The
    // exit code stays the same whatever the answer.
    if (result == SETUP_DONE_RESTART &&
        ShowMessage(nullptr, instance, IDS_RESTART, MB_YESNO | MB_ICONQUESTION) == IDYES)
        ExitWindowsEx(EWX_REBOOT, 0);
    return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The progress bar's window class must be registered before a dialog that contains one is
    // created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // The shortcuts are written through the shell's link object.
    CoInitialize(nullptr);
    int result = Run(instance);
    CoUninitialize();
    return result;
}
