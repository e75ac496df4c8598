// The check list: an owner-drawn list box whose items carry a three-state check box.
// The list box keeps selection, scrolling and its own notifications; the check list
// adds the boxes, toggles them on a press in the check column or on Space, and tells the
// parent of every toggle by a posted CLN_SELCHANGE, so that the parent sees it after the
// list box has finished with the click or key.
#include <windows.h>

#include <stdlib.h>

#include "dmlib_win32.h"

namespace {

const char kParamsProperty[] = "CheckList:Params";
// An item text and its terminator.
const int kItemTextSize = CL_MAX_ITEM_TEXT + 1;

void ReleaseImages(CheckListParams* params)
{
    HBITMAP* images[] = {&params->hbmChecked, &params->hbmUnchecked, &params->hbmGrayed};
    for (HBITMAP* image : images) {
        if (*image)
            DeleteObject(*image);
        *image = NULL;
    }
}

bool MakeImages(CheckListParams* params)
{
    params->hbmChecked = GetOBMCheckBoxBitmap(1);
    if (params->hbmChecked)
        params->hbmUnchecked = GetOBMCheckBoxBitmap(2);
    if (params->hbmUnchecked)
        params->hbmGrayed = CreateGrayedBitmap(params->hbmChecked);
    BITMAP box = {};
    if (!params->hbmGrayed || !GetObjectA(params->hbmChecked, sizeof box, &box))
        return false;
    params->boxWidth = box.bmWidth;
    params->boxHeight = box.bmHeight;
    return true;
}

void InvalidateItem(HWND list, int position)
{
    RECT item;
    if (SendMessageA(list, LB_GETITEMRECT, (WPARAM)position, (LPARAM)&item) != LB_ERR)
        InvalidateRect(list, &item, TRUE);
}

// A position without a state (outside 0 to 499) is not toggled and nobody is told.
void Toggle(HWND list, CheckListParams* params, int position)
{
    CL_SelState state =
        CheckListModel_ToggledState(CheckListModel_GetState(params->selState, position));
    if (!CheckListModel_SetState(params->selState, position, state))
        return;
    InvalidateItem(list, position);
    PostMessageA(params->hwndParent, CLN_SELCHANGE, (WPARAM)position, (LPARAM)state);
}

// Space toggles the item at the caret, but only while something is selected: an empty
// selection means the user has not reached an item yet.
void OnSpace(HWND list, CheckListParams* params)
{
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) < 0)
        return;
    Toggle(list, params, (int)SendMessageA(list, LB_GETCARETINDEX, 0, 0));
}

int ItemAtPoint(HWND list, POINT point)
{
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int position = 0; position < count; ++position) {
        RECT item;
        if (SendMessageA(list, LB_GETITEMRECT, (WPARAM)position, (LPARAM)&item) != LB_ERR &&
            PtInRect(&item, point))
            return position;
    }
    return -1;
}

void OnPress(HWND list, CheckListParams* params, LPARAM lParam)
{
    POINT point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    int position = ItemAtPoint(list, point);
    if (position < 0)
        return;
    int itemHeight = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    if (CheckListModel_IsToggleHit(position, point.x, itemHeight))
        Toggle(list, params, position);
}

LRESULT OnDestroy(HWND list, CheckListParams* params, WPARAM wParam, LPARAM lParam)
{
    RemovePropA(list, kParamsProperty);
    ReleaseImages(params);
    WNDPROC own = params->prevWndProc;
    SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)own);
    LRESULT answer = CallWindowProcA(own, list, WM_DESTROY, wParam, lParam);
    free(params);
    return answer;
}

UINT FrameStyle(CL_SelState state, bool disabled)
{
    UINT style = DFCS_BUTTONCHECK;
    if (state == CL_Checked)
        style = DFCS_BUTTONCHECK | DFCS_CHECKED;
    else if (state == CL_Indeterminate)
        style = DFCS_BUTTON3STATE | DFCS_CHECKED;
    return disabled ? style | DFCS_INACTIVE : style;
}

void FillWithSystemColour(HDC dc, const RECT* rect, int colour)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    if (brush) {
        FillRect(dc, rect, brush);
        DeleteObject(brush);
    }
}

