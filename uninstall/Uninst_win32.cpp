// The program entry: a GUI program without a main window that refuses to work while
// the suite's display page is open, and otherwise runs the one mode its command line
// asks for.
#include <windows.h>

#include <stdlib.h>

#include "Addrem.h"
#include "dmlib_win32.h"
#include "uninstall_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    Uninstall_InitProgramState(instance);

    // The page's files are in use while the sheet is open, so nothing is touched.
    if (IsDuskmerePageLoaded()) {
        ErrMsg(NULL, UNINST_ERR_SHEET_OPEN);
        return 0;
    }

    // Without its own folder the program would work on the root of the current drive.
    char programFolder[DM_MAX_PATH];
    if (!Uninstall_GetAbsoluteFolder(Uninstall_GetProgramFolder(), programFolder,
                                     sizeof programFolder)) {
        ErrMsg(NULL, UNINST_ERR_PROGRAM_FOLDER);
        return 0;
    }

    Uninstall_CreateCancelLock();
    char folder[DM_MAX_PATH];
    switch (Uninstall_ParseCommandLine(__argc, __argv, folder, sizeof folder)) {
    case UninstallMode_Kill:
        Uninstall_KillUninstall();
        break;
    case UninstallMode_CopyOnRestart:
        Uninstall_DoCopyOnRestart(folder);
        break;
    case UninstallMode_Default:
        Uninstall_DoAddOrRemove(instance, Uninstall_GetProgramFolder());
        break;
    }
    // The flows report their own failures; the exit code tells nobody anything.
    return 0;
}
