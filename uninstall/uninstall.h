// The uninstall engine's shared declarations: result codes and run modes.
//
// This half is portable; the declarations that need Windows are in uninstall_win32.h.
#pragma once

#include "resource.h"

// Result codes.  A positive code is also the id of the string that reports it, so a
// caller can hand it straight to ErrMsg; 3 and 4 have no string of their own and show
// the fallback text.  Codes of 0 and below are never shown.
enum {
    UNINST_OK = 0,
    UNINST_ERR_NO_MEMORY = IDS_NO_MEMORY_FOR_LIST,
    UNINST_ERR_SETUP_DIALOG = 3,
    UNINST_ERR_SETUP_START = 4,
    UNINST_ERR_PACKAGE = IDS_CANT_LOAD_PACKAGE,
    UNINST_ERR_FILE_ENTRY = IDS_CANT_LOAD_FILE,
    UNINST_ERR_SYSTEM_EDIT = IDS_CANT_LOAD_SYSTEM_EDIT,
    UNINST_ERR_FOLDER_ENTRY = IDS_CANT_LOAD_FOLDER,
    UNINST_ERR_SHEET_OPEN = IDS_DISPLAY_SHEET_OPEN,
    UNINST_ERR_NOTHING_SELECTED = IDS_NOTHING_SELECTED,
    UNINST_ERR_NO_DATA_FILE = IDS_NO_DATA_FILE,
    UNINST_USER_CANCELLED = -20,
    UNINST_ALREADY_REPORTED = -30,
};

// Results of the option dialog.
enum {
    UNINST_INTRO_ADD = 1000,       // add components: the setup-disk prompt, then setup
    UNINST_INTRO_REMOVE = 1001,    // remove the components picked in the package dialog
    UNINST_INTRO_COMPLETE = 1002,  // remove everything, confirmed by the user
    UNINST_INTRO_CANCEL = 2000,    // Cancel, Esc or the close box
};

// How the program was asked to run.
enum UninstallRunMode {
    UninstallMode_Default,        // the option dialog, then one flow
    UninstallMode_CopyOnRestart,  // R option: finish the work left for the restart
    UninstallMode_Kill,           // S option: delete the program and its folder
};

// Chooses the run mode from the arguments as the start-up code split them (argv[0]
// is the program).  For the R option the folder, trimmed, goes into folder; a folder
// that does not fit (folderSize - 1, at most 259 characters) is not taken, and the mode
// stays default.  Otherwise folder is left empty.
UninstallRunMode Uninstall_ParseCommandLine(int argc, char* const* argv, char* folder,
                                            int folderSize);
