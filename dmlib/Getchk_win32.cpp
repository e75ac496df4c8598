// Which button of a radio group is checked.
#include <windows.h>

#include "dmlib_win32.h"

int GetCheckedRadioButton(HWND dialog, int firstId, int count)
{
    int checked = -1;
    for (int i = 0; i < count; ++i) {
        if (IsDlgButtonChecked(dialog, firstId + i) == BST_CHECKED)
            checked = i;
    }
    return checked;
}
