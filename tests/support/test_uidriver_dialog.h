// Ids of the small dialog that the UI driver's tests drive.
#ifndef DUSKMERE_TEST_UIDRIVER_DIALOG_H
#define DUSKMERE_TEST_UIDRIVER_DIALOG_H

#define IDD_DRIVEN 100
#define IDC_NAME 101
#define IDC_KEEP 102
#define IDC_LATER 103
#define IDC_ANSWER 104
#define IDC_ASK 105

#endif
