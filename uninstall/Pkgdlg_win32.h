// The package selection dialog (template 300): the sub-packages of one package in a
// check list, with their description, how many go, the bytes that stay installed and
// the free space of the program's drive.  "Details..." runs the same dialog, nested,
// over a copy of the current package.  The choice is written into the remove flags of
// the tree.
//
#pragma once

#include <windows.h>

#include <stdint.h>

#include "Pkgsel.h"
#include "dmlib_win32.h"
#include "package_win32.h"

// Runs dialog 300 of instance modally over the sub-packages of package and returns
// UNINST_OK (0) when the user chose with OK, UNINST_USER_CANCELLED (-20) for Cancel or
// Esc, UNINST_ALREADY_REPORTED (-30) when the dialog could not set itself up and said
// so, and -1 when the platform could not create it.  owner may be null.  level is 0 for
// the dialog the flow opens: only there does OK refuse an empty choice and ask before a
// complete uninstall.  diskSpaceUsed is what stays installed of package's tree as the
// dialog opens (0 after every package was marked); when finalDiskSpaceUsed is not null
// it receives the figure as the dialog ended.
int PkgDlg_Run(HINSTANCE instance, HWND owner, UninstPkg* package, uint32_t diskSpaceUsed,
               int level, uint32_t* finalDiskSpaceUsed);

class PkgDlg {
public:
    PkgDlg();
    virtual ~PkgDlg();
    PkgDlg(const PkgDlg&) = delete;
    PkgDlg& operator=(const PkgDlg&) = delete;

    BOOL Attach(HWND dialog);
    void Detach();
    int DoDialog(HINSTANCE instance, HWND owner);

    BOOL OnInitDialog(HWND dialog, LPARAM param);
    BOOL OnCommand(int id, HWND control, UINT code);
    void OnOK();
    void OnCancel();
    void OnReset();
    void OnItems(UINT code);
    void OnItemsList(UINT code);
    void OnDrawItem(DRAWITEMSTRUCT* draw);
    void OnMeasureItem(MEASUREITEMSTRUCT* measure);
    void OnCheckListSelChange(int index, CL_SelState state);

    HWND hwndDlg;
    HWND hwndList;
    WNDPROC prevWndProc;
    UninstPkg* pkg;  // not owned
    uint32_t diskSpaceUsed;
    int32_t level;

protected:
    UninstPkg* GetPkgPtrFromListItem(int index);
    void SetDiskSpaceUsed(unsigned long bytes);
    void EnableItemsButton(const UninstPkg* package);
    void SetSelectionCount();
    void SetItemDescription(const char* text);
    int LoadCheckList(UninstPkg* package);

private:
    void ShowCurrentItem();
    void EndWithFailure(HWND dialog);
};

INT_PTR CALLBACK PkgDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PkgDlgSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The size text of bytes ("%u.%u MB") in control; left as it is when the string cannot
// be loaded.
void SetSizeText(HWND control, uint64_t bytes);
// The free space of the drive that holds the running program, in control.
void SetFreeDiskSpace(HWND control);
