// Resource ids of setup: one dialog per page, and the string table.
#pragma once

// Each page has a hundred of its own, and its controls count up from there: IDC_DEST_EDIT 201 lies
// in IDD_DESTINATION 200.
#define IDD_WELCOME 100
#define IDD_DESTINATION 200
#define IDD_COMPONENTS 300
#define IDD_SAVER 400
#define IDD_INSTALLING 500
#define IDD_FINISH 600

// Buttons every page shares.
#define IDC_BACK 10
#define IDC_NEXT 11
// Shared by controls that need no id of their own.
#define IDC_SETUP_STATIC -1

#define IDC_WELCOME_TEXT 101
#define IDC_DEST_EDIT 201
#define IDC_DEST_BROWSE 202
#define IDC_COMP_LIST 301
#define IDC_COMP_DESCRIPTION 302
#define IDC_COMP_REQUIRED 303
#define IDC_COMP_AVAILABLE 304
#define IDC_SAVER_USE 401
#define IDC_PROGRESS_TEXT 501
#define IDC_PROGRESS_ITEM 502
#define IDC_PROGRESS_GAUGE 503
#define IDC_FINISH_TEXT 601

// Strings are numbered apart from controls, so IDS_SIZE and IDC_BACK can both be 10.
#define IDS_TITLE 1
#define IDS_BAD_FOLDER 2
#define IDS_PROTECTED_FOLDER 3
#define IDS_FOLDER_NOT_WRITABLE 4
#define IDS_CONFIRM_SETUP_CANCEL 5
#define IDS_RESTART 6
#define IDS_FAILED 7
#define IDS_CANCELLED 8
#define IDS_BAD_MEDIA 9
#define IDS_SIZE 10
#define IDS_INSTALLED 11
#define IDS_DONE 12
#define IDS_NOTHING_CHOSEN 13
#define IDS_BROWSE_TITLE 14
#define IDS_SIZE_KB 15
