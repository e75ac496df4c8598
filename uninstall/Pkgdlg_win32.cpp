// The package selection dialog: a check list of one package's sub-packages, bound to
// its dialog window through a window property and a subclass.  The arithmetic of the
// choice lives in Pkgsel; this module keeps the controls in step with it.
#include <windows.h>

#include <string.h>

#include "Pkgdlg_win32.h"
#include "uninstall_win32.h"

namespace {

const char kThisProperty[] = "PkgDlg:ThisPtr";
const int kSizeFormatSize = 64;
const int kSizeTextSize = 500;  // 499 characters
const int kCountFormatSize = 200;
const int kCountTextSize = 200;  // 199 characters

PkgDlg* GetAttachedPkgDlg(HWND dialog)
{
    return static_cast<PkgDlg*>(GetPropA(dialog, kThisProperty));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Running the dialog

int PkgDlg_Run(HINSTANCE instance, HWND owner, UninstPkg* package, uint32_t diskSpaceUsed,
               int level, uint32_t* finalDiskSpaceUsed)
{
    PkgDlg dialog;
    dialog.pkg = package;
    dialog.diskSpaceUsed = diskSpaceUsed;
    dialog.level = level;
    int result = dialog.DoDialog(instance, owner);
    if (finalDiskSpaceUsed) {
        *finalDiskSpaceUsed = dialog.diskSpaceUsed;
    }
    return result;
}

PkgDlg::PkgDlg()
    : hwndDlg(NULL), hwndList(NULL), prevWndProc(NULL), pkg(NULL), diskSpaceUsed(0), level(0)
{
}

PkgDlg::~PkgDlg()
{
    // A window that outlived its dialog run must not keep pointing at this object.
    Detach();
    hwndDlg = NULL;
    hwndList = NULL;
    prevWndProc = NULL;
}

int PkgDlg::DoDialog(HINSTANCE instance, HWND owner)
{
    return int(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PKGDLG), owner, PkgDlgProc,
                               reinterpret_cast<LPARAM>(this)));
}

// ---------------------------------------------------------------------------------
// Binding to the window

BOOL PkgDlg::Attach(HWND dialog)
{
    if (!SetPropA(dialog, kThisProperty, this)) {
        return FALSE;
    }
    prevWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(dialog, GWL_WNDPROC, reinterpret_cast<LONG>(PkgDlgSubclassProc)));
    hwndDlg = dialog;
    return TRUE;
}

void PkgDlg::Detach()
{
    if (!IsWindow(hwndDlg)) {
        return;
    }
    if (prevWndProc) {
        SetWindowLongA(hwndDlg, GWL_WNDPROC, reinterpret_cast<LONG>(prevWndProc));
        prevWndProc = NULL;
    }
    if (GetPropA(hwndDlg, kThisProperty)) {
        RemovePropA(hwndDlg, kThisProperty);
    }
    hwndDlg = NULL;
}

