// The progress bar of a long walk, moved only when a new position would show: a message
// to the progress thread per file would cost more than the deletion itself.
#include <windows.h>

#include <commctrl.h>

#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

struct ProgressGauge {
    int depth;
    HWND bar;
    uint32_t range;
    uint32_t width;
    uint32_t unit;  // pixels per step the bar draws: 1, or a whole block
    uint32_t lastSent;
    uint32_t lastSeen;
    DWORD sentAt;  // GetTickCount of the last position sent
    bool anySent;
    bool pending;
};
ProgressGauge g_gauge;

// What the bar draws for a position: the pixels filled, or for a bar of blocks the
// blocks begun (a block is drawn whole once the fill reaches into it).
uint32_t DrawnSteps(uint32_t position)
{
    if (g_gauge.range == 0)
        return 0;
    if (position > g_gauge.range)
        position = g_gauge.range;
    const uint32_t filled =
        static_cast<uint32_t>(static_cast<uint64_t>(position) * g_gauge.width / g_gauge.range);
    return (filled + g_gauge.unit - 1) / g_gauge.unit;
}

// Drawing a step takes the bar's thread about 10 ms where the display is remote, while a
// fast load moves the bar by a step every millisecond or two: steps closer than this are
// drawn together, so that the bar keeps up and the worker never waits for it.
const DWORD kStepIntervalMs = 50;

bool IsStepDue()
{
    return GetTickCount() - g_gauge.sentAt >= kStepIntervalMs;
}

void SendPosition(uint32_t position)
{
    ProgDlg_SetProgressPos(static_cast<int>(position));
    g_gauge.sentAt = GetTickCount();
    g_gauge.lastSent = position;
    g_gauge.anySent = true;
    g_gauge.pending = false;
}

}  // namespace

void UninstProgress_Begin(void)
{
    if (g_gauge.depth++ > 0)
        return;
    HWND dialog = ProgDlg_GetHandle();
    g_gauge.bar = dialog ? GetDlgItem(dialog, IDC_PROGRESS_BAR) : nullptr;
    g_gauge.range = 0;
    g_gauge.width = 0;
    g_gauge.anySent = false;
    g_gauge.pending = false;
    if (g_gauge.bar) {
        g_gauge.range = static_cast<uint32_t>(SendMessageA(g_gauge.bar, PBM_GETRANGE, FALSE, 0));
        RECT client;
        if (GetClientRect(g_gauge.bar, &client) && client.right > 0)
            g_gauge.width = static_cast<uint32_t>(client.right);
        // A bar without the smooth style draws blocks two thirds of its height wide,
        // two pixels apart.
        g_gauge.unit = 1;
        if (!(GetWindowLongA(g_gauge.bar, GWL_STYLE) & PBS_SMOOTH) && client.bottom > 0)
            g_gauge.unit = static_cast<uint32_t>(MulDiv(client.bottom, 2, 3)) + 2;
    }
}

void UninstProgress_Set(uint32_t position)
{
    if (g_gauge.depth == 0 || !g_gauge.bar || g_gauge.width == 0) {
        ProgDlg_SetProgressPos(static_cast<int>(position));
        return;
    }
    g_gauge.lastSeen = position;
    if (!g_gauge.anySent || (DrawnSteps(position) != DrawnSteps(g_gauge.lastSent) && IsStepDue()))
        SendPosition(position);
    else
        g_gauge.pending = position != g_gauge.lastSent;
}

void UninstProgress_End(void)
{
    if (g_gauge.depth == 0 || --g_gauge.depth > 0)
        return;
    if (g_gauge.pending)
        SendPosition(g_gauge.lastSeen);
    g_gauge.bar = nullptr;
}
