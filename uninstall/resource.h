// Ids of the uninstaller's resources, shared by the resource scripts and the code.
// The string ids double as result codes (see uninstall.h), so that a failure code can
// be handed straight to the message services.
#pragma once

// Controls that no code addresses.
#define IDC_UNINST_STATIC (-1)

// The option dialog.
#define IDD_INTRO 100
#define IDC_INTRO_ADD 101
#define IDC_INTRO_REMOVE 102
#define IDC_INTRO_UNINSTALL 103

// The setup-disk prompt.
#define IDD_GETSETUP 200
#define IDC_GETSETUP_PATH 201
#define IDC_GETSETUP_BROWSE 202

// The package selection dialog.
#define IDD_PKGDLG 300
#define IDC_PKGDLG_LIST 301
#define IDC_PKGDLG_DESCRIPTION 302
#define IDC_PKGDLG_COUNT 303
#define IDC_PKGDLG_DETAILS 304
#define IDC_PKGDLG_TOTAL_SPACE 305
#define IDC_PKGDLG_FREE_SPACE 306
#define IDC_PKGDLG_RESET 307

// The progress dialog.
#define IDD_PROGRESS 1000
#define IDC_PROGRESS_LINE1 1001
#define IDC_PROGRESS_LINE2 1002
#define IDC_PROGRESS_BAR 1003

// Strings.  3, 4 and 207 are deliberately absent: those codes are shown through the
// fallback text.
#define IDS_CANT_LOAD_STRING 1
#define IDS_NO_MEMORY_FOR_LIST 2
#define IDS_CANT_LOAD_PACKAGE 5
#define IDS_CANT_LOAD_FILE 6
#define IDS_NO_MEMORY_FOR_RESTART_LIST 7
#define IDS_CANT_LOAD_SYSTEM_EDIT 8
#define IDS_CANT_LOAD_FOLDER 9
#define IDS_DISPLAY_SHEET_OPEN 10
#define IDS_NOTHING_SELECTED 11
#define IDS_NO_DATA_FILE 12
#define IDS_ITEMS_TO_REMOVE 200
#define IDS_SIZE_MB 201
#define IDS_CONFIRM_CAPTION 202
#define IDS_CONFIRM_COMPLETE 203
#define IDS_UNINSTALL_CAPTION 204
#define IDS_FINISHED 205
#define IDS_FINISHED_RESTART 206
#define IDS_CONFIRM_CANCEL 208
#define IDS_LOADING_INSTALLED 209
#define IDS_LOADING_PREVIOUS 210
#define IDS_REMOVING_FILES 211