LRESULT CALLBACK PkgDlgSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    PkgDlg* self = GetAttachedPkgDlg(dialog);
    if (!self) {
        return 0;
    }
    // Detaching puts the old procedure back, so it is read first.
    WNDPROC previous = self->prevWndProc;
    if (message == WM_DESTROY) {
        self->Detach();
    }
    return CallWindowProcA(previous, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK PkgDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The owner-drawn list asks for its item height while the controls are created,
    // before there is an object; it keeps the list box's default height.
    PkgDlg* self =
        message == WM_INITDIALOG ? reinterpret_cast<PkgDlg*>(lParam) : GetAttachedPkgDlg(dialog);
    if (!self) {
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG:
        return self->OnInitDialog(dialog, lParam);
    case WM_DRAWITEM:
        self->OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        self->OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return self->OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    case CLN_SELCHANGE:
        self->OnCheckListSelChange(int(wParam), CL_SelState(lParam));
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------
// Opening

BOOL PkgDlg::OnInitDialog(HWND dialog, LPARAM)
{
    if (!Attach(dialog)) {
        EndWithFailure(dialog);
        return TRUE;
    }
    hwndList = GetDlgItem(dialog, IDC_PKGDLG_LIST);
    SetDiskSpaceUsed(diskSpaceUsed);
    SetFreeDiskSpace(GetDlgItem(dialog, IDC_PKGDLG_FREE_SPACE));
    if (!CheckList_Init(hwndList)) {
        EndWithFailure(dialog);
        return TRUE;
    }
    LoadCheckList(pkg);

    // Without sub-packages there is nothing to describe or to open.
    SetItemDescription("");
    EnableItemsButton(NULL);
    SendMessageA(hwndList, LB_SETCURSEL, 0, 0);
    ShowCurrentItem();
    SetSelectionCount();
    return TRUE;
}

int PkgDlg::LoadCheckList(UninstPkg* package)
{
    for (uint32_t i = 0; i < package->childCount; ++i) {
        UninstPkg* child = &package->children[i];
        int position = CheckList_AddItem(hwndList, child->displayName, GetPkgSelState(child));
        // A refused child gets no item, and no later item takes its place: the data of
        // each item, not its position, names its package.
        if (position >= 0) {
            SendMessageA(hwndList, LB_SETITEMDATA, position, reinterpret_cast<LPARAM>(child));
        }
    }
    return 0;
}

// The message has the dialog's title as its caption; the caller reports nothing more.
void PkgDlg::EndWithFailure(HWND dialog)
{
    ErrMsg(dialog, UNINST_ERR_NO_MEMORY);
    EndDialog(dialog, UNINST_ALREADY_REPORTED);
}

// ---------------------------------------------------------------------------------
// Commands

BOOL PkgDlg::OnCommand(int id, HWND, UINT code)
{
    switch (id) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    case IDC_PKGDLG_LIST:
        OnItemsList(code);
        return TRUE;
    case IDC_PKGDLG_DETAILS:
        OnItems(code);
        return TRUE;
    case IDC_PKGDLG_RESET:
        OnReset();
        return TRUE;
    }
    return FALSE;
}

void PkgDlg::OnItemsList(UINT code)
{
    switch (code) {
    case LBN_SELCHANGE:
        ShowCurrentItem();
        break;
    case LBN_DBLCLK: {
        int current = int(SendMessageA(hwndList, LB_GETCURSEL, 0, 0));
        if (PkgSel_OpensOnDoubleClick(GetPkgPtrFromListItem(current))) {
            OnItems(BN_CLICKED);
        }
        break;
    }
    }
}

void PkgDlg::OnCheckListSelChange(int index, CL_SelState state)
{
    UninstPkg* package = GetPkgPtrFromListItem(index);
    if (!package) {
        return;
    }
    diskSpaceUsed = PkgSel_Toggle(package, state != CL_Unchecked, diskSpaceUsed);
    // Details acts on the current item, which a toggle by mouse or Space has just
    // selected.
    EnableItemsButton(GetPkgPtrFromListItem(int(SendMessageA(hwndList, LB_GETCURSEL, 0, 0))));
    SetDiskSpaceUsed(diskSpaceUsed);
    SetSelectionCount();
}

void PkgDlg::OnReset()
{
    int count = int(SendMessageA(hwndList, LB_GETCOUNT, 0, 0));
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            CheckList_SetSelState(hwndList, i, CL_Checked);
        }
        diskSpaceUsed = PkgSel_MarkAll(pkg, diskSpaceUsed);
    }
    UninstPkg* current = GetPkgPtrFromListItem(int(SendMessageA(hwndList, LB_GETCURSEL, 0, 0)));
    if (current) {
        EnableItemsButton(current);
    }
    SetDiskSpaceUsed(diskSpaceUsed);
    SetSelectionCount();
}

void PkgDlg::OnItems(UINT code)
{
    if (code != BN_CLICKED) {
        return;
    }
    int current = int(SendMessageA(hwndList, LB_GETCURSEL, 0, 0));
    UninstPkg* package = GetPkgPtrFromListItem(current);
    if (!package) {
        return;
    }
    // The nested dialog chooses on a copy, so that its Cancel leaves this tree as it was.
    UninstPkg copy;
    memset(&copy, 0, sizeof copy);
    int outcome = UNINST_ERR_NO_MEMORY;
    if (UninstPkg_Clone(&copy, package)) {
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(hwndDlg, GWL_HINSTANCE));
        uint32_t nestedDiskSpaceUsed = diskSpaceUsed;
        outcome =
            PkgDlg_Run(instance, hwndDlg, &copy, diskSpaceUsed, level + 1, &nestedDiskSpaceUsed);
        if (outcome == -1) {
            outcome = UNINST_ERR_NO_MEMORY;
        }
        if (outcome == UNINST_OK) {
            diskSpaceUsed = PkgSel_TakeBackDetails(package, &copy, nestedDiskSpaceUsed);
            CheckList_SetSelState(hwndList, current, GetPkgSelState(package));
            EnableItemsButton(package);
            SetSelectionCount();
            SetDiskSpaceUsed(diskSpaceUsed);
        }
    }
    UninstPkg_SetEmpty(&copy);
    // Cancelled or already reported (0 and below) shows nothing.
    ErrMsg(hwndDlg, outcome);
}

