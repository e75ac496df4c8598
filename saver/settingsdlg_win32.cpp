// The settings dialog: a picker of the modules beside the saver, in the suite's folder and
// in a folder the user names, the chosen module's own controls built from its
// descriptors in the user's language, its about text, a live preview that plays it with
// the values as they stand, and the animation's steps a second.  Choosing a module tries
// it at once and says why when it cannot play.  OK saves everything; the next run of the
// saver hands the values to the module.
#include "controlvalues.h"
#include "legacybridge_win32.h"
#include "modulecontrols_win32.h"
#include "modulelist_win32.h"
#include "player_win32.h"
#include "saver_resource.h"
#include "saversettings_win32.h"
#include "saverwindow_win32.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <scrnsave.h>

#include <cstdio>
#include <cstring>

namespace {

// As many rows as the dialog's frame holds; a module with more controls keeps the values
// of the others as they are.
constexpr int kMaxRows = 6;
// Dialog units of one row of a control inside the frame.
constexpr int kRowHeight = 18;
constexpr int kLabelWidth = 80;
constexpr int kInputWidth = 110;
constexpr int kValueWidth = 36;
constexpr int kGap = 4;
constexpr uint16_t kMaxVolume = 100;

// What a row of the dialog sets: one of the module's controls, or an old module's sound.
enum RowTarget {
    RowTarget_Control,
    RowTarget_Volume,
    RowTarget_Mute,
};

struct Row {
    ControlDesc desc;
    int32_t value;
    RowTarget target;
    int control;  // RowTarget_Control: the control's index
};

struct SettingsState {
    SaverSettings settings;
    ModulePlaces places;
    ModuleList list;
    int shownChoice;               // index into list of the module whose controls are shown
    bool readable;                 // its controls could be read
    bool playable;                 // it plays in the preview
    char reason[Player_LineSize];  // why it does not
    ModuleControls controls;
    bool usesSound;  // an old module that plays sound
    LegacySound sound;
    Row rows[kMaxRows];
    int rowCount;
};

SettingsState g_state;

void SetMessage(HWND dialog, int id, const char* argument)
{
    char text[Player_LineSize];
    text[0] = '\0';
    if (id)
        Saver_Message(id, argument, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_MESSAGE, text);
}

// A rectangle in dialog units turned into the dialog's pixels.
RECT DialogRect(HWND dialog, int left, int top, int width, int height)
{
    RECT rect = {left, top, left + width, top + height};
    MapDialogRect(dialog, &rect);
    return rect;
}

HWND MakeControl(HWND dialog, const char* className, const char* text, DWORD style, int id,
                 const RECT& at)
{
    HWND control =
        CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                        at.right - at.left, at.bottom - at.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hMainInstance, nullptr);
    if (control)
        SendMessageA(control, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

void ShowSliderValue(HWND dialog, int index)
{
    const ControlDesc& desc = g_state.rows[index].desc;
    int value =
        static_cast<int>(SendDlgItemMessageA(dialog, IDC_CONTROL_INPUT(index), TBM_GETPOS, 0, 0));
    char text[32];
    snprintf(text, sizeof text, "%d%s", value, desc.units);
    SetDlgItemTextA(dialog, IDC_CONTROL_VALUE(index), text);
}

void MakeRow(HWND dialog, int index, int left, int top)
{
    const ControlDesc& desc = g_state.rows[index].desc;
    int32_t value = g_state.rows[index].value;
    if (desc.kind == ControlKind_CheckBox) {
        MakeControl(dialog, "BUTTON", desc.label, BS_AUTOCHECKBOX | WS_TABSTOP,
                    IDC_CONTROL_INPUT(index),
                    DialogRect(dialog, left, top, kLabelWidth + kInputWidth, 12));
        CheckDlgButton(dialog, IDC_CONTROL_INPUT(index), value ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    MakeControl(dialog, "STATIC", desc.label, SS_LEFT | SS_NOPREFIX, IDC_CONTROL_LABEL(index),
                DialogRect(dialog, left, top + 2, kLabelWidth, 10));
    HWND slider = MakeControl(dialog, TRACKBAR_CLASSA, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP,
                              IDC_CONTROL_INPUT(index),
                              DialogRect(dialog, left + kLabelWidth + kGap, top, kInputWidth, 14));
    MakeControl(
        dialog, "STATIC", "", SS_LEFT | SS_NOPREFIX, IDC_CONTROL_VALUE(index),
        DialogRect(dialog, left + kLabelWidth + kInputWidth + 2 * kGap, top + 2, kValueWidth, 10));
    SendMessageA(slider, TBM_SETRANGEMIN, FALSE, desc.minimum);
    SendMessageA(slider, TBM_SETRANGEMAX, FALSE, desc.maximum);
    SendMessageA(slider, TBM_SETPOS, TRUE, value);
    ShowSliderValue(dialog, index);
}

void DestroyRows(HWND dialog)
{
    for (int i = 0; i < kMaxRows; ++i) {
        const int ids[] = {IDC_CONTROL_LABEL(i), IDC_CONTROL_INPUT(i), IDC_CONTROL_VALUE(i)};
        for (int id : ids)
            if (HWND control = GetDlgItem(dialog, id))
                DestroyWindow(control);
    }
    g_state.rowCount = 0;
}

// The frame's inside, in dialog units, where the rows go.
void RowArea(HWND dialog, int* left, int* top)
{
    RECT frame;
    GetWindowRect(GetDlgItem(dialog, IDC_CONTROLS), &frame);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    RECT unit = {0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    *left = frame.left * 4 / unit.right + 2 * kGap;
    *top = frame.top * 8 / unit.bottom + 12;
}

struct RtfSource {
    const char* next;
    size_t left;
};

DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given)
{
    auto* source = reinterpret_cast<RtfSource*>(cookie);
    size_t n = source->left < static_cast<size_t>(wanted) ? source->left : wanted;
    memcpy(buffer, source->next, n);
    source->next += n;
    source->left -= n;
    *given = static_cast<LONG>(n);
    return 0;
}

void ShowAbout(HWND dialog)
{
    HWND about = GetDlgItem(dialog, IDC_ABOUT);
    SetWindowTextA(about, "");
    const char* rtf;
    size_t size;
    if (!g_state.controls.module.library ||
        !DisplayModule_AboutRtf(g_state.controls.module, &rtf, &size))
        return;
    RtfSource source = {rtf, size};
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, ReadRtf};
    SendMessageA(about, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

// The controls an old module shows and whether it plays sound, as the bridge finds out
// by asking the module; without the bridge every control shows and there is no sound.
int OldModuleMask(const ModuleChoice& choice)
{
    LegacyBridge bridge;
    char culprit[MAX_PATH];
    if (!LegacyBridge_Load(&bridge, culprit, sizeof culprit))
        return Relic32_ControlMask;
    int mask = bridge.visibility(choice.path, g_state.controls.values);
    LegacyBridge_Free(&bridge);
    return mask < 0 ? Relic32_ControlMask : mask;
}

Row SoundRow(RowTarget target, int labelId, int32_t value)
{
    Row row = {};
    row.target = target;
    row.value = value;
    row.desc.kind = target == RowTarget_Volume ? ControlKind_Slider : ControlKind_CheckBox;
    if (!LoadStringA(hMainInstance, labelId, row.desc.label, sizeof row.desc.label))
        row.desc.label[0] = '\0';
    if (target == RowTarget_Volume) {
        row.desc.maximum = kMaxVolume;
        lstrcpynA(row.desc.units, "%", sizeof row.desc.units);
    }
    return row;
}

void AddRow(const Row& row)
{
    if (g_state.rowCount < kMaxRows)
        g_state.rows[g_state.rowCount++] = row;
}

// Reads the chosen module's controls and values into rows; shows a fault, or why there
// is nothing to set, in the message line.
void LoadChoice(HWND dialog, const ModuleChoice& choice)
{
    int fault = 0;
    g_state.readable = ModuleControls_Open(choice, &g_state.controls, &fault) != 0;
    if (!g_state.readable) {
        SetMessage(dialog, fault, choice.path);
        return;
    }
    int mask = choice.old ? OldModuleMask(choice) : Relic32_ControlMask;
    bool cut = false;
    for (int i = 0; i < g_state.controls.count; ++i) {
        if (choice.old && !(mask & (1 << i)))
            continue;
        cut = cut || g_state.rowCount == kMaxRows;
        AddRow(Row{g_state.controls.desc[i], g_state.controls.values[i], RowTarget_Control, i});
    }
    g_state.usesSound = choice.old && (mask & Relic32_UsesSound);
    if (g_state.usesSound) {
        g_state.sound = LegacySound_Load(choice.path);
        AddRow(SoundRow(RowTarget_Volume, IDS_VOLUME, g_state.sound.volume));
        AddRow(SoundRow(RowTarget_Mute, IDS_MUTE, g_state.sound.mute));
    }
    if (g_state.rowCount == 0)
        SetMessage(dialog, IDS_NO_SETTINGS, ModuleChoice_Name(choice));
    else if (cut)
        SetMessage(dialog, IDS_TOO_MANY_CONTROLS, ModuleChoice_Name(choice));
    else
        SetMessage(dialog, 0, nullptr);
}

// Tries the shown module in the preview with the values as they stand; its reason
// replaces any notice when it cannot play.
void PlayShown(HWND dialog)
{
    HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
    g_state.playable = false;
    g_state.reason[0] = '\0';
    if (g_state.shownChoice < 0 || g_state.shownChoice >= g_state.list.count) {
        Preview_Stop(preview);
        return;
    }
    const ModuleChoice& choice = g_state.list.choices[g_state.shownChoice];
    const int32_t* values = g_state.readable ? g_state.controls.values : nullptr;
    g_state.playable =
        Preview_Play(preview, choice, values, g_state.sound, g_state.settings.stepsPerSecond,
                     g_state.reason, sizeof g_state.reason) != 0;
    if (!g_state.playable)
        SetDlgItemTextA(dialog, IDC_MESSAGE, g_state.reason);
}

void ShowChoice(HWND dialog, int index)
{
    DestroyRows(dialog);
    ModuleControls_Close(&g_state.controls);
    g_state.readable = false;
    g_state.usesSound = false;
    g_state.sound = LegacySound{100, 0};
    g_state.shownChoice = index;
    if (index >= 0 && index < g_state.list.count) {
        LoadChoice(dialog, g_state.list.choices[index]);
    } else {
        char folders[ModulePlaces_Max * MAX_PATH];
        ModulePlaces_Describe(g_state.places, folders, sizeof folders);
        SetMessage(dialog, IDS_NO_MODULE, folders);
    }
    int left, top;
    RowArea(dialog, &left, &top);
    for (int i = 0; i < g_state.rowCount; ++i)
        MakeRow(dialog, i, left, top + i * kRowHeight);
    ShowAbout(dialog);
    PlayShown(dialog);
}

// The module the settings name as it stands now; with none, the first one that plays.
int StartingChoice(HWND dialog)
{
    int stored = ModuleList_FindStored(&g_state.list, g_state.settings.module);
    if (stored >= 0 || g_state.list.count == 0)
        return stored;
    for (int i = 0; i < g_state.list.count; ++i) {
        ShowChoice(dialog, i);
        if (g_state.playable)
            return i;
    }
    return 0;
}

// Where a module lies, as the picker shows it after the name.
void PlaceText(const ModuleChoice& choice, char* out, size_t outSize)
{
    static const int kPlaceIds[] = {IDS_PLACE_SAVER, IDS_PLACE_SUITE, IDS_PLACE_FOLDER,
                                    IDS_PLACE_FOLDER};
    char folder[MAX_PATH];
    lstrcpynA(folder, choice.path, static_cast<int>(choice.nameAt + 1));
    Saver_Message(kPlaceIds[choice.place], folder, out, outSize);
}

void FillPicker(HWND dialog, int select)
{
    HWND picker = GetDlgItem(dialog, IDC_MODULE);
    SendMessageA(picker, CB_RESETCONTENT, 0, 0);
    char oldMark[64];
    if (!LoadStringA(hMainInstance, IDS_OLD_MARK, oldMark, sizeof oldMark))
        oldMark[0] = '\0';
    for (int i = 0; i < g_state.list.count; ++i) {
        const ModuleChoice& choice = g_state.list.choices[i];
        char place[MAX_PATH + 64], item[2 * MAX_PATH + 128];
        PlaceText(choice, place, sizeof place);
        snprintf(item, sizeof item, "%s%s%s", ModuleChoice_Name(choice), choice.old ? oldMark : "",
                 place);
        SendMessageA(picker, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageA(picker, CB_SETCURSEL, select, 0);
    ShowChoice(dialog, select);
}

// The list is kept in the order of the picker: no sorting by the combo box.
void ListModules(HWND dialog)
{
    ModulePlaces_Find(g_state.settings.moduleFolder, &g_state.places);
    ModuleList_Find(g_state.places, &g_state.list);
    FillPicker(dialog, StartingChoice(dialog));
}

BOOL OnInitDialog(HWND dialog)
{
    memset(&g_state, 0, sizeof g_state);
    SaverSettings_Load(&g_state.settings);
    SetDlgItemTextA(dialog, IDC_MODULE_FOLDER, g_state.settings.moduleFolder);
    SendDlgItemMessageA(dialog, IDC_MODULE_FOLDER, EM_LIMITTEXT, MAX_PATH - 1, 0);
    SetDlgItemInt(dialog, IDC_STEPS, g_state.settings.stepsPerSecond, FALSE);
    SendDlgItemMessageA(dialog, IDC_STEPS, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageA(dialog, IDC_ABOUT, EM_SETREADONLY, TRUE, 0);
    ListModules(dialog);
    return TRUE;
}

void OnListFolder(HWND dialog)
{
    GetDlgItemTextA(dialog, IDC_MODULE_FOLDER, g_state.settings.moduleFolder,
                    sizeof g_state.settings.moduleFolder);
    ListModules(dialog);
}

// The rows' values as the user left them, back into the module's values and the sound.
void ReadRows(HWND dialog)
{
    for (int i = 0; i < g_state.rowCount; ++i) {
        const Row& row = g_state.rows[i];
        int32_t value;
        if (row.desc.kind == ControlKind_CheckBox)
            value = IsDlgButtonChecked(dialog, IDC_CONTROL_INPUT(i)) == BST_CHECKED;
        else
            value = static_cast<int32_t>(
                SendDlgItemMessageA(dialog, IDC_CONTROL_INPUT(i), TBM_GETPOS, 0, 0));
        value = ControlValue_Clamp(row.desc, value);
        if (row.target == RowTarget_Control)
            g_state.controls.values[row.control] = value;
        else if (row.target == RowTarget_Volume)
            g_state.sound.volume = value;
        else
            g_state.sound.mute = value;
    }
}

int StepsFromDialog(HWND dialog, int current)
{
    BOOL number = FALSE;
    UINT steps = GetDlgItemInt(dialog, IDC_STEPS, &number, FALSE);
    if (!number)
        return current;
    return steps < SaverSettings_MinSteps ? SaverSettings_MinSteps
        : steps > SaverSettings_MaxSteps  ? SaverSettings_MaxSteps
                                          : static_cast<int>(steps);
}

// A module that cannot play is kept only when the user says so.
bool KeepUnplayable(HWND dialog, const ModuleChoice& choice)
{
    if (g_state.playable)
        return true;
    char format[Player_LineSize], question[2 * Player_LineSize];
    if (!LoadStringA(hMainInstance, IDS_KEEP_UNPLAYABLE, format, sizeof format))
        lstrcpynA(format, "%s\n%s", sizeof format);
    snprintf(question, sizeof question, format, ModuleChoice_Name(choice), g_state.reason);
    return MessageBoxA(dialog, question, szName, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
        IDYES;
}

void OnOk(HWND dialog)
{
    SaverSettings& settings = g_state.settings;
    GetDlgItemTextA(dialog, IDC_MODULE_FOLDER, settings.moduleFolder, sizeof settings.moduleFolder);
    settings.stepsPerSecond = StepsFromDialog(dialog, settings.stepsPerSecond);
    bool saved = true;
    if (g_state.shownChoice >= 0 && g_state.shownChoice < g_state.list.count) {
        const ModuleChoice& choice = g_state.list.choices[g_state.shownChoice];
        if (!KeepUnplayable(dialog, choice))
            return;
        ModuleList_StoredName(choice, settings.module, sizeof settings.module);
        ReadRows(dialog);
        if (g_state.readable && g_state.controls.count > 0)
            saved = ModuleValues_Save(choice.path, g_state.controls.values, g_state.controls.count);
        if (g_state.usesSound)
            saved = LegacySound_Save(choice.path, g_state.sound) && saved;
    }
    saved = SaverSettings_Save(settings) && saved;
    if (!saved) {
        SetMessage(dialog, IDS_CANNOT_SAVE, "HKEY_CURRENT_USER\\Software\\Duskmere\\Saver");
        return;
    }
    EndDialog(dialog, IDOK);
}

// The values as they stand reach the preview at once.
void OnValueChanged(HWND dialog)
{
    if (!g_state.playable)
        return;
    ReadRows(dialog);
    Preview_SetValues(GetDlgItem(dialog, IDC_PREVIEW), g_state.controls.values, g_state.sound);
}

BOOL OnCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case IDOK:
        OnOk(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case IDC_LIST_FOLDER:
        if (code == BN_CLICKED)
            OnListFolder(dialog);
        return TRUE;
    case IDC_MODULE:
        if (code == CBN_SELCHANGE)
            ShowChoice(
                dialog,
                static_cast<int>(SendDlgItemMessageA(dialog, IDC_MODULE, CB_GETCURSEL, 0, 0)));
        return TRUE;
    default:
        // A check box of the module's rows.
        if (id >= IDC_CONTROL_BASE && code == BN_CLICKED)
            OnValueChanged(dialog);
        return FALSE;
    }
}

void OnSliderMoved(HWND dialog, HWND slider)
{
    for (int i = 0; i < g_state.rowCount; ++i)
        if (GetDlgItem(dialog, IDC_CONTROL_INPUT(i)) == slider)
            ShowSliderValue(dialog, i);
    OnValueChanged(dialog);
}

}  // namespace

WINBOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
        OnSliderMoved(dialog, reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_DESTROY:
        Preview_Stop(GetDlgItem(dialog, IDC_PREVIEW));
        ModuleControls_Close(&g_state.controls);
        return FALSE;
    default:
        return FALSE;
    }
}

// The dialog's sliders come from the common controls, its about text from the rich text
// control, its preview from the saver; all must be there before the dialog is made.  The
// rich text library stays loaded for the life of the process.
WINBOOL WINAPI RegisterDialogClasses(HANDLE)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&classes) || !Preview_Register(hMainInstance))
        return FALSE;
    return LoadLibraryA("riched20.dll") != nullptr;
}
