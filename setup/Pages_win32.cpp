/*
 * Drives the setup wizard as a chain of modal dialogs, then runs the installation behind a
 * modeless progress dialog. Pages_Run shows one dialog at a time and moves an index according to
 * the code it ends with. The pages share one Wizard, whose address each dialog keeps in its own
 * window data, so stored choices survive going back and forth. The destination is settled before
 * the components page, which reads it to show free space. Pages_Install calls Setup_Install
 * directly and hands it callbacks that move the gauge and pump messages, which is how a cancel
 * gets through while files are copied.
 */
#include "Pages_win32.h"

#include <commctrl.h>
#include <stdio.h>

#include "Selection.h"
#include "dmlib_win32.h"
#include "setup_resource.h"

namespace {

// Gives null until Keep has run in WM_INITDIALOG, so a handler for a message that can arrive
// earlier must not use the result.
Wizard* WizardOf(HWND dialog)
{
    return reinterpret_cast<Wizard*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// DWLP_USER belongs to the dialog procedure, so the pointer lives with the window and no global is
// needed.
void Keep(HWND dialog, LPARAM wizard)
{
    SetWindowLongPtrA(dialog, DWLP_USER, wizard);
}

bool ConfirmCancel(HWND dialog)
{
    return ShowMessage(dialog, WizardOf(dialog)->instance, IDS_CONFIRM_SETUP_CANCEL,
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The buttons every page shares; true when the command was one of them.
bool OnPageButton(HWND dialog, int id)
{
    // Back and Cancel end the dialog without reading its controls; a page that wants to keep its
    // input on Back handles that button before coming here.
    switch (id) {
    case IDC_BACK:
        EndDialog(dialog, PAGE_BACK);
        return true;
    case IDCANCEL:
        if (ConfirmCancel(dialog))
            EndDialog(dialog, PAGE_CANCEL);
        // Handled even when the answer was No: the dialog has not been ended, so the page simply
        // stays open.
        return true;
    default:
        return false;
    }
}

// Below a megabyte the suite's packages differ by tens of kilobytes, which tenths of a
// megabyte would round away: the required space would not move when a package is chosen.
std::string FormatSize(HINSTANCE instance, uint64_t bytes)
{
    // Both texts come from the string table and serve as printf formats: the kilobyte one must
    // take one unsigned value, the megabyte one two.
    char text[64];
    if (bytes < 1024 * 1024) {
        // Rounds up, so that 1 byte shows as 1 and only an empty package shows as 0.
        snprintf(text, sizeof text, LoadText(instance, IDS_SIZE_KB).c_str(),
                 static_cast<unsigned>((bytes + 1023) / 1024));
        return text;
    }
    // Rounds to the nearest tenth in whole numbers: 1,500,000 bytes give 15,524,288 / 1,048,576 =
    // 14, printed from the parts 1 and 4.
    const uint64_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    snprintf(text, sizeof text, LoadText(instance, IDS_SIZE).c_str(),
             static_cast<unsigned>(tenths / 10), static_cast<unsigned>(tenths % 10));
    return text;
}

// ---------------------------------------------------------------------------------
// Welcome and screen saver

INT_PTR CALLBACK WelcomeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Keep(dialog, lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_NEXT)
            EndDialog(dialog, PAGE_NEXT);
        else
            OnPageButton(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The box is stored on Back as well as on Next, so a change is still there when the user returns
// to this page. Cancel stores nothing.
INT_PTR CALLBACK SaverProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Must come before WizardOf on the next line, which reads what this stores.
        Keep(dialog, lParam);
        CheckDlgButton(dialog, IDC_SAVER_USE,
                       WizardOf(dialog)->useAsScreenSaver ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_NEXT) {
            WizardOf(dialog)->useAsScreenSaver =
                IsDlgButtonChecked(dialog, IDC_SAVER_USE) == BST_CHECKED;
            EndDialog(dialog, PAGE_NEXT);
        } else if (LOWORD(wParam) == IDC_BACK) {
            WizardOf(dialog)->useAsScreenSaver =
                IsDlgButtonChecked(dialog, IDC_SAVER_USE) == BST_CHECKED;
            EndDialog(dialog, PAGE_BACK);
        } else {
            OnPageButton(dialog, LOWORD(wParam));
        }
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------
// Destination

void OnBrowse(HWND dialog)
{
    char folder[DM_MAX_PATH];
    const std::string title = LoadText(WizardOf(dialog)->instance, IDS_BROWSE_TITLE);
    // When no folder is returned, the edit box keeps what it had.
    if (BrowseForFolder(dialog, title.c_str(), folder, sizeof folder))
        SetDlgItemTextA(dialog, IDC_DEST_EDIT, folder);
}

// Leaves the page only with a folder that passed both checks. The wizard receives the full form
// from Setup_FullFolder, not the text as typed; on a refusal it keeps its earlier destination and
// the dialog stays open.
void OnDestinationNext(HWND dialog)
{
    Wizard* wizard = WizardOf(dialog);
    char folder[DM_MAX_PATH + 1];
    GetDlgItemTextA(dialog, IDC_DEST_EDIT, folder, sizeof folder);
    std::string full;
    // A refusal is the id of the string to show, and 0 means accepted, so both checks can share
    // one message box below.
    int refusal = Setup_CheckDestination(folder);
    if (refusal == 0 && !Setup_FullFolder(folder, &full))
        refusal = IDS_BAD_FOLDER;
    if (refusal != 0) {
        ShowMessage(dialog, wizard->instance, refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    wizard->destination = full;
    EndDialog(dialog, PAGE_NEXT);
}

INT_PTR CALLBACK DestinationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        Keep(dialog, lParam);
        Wizard* wizard = WizardOf(dialog);
        // Limits what can be typed to what fits a DM_MAX_PATH buffer with its terminator. Text set
        // by the program is not held to this limit.
        SendDlgItemMessageA(dialog, IDC_DEST_EDIT, EM_LIMITTEXT, DM_MAX_PATH - 1, 0);
        SetDlgItemTextA(dialog, IDC_DEST_EDIT, wizard->destination.c_str());
        // Components are added to the installation where it is.
        if (wizard->add) {
            SendDlgItemMessageA(dialog, IDC_DEST_EDIT, EM_SETREADONLY, TRUE, 0);
            EnableWindow(GetDlgItem(dialog, IDC_DEST_BROWSE), FALSE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_DEST_BROWSE:
            OnBrowse(dialog);
            break;
        case IDC_NEXT:
            OnDestinationNext(dialog);
            break;
        default:
            OnPageButton(dialog, LOWORD(wParam));
        }
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------
// Components

uint64_t TreeSize(const Wizard& wizard, int index)
{
    // A package's own size plus that of everything below it, chosen or not: 100 with children of
    // 20 and 30 gives 150. The parent links must form no cycle, or the recursion would not end.
    uint64_t size = SetupPkg_OwnSize(*wizard.packages[index].package);
    for (size_t i = 0; i < wizard.packages.size(); ++i) {
        if (wizard.packages[i].parent == index)
            size += TreeSize(wizard, static_cast<int>(i));
    }
    return size;
}

// Adds own sizes, not tree sizes, because a chosen child has its own entry and would otherwise
// count twice. With a parent of 100, a chosen child of 20 and an unchosen one of 30, the result is
// 120. Installed packages add nothing.
uint64_t ChosenNowSize(const Wizard& wizard)
{
    uint64_t size = 0;
    for (size_t i = 0; i < wizard.packages.size(); ++i) {
        if (wizard.chosen[i] && !wizard.installed[i])
            size += SetupPkg_OwnSize(*wizard.packages[i].package);
    }
    return size;
}

void ShowSpace(HWND dialog)
{
    Wizard* wizard = WizardOf(dialog);
    SetDlgItemTextA(dialog, IDC_COMP_REQUIRED,
                    FormatSize(wizard->instance, ChosenNowSize(*wizard)).c_str());
    // The drive's free space, asked of the nearest folder of the destination that exists.
    std::string folder = wizard->destination;
    ULARGE_INTEGER available;
    // Walks up one folder per failure: for C:\A\B it asks C:\A\B\, then C:\A\, then C:\. The added
    // backslash makes the last one the drive's root and not its current folder. Running out of
    // parents leaves the string empty, which ends the loop.
    while (!folder.empty() &&
           !GetDiskFreeSpaceExA((folder + "\\").c_str(), &available, nullptr, nullptr)) {
        size_t slash = folder.rfind('\\');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    // The figure is read only when a folder is left, which means the call succeeded and filled it
    // in; otherwise the field is blank.
    SetDlgItemTextA(dialog, IDC_COMP_AVAILABLE,
                    folder.empty() ? "" : FormatSize(wizard->instance, available.QuadPart).c_str());
}

// Refreshes every row, since one toggle can change the state of other packages in the tree, and
// then the required space that follows from it.
void ShowStates(HWND dialog)
{
    Wizard* wizard = WizardOf(dialog);
    HWND list = GetDlgItem(dialog, IDC_COMP_LIST);
    for (size_t i = 0; i < wizard->packages.size(); ++i)
        CheckList_SetSelState(
            list, static_cast<int>(i),
            Selection_State(wizard->packages, wizard->chosen, static_cast<int>(i)));
    ShowSpace(dialog);
}

void ShowDescription(HWND dialog)
{
    Wizard* wizard = WizardOf(dialog);
    LRESULT index = SendDlgItemMessageA(dialog, IDC_COMP_LIST, LB_GETCURSEL, 0, 0);
    // With no row selected the list box answers LB_ERR, which is negative; the old description
    // then stays.
    if (index < 0 || static_cast<size_t>(index) >= wizard->packages.size())
        return;
    SetDlgItemTextA(dialog, IDC_COMP_DESCRIPTION,
                    wizard->packages[index].package->description.c_str());
}

// Rows are added in the order of wizard->packages, and the other functions use a row number
// directly as an index into it, so the list must not be sorted or filtered.
void FillComponents(HWND dialog)
{
    Wizard* wizard = WizardOf(dialog);
    HWND list = GetDlgItem(dialog, IDC_COMP_LIST);
    CheckList_Init(list);
    for (size_t i = 0; i < wizard->packages.size(); ++i) {
        const SetupPkg& package = *wizard->packages[i].package;
        // Four spaces for each level show the tree: a package at depth 2 starts after eight.
        std::string text(static_cast<size_t>(wizard->packages[i].depth) * 4, ' ');
        // A longer text is cut off at 299 characters by snprintf.
        char installed[300];
        snprintf(installed, sizeof installed, LoadText(wizard->instance, IDS_INSTALLED).c_str(),
                 package.name.c_str());
        text += wizard->installed[i] ? installed : package.name;
        // The row shows the size of the whole branch, unlike the required space below the list,
        // which counts what is chosen and not yet installed.
        text += "  " + FormatSize(wizard->instance, TreeSize(*wizard, static_cast<int>(i)));
        CheckList_AddItem(list, text.c_str(),
                          Selection_State(wizard->packages, wizard->chosen, static_cast<int>(i)));
    }
    // Selecting by message sends no LBN_SELCHANGE, so the description has to be filled in by hand.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    ShowDescription(dialog);
    ShowSpace(dialog);
}

void OnComponentsNext(HWND dialog)
{
    Wizard* wizard = WizardOf(dialog);
    bool any = false;
    // Installed packages do not count, so a run that would add nothing cannot go on.
    for (size_t i = 0; i < wizard->packages.size(); ++i)
        any = any || (wizard->chosen[i] && !wizard->installed[i]);
    if (!any) {
        ShowMessage(dialog, wizard->instance, IDS_NOTHING_CHOSEN, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(dialog, PAGE_NEXT);
}

INT_PTR CALLBACK ComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Keep(dialog, lParam);
        FillComponents(dialog);
        return TRUE;
    // Can arrive before WM_INITDIALOG, while the list is being created, so it must not touch the
    // wizard.
    case WM_MEASUREITEM:
        // A dialog procedure's return value says only that the message was handled; the actual
        // result for the sender goes through DWLP_MSGRESULT.
        SetWindowLongPtrA(
            dialog, DWLP_MSGRESULT,
            CheckList_OnMeasureItem(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)));
        return TRUE;
    case WM_DRAWITEM:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT,
                          CheckList_OnDrawItem(dialog, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)));
        return TRUE;
    case CLN_SELCHANGE: {
        // The list toggled the box; the tree decides what each box shows, and a fixed
        // package's box goes back.
        Wizard* wizard = WizardOf(dialog);
        Selection_Toggle(wizard->packages, wizard->fixed, static_cast<int>(wParam),
                         &wizard->chosen);
        ShowStates(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        // Other notifications from the list are swallowed here and do not reach the page buttons.
        if (LOWORD(wParam) == IDC_COMP_LIST && HIWORD(wParam) == LBN_SELCHANGE)
            ShowDescription(dialog);
        else if (LOWORD(wParam) == IDC_NEXT)
            OnComponentsNext(dialog);
        else if (LOWORD(wParam) != IDC_COMP_LIST)
            OnPageButton(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------
// Progress

struct ProgressPage {
    Wizard* wizard;
    HWND dialog;
    bool cancelled;
    // True while the cancel question is open, so that a second close or cancel does not open
    // another.
    bool asking;
    DWORD lastItemTick;
};

// Empties the thread's queue and returns without waiting. IsDialogMessageA gives the modeless
// dialog its Tab, Enter and Escape keys and dispatches what it takes, so such a message must not
// be dispatched again.
void PumpMessages(ProgressPage* page)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!page->dialog || !IsDialogMessageA(page->dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void OnInstallStep(void* context, const char* item, uint64_t done, uint64_t total)
{
    ProgressPage* page = static_cast<ProgressPage*>(context);
    if (page->dialog) {
        const DWORD now = GetTickCount();
        // Changes the item name at most about ten times a second, so that many small files do not
        // slow the copy with redrawing. The unsigned difference stays right when the tick count
        // wraps.
        if (now - page->lastItemTick > 100) {
            SetDlgItemTextA(page->dialog, IDC_PROGRESS_ITEM, item);
            page->lastItemTick = now;
        }
        // Scales to the gauge's range of 0 to 1000: 3 of 4 bytes give 750. A total of zero leaves
        // it at 0 and avoids the division.
        const WPARAM position = total ? static_cast<WPARAM>(done * 1000 / total) : 0;
        SendDlgItemMessageA(page->dialog, IDC_PROGRESS_GAUGE, PBM_SETPOS, position, 0);
    }
    PumpMessages(page);
}

// Pumps first, so that a click still waiting in the queue counts in this very answer. Once set,
// the flag stays set.
bool IsInstallCancelled(void* context)
{
    ProgressPage* page = static_cast<ProgressPage*>(context);
    PumpMessages(page);
    return page->cancelled;
}

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Holds a ProgressPage here, not a Wizard, so WizardOf and the helpers built on it must
        // not be used with this dialog.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SendDlgItemMessageA(dialog, IDC_PROGRESS_GAUGE, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        return TRUE;
    case WM_CLOSE:
    case WM_COMMAND:
        if (message == WM_CLOSE || LOWORD(wParam) == IDCANCEL) {
            // The copy waits while the question is open: the pump runs inside the box.
            ProgressPage* page =
                reinterpret_cast<ProgressPage*>(GetWindowLongPtrA(dialog, DWLP_USER));
            if (!page->asking && !page->cancelled) {
                page->asking = true;
                if (ShowMessage(dialog, page->wizard->instance, IDS_CONFIRM_SETUP_CANCEL,
                                MB_YESNO | MB_ICONQUESTION) == IDYES)
                    page->cancelled = true;
                page->asking = false;
            }
        }
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------
// Finish

INT_PTR CALLBACK FinishProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Keep(dialog, lParam);
        SetDlgItemTextA(dialog, IDC_FINISH_TEXT,
                        LoadText(WizardOf(dialog)->instance, IDS_DONE).c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, PAGE_NEXT);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// A missing string gives an empty result, and one longer than the buffer is cut off at 1023
// characters.
std::string LoadText(HINSTANCE instance, int id)
{
    char text[1024];
    int length = LoadStringA(instance, static_cast<UINT>(id), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// Returns the button pressed. With a detail the text is a printf format that must take one string;
// without one it is shown as it stands, percent signs included.
int ShowMessage(HWND owner, HINSTANCE instance, int id, UINT type, const char* detail)
{
    std::string text = LoadText(instance, id);
    if (detail) {
        char formatted[2048];
        snprintf(formatted, sizeof formatted, text.c_str(), detail);
        text = formatted;
    }
    return MessageBoxA(owner, text.c_str(), LoadText(instance, IDS_TITLE).c_str(), type);
}

// Back on the first page matches none of the branches, so welcome is shown again. A dialog that
// cannot be opened returns 0 or -1, which are not PageResult values, and ends the run like a
// cancel.
bool Pages_Run(Wizard* wizard)
{
    struct Page {
        int id;
        DLGPROC proc;
    } const pages[] = {{IDD_WELCOME, WelcomeProc},
                       {IDD_DESTINATION, DestinationProc},
                       {IDD_COMPONENTS, ComponentsProc},
                       {IDD_SAVER, SaverProc}};
    const int count = sizeof pages / sizeof pages[0];
    int current = 0;
    while (current < count) {
        INT_PTR result =
            DialogBoxParamA(wizard->instance, MAKEINTRESOURCEA(pages[current].id), nullptr,
                            pages[current].proc, reinterpret_cast<LPARAM>(wizard));
        if (result == PAGE_NEXT)
            ++current;
        else if (result == PAGE_BACK && current > 0)
            --current;
        else if (result != PAGE_BACK)
            return false;
    }
    return true;
}

int Pages_Install(Wizard* wizard, InstallRequest* request, std::string* error)
{
    ProgressPage page = {wizard, nullptr, false, false, 0};
    // If the dialog cannot be created the installation still runs: the callbacks test for the null
    // handle and just pump messages.
    page.dialog = CreateDialogParamA(wizard->instance, MAKEINTRESOURCEA(IDD_INSTALLING), nullptr,
                                     ProgressProc, reinterpret_cast<LPARAM>(&page));
    if (page.dialog)
        ShowWindow(page.dialog, SW_SHOW);
    // The observer points at the local page, so it is valid only until this function returns.
    request->observer = InstallObserver{OnInstallStep, IsInstallCancelled, &page};
    // Lets the new window paint before the installation takes over the thread.
    PumpMessages(&page);
    int result = Setup_Install(*request, error);
    if (page.dialog)
        DestroyWindow(page.dialog);
    return result;
}

// OK and Cancel both close this page and the result is ignored, as nothing is left to decide.
void Pages_Finish(Wizard* wizard)
{
    DialogBoxParamA(wizard->instance, MAKEINTRESOURCEA(IDD_FINISH), nullptr, FinishProc,
                    reinterpret_cast<LPARAM>(wizard));
}