void PkgDlg::OnOK()
{
    PkgSelItem items[CL_MAX_ITEMS];
    int count = int(SendMessageA(hwndList, LB_GETCOUNT, 0, 0));
    if (count > CL_MAX_ITEMS) {
        count = CL_MAX_ITEMS;
    }
    for (int i = 0; i < count; ++i) {
        items[i].package = GetPkgPtrFromListItem(i);
        items[i].state = CheckList_GetItemSelState(hwndList, i);
    }
    diskSpaceUsed = PkgSel_ApplyItemStates(pkg, items, count < 0 ? 0 : count, diskSpaceUsed);
    SetDiskSpaceUsed(diskSpaceUsed);

    switch (PkgSel_GetOkAction(pkg, level)) {
    case PkgSelOk_Close:
        EndDialog(hwndDlg, UNINST_OK);
        break;
    case PkgSelOk_NothingSelected:
        ErrMsg(hwndDlg, UNINST_ERR_NOTHING_SELECTED);
        break;
    case PkgSelOk_ConfirmComplete:
        if (Uninstall_ConfirmCompleteUninstall(hwndDlg)) {
            EndDialog(hwndDlg, UNINST_OK);
        }
        break;
    }
}

void PkgDlg::OnCancel()
{
    EndDialog(hwndDlg, UNINST_USER_CANCELLED);
}

void PkgDlg::OnDrawItem(DRAWITEMSTRUCT* draw)
{
    CheckList_OnDrawItem(hwndDlg, draw);
}

void PkgDlg::OnMeasureItem(MEASUREITEMSTRUCT* measure)
{
    CheckList_OnMeasureItem(hwndDlg, measure);
}

// ---------------------------------------------------------------------------------
// The controls

UninstPkg* PkgDlg::GetPkgPtrFromListItem(int index)
{
    if (index < 0) {
        return NULL;
    }
    LRESULT data = SendMessageA(hwndList, LB_GETITEMDATA, index, 0);
    return data == LB_ERR ? NULL : reinterpret_cast<UninstPkg*>(data);
}

void PkgDlg::ShowCurrentItem()
{
    UninstPkg* current = GetPkgPtrFromListItem(int(SendMessageA(hwndList, LB_GETCURSEL, 0, 0)));
    if (current) {
        SetItemDescription(current->description);
        EnableItemsButton(current);
    }
}

void PkgDlg::SetDiskSpaceUsed(unsigned long bytes)
{
    SetSizeText(GetDlgItem(hwndDlg, IDC_PKGDLG_TOTAL_SPACE), bytes);
}

void PkgDlg::EnableItemsButton(const UninstPkg* package)
{
    EnableWindow(GetDlgItem(hwndDlg, IDC_PKGDLG_DETAILS), PkgSel_CanOpenDetails(package));
}

void PkgDlg::SetSelectionCount()
{
    char format[kCountFormatSize];
    if (!AppLoadString(IDS_ITEMS_TO_REMOVE, format, sizeof format)) {
        return;
    }
    char text[kCountTextSize];
    PkgSel_FormatCount(format, CheckList_GetSelCount(hwndList),
                       int(SendMessageA(hwndList, LB_GETCOUNT, 0, 0)), text, sizeof text);
    SetDlgItemTextA(hwndDlg, IDC_PKGDLG_COUNT, text);
}

void PkgDlg::SetItemDescription(const char* text)
{
    SetDlgItemTextA(hwndDlg, IDC_PKGDLG_DESCRIPTION, text);
}

void SetSizeText(HWND control, uint64_t bytes)
{
    char format[kSizeFormatSize];
    if (!AppLoadString(IDS_SIZE_MB, format, sizeof format)) {
        return;
    }
    char text[kSizeTextSize];
    PkgSel_FormatSize(format, bytes, text, sizeof text);
    SetWindowTextA(control, text);
}

void SetFreeDiskSpace(HWND control)
{
    char folder[DM_MAX_PATH];
    if (!GetSourcePath(NULL, folder, sizeof folder) || folder[0] == '\0') {
        return;
    }
    // A cut name would be some other drive's; such a query is not made.
    char fullPath[DM_MAX_PATH];
    DWORD length = GetFullPathNameA(folder, sizeof fullPath, fullPath, NULL);
    if (length == 0 || length >= sizeof fullPath) {
        return;
    }
    char root[DM_MAX_PATH];
    SplitPath(fullPath, root, NULL, NULL, NULL);
    if (root[0] == '\0' || !AddTrailingBackslashBounded(root, sizeof root)) {
        return;
    }
    // The 64-bit query: a product of 32-bit cluster figures wraps on any disk over 4 GB.
    ULARGE_INTEGER available, total, totalFree;
    if (GetDiskFreeSpaceExA(root, &available, &total, &totalFree)) {
        SetSizeText(control, available.QuadPart);
    }
}
