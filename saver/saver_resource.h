// Resource ids of the screen saver, shared by its resource scripts, its code and its
// tests.  The settings dialog keeps the id the screen-saver framework looks for.
#pragma once

#define IDD_SETTINGS 2003  // the framework's configuration dialog

#define IDC_MODULE 1001         // module picker
#define IDC_MODULE_FOLDER 1002  // a further folder of modules
#define IDC_LIST_FOLDER 1003    // lists the modules of that folder too
#define IDC_STEPS 1004          // animation steps a second
#define IDC_MESSAGE 1005        // the one-line fault or notice
#define IDC_ABOUT 1006          // the module's about text
#define IDC_CONTROLS 1007       // frame around the module's controls
#define IDC_PREVIEW 1008        // plays the shown module with the values as they stand

// The module's controls, made at run time: control i (from 0) has a label, the control
// itself (a slider or a check box) and, for a slider, the value with its units.
#define IDC_CONTROL_BASE 1100
#define IDC_CONTROL_STRIDE 3
#define IDC_CONTROL_LABEL(i) (IDC_CONTROL_BASE + (i)*IDC_CONTROL_STRIDE)
#define IDC_CONTROL_INPUT(i) (IDC_CONTROL_BASE + (i)*IDC_CONTROL_STRIDE + 1)
#define IDC_CONTROL_VALUE(i) (IDC_CONTROL_BASE + (i)*IDC_CONTROL_STRIDE + 2)

// Strings.  1 is the description Windows shows in its list of screen savers.
#define IDS_DESCRIPTION 1
#define IDS_NO_MODULE 10
#define IDS_CANNOT_LOAD 11
#define IDS_NO_ENTRY 12
#define IDS_BAD_CONTROLS 13
#define IDS_NO_BRIDGE 14
#define IDS_OLD_FAILED 15
#define IDS_NO_SETTINGS 16
#define IDS_NO_PASSWORD 17
#define IDS_BAD_COMMAND 18
#define IDS_TOO_MANY_CONTROLS 19
#define IDS_CANNOT_SAVE 20
#define IDS_OLD_MARK 21
#define IDS_VOLUME 22
#define IDS_MUTE 23
#define IDS_PLACE_SAVER 24  // after a module's name in the picker: where it lies
#define IDS_PLACE_SUITE 25
#define IDS_PLACE_FOLDER 26
#define IDS_KEEP_UNPLAYABLE 27
#define IDS_MODULE_MISSING 28

#define IDI_SAVER 100  // the framework's application icon