// A list box that was filled behind the check list's back may hold longer texts than
// the check list keeps; those are read into a block of their own size.
void DrawItemText(const DRAWITEMSTRUCT* draw, const RECT* area)
{
    LRESULT length = SendMessageA(draw->hwndItem, LB_GETTEXTLEN, draw->itemID, 0);
    if (length < 0)
        return;
    char local[kItemTextSize];
    char* text = length < kItemTextSize ? local : (char*)malloc((size_t)length + 1);
    if (!text)
        return;
    text[0] = '\0';
    if (SendMessageA(draw->hwndItem, LB_GETTEXT, draw->itemID, (LPARAM)text) >= 0) {
        RECT textArea = *area;
        DrawTextA(draw->hDC, text, -1, &textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (text != local)
        free(text);
}

void DrawItem(const DRAWITEMSTRUCT* draw)
{
    const RECT& row = draw->rcItem;
    const int height = row.bottom - row.top;
    const bool disabled = (draw->itemState & ODS_DISABLED) != 0;
    const bool selected = !disabled && (draw->itemState & ODS_SELECTED) != 0;

    FillWithSystemColour(draw->hDC, &row, selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);

    // A list that is no check list still gets its rows drawn, only without boxes.
    const CheckListParams* params = GetCheckListParams(draw->hwndItem);
    if (params) {
        RECT box;
        box.left = row.left + CheckListModel_BoxOffset(height, params->boxWidth);
        box.top = row.top + CheckListModel_BoxOffset(height, params->boxHeight);
        box.right = box.left + params->boxWidth;
        box.bottom = box.top + params->boxHeight;
        CL_SelState state = CheckListModel_GetState(params->selState, (int)draw->itemID);
        DrawFrameControl(draw->hDC, &box, DFC_BUTTON, FrameStyle(state, disabled));
    }

    int textColour = disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    COLORREF oldColour = SetTextColor(draw->hDC, GetSysColor(textColour));
    int oldMode = SetBkMode(draw->hDC, TRANSPARENT);
    RECT textArea = row;
    textArea.left += height;
    DrawItemText(draw, &textArea);
    SetBkMode(draw->hDC, oldMode);
    SetTextColor(draw->hDC, oldColour);
}

}  // namespace

CheckListParams* GetCheckListParams(HWND list)
{
    return (CheckListParams*)GetPropA(list, kParamsProperty);
}

BOOL CheckList_Init(HWND list)
{
    // A second start would stack a second record on the first and lose it.
    if (!IsWindow(list) || GetCheckListParams(list))
        return FALSE;
    CheckListParams* params = (CheckListParams*)calloc(1, sizeof(CheckListParams));
    if (!params)
        return FALSE;
    if (MakeImages(params)) {
        params->hwndParent = GetParent(list);
        // The record is in place before the new procedure, which finds it there.
        if (SetPropA(list, kParamsProperty, params)) {
            params->prevWndProc =
                (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)CheckListSubclassProc);
            if (params->prevWndProc)
                return TRUE;
            RemovePropA(list, kParamsProperty);
        }
    }
    ReleaseImages(params);
    free(params);
    return FALSE;
}

LRESULT CALLBACK CheckListSubclassProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    CheckListParams* params = GetCheckListParams(list);
    if (!params)
        return DefWindowProcA(list, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        return OnDestroy(list, params, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            OnSpace(list, params);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnPress(list, params, lParam);
        break;
    }
    return CallWindowProcA(params->prevWndProc, list, message, wParam, lParam);
}

int CheckList_AddItem(HWND list, const char* text, CL_SelState state)
{
    CheckListParams* params = GetCheckListParams(list);
    if (!params)
        return -1;
    if (!CheckListModel_HasRoom((int)SendMessageA(list, LB_GETCOUNT, 0, 0)))
        return -1;
    char kept[kItemTextSize];
    DmText_Copy(kept, text ? text : "", sizeof kept);
    int position = (int)SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)kept);
    if (position >= 0)
        CheckListModel_SetState(params->selState, position, state);
    return position;
}

CL_SelState CheckList_GetItemSelState(HWND list, int position)
{
    CheckListParams* params = GetCheckListParams(list);
    return params ? CheckListModel_GetState(params->selState, position) : CL_Unchecked;
}

void CheckList_SetSelState(HWND list, int position, CL_SelState state)
{
    CheckListParams* params = GetCheckListParams(list);
    if (params && CheckListModel_SetState(params->selState, position, state))
        InvalidateItem(list, position);
}

int CheckList_GetSelCount(HWND list)
{
    CheckListParams* params = GetCheckListParams(list);
    if (!params)
        return 0;
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    return CheckListModel_CountSelected(params->selState, count);
}

BOOL CheckList_OnMeasureItem(HWND dialog, MEASUREITEMSTRUCT* measure)
{
    if (!measure || measure->CtlType != ODT_LISTBOX)
        return FALSE;
    HWND list = GetDlgItem(dialog, (int)measure->CtlID);
    HDC dc = list ? GetDC(list) : NULL;
    if (!dc)
        return FALSE;
    // The device context as the list box hands it out, without the dialog's font: rows
    // are one line of the system font high, whatever font the dialog gives its controls.
    TEXTMETRICA metrics = {};
    BOOL measured = GetTextMetricsA(dc, &metrics);
    ReleaseDC(list, dc);
    RECT window;
    if (!measured || !GetWindowRect(list, &window))
        return FALSE;
    measure->itemHeight = (UINT)(metrics.tmHeight + 2 * metrics.tmExternalLeading);
    measure->itemWidth = (UINT)(window.right - window.left);
    return TRUE;
}

BOOL CheckList_OnDrawItem(HWND, DRAWITEMSTRUCT* draw)
{
    if (!draw || draw->CtlType != ODT_LISTBOX)
        return FALSE;
    // The whole item is drawn whatever changed, so that a focus or selection change
    // cannot leave a stale box behind.
    if ((int)draw->itemID >= 0)
        DrawItem(draw);
    if (draw->itemState & ODS_FOCUS)
        DrawFocusRect(draw->hDC, &draw->rcItem);
    return TRUE;
}
