// The saver's window, full screen or in a preview, and the settings dialog's own preview:
// each plays a module at the steps a second the settings give.  The saver's window hands
// every other message to the framework, which ends the saver on the user's input.
#include "saverwindow_win32.h"

#include "monitorlayout.h"
#include "player_win32.h"

#include <windows.h>
#include <scrnsave.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr UINT_PTR kStepTimer = 1;
// The settings dialog saves while a preview plays; the preview looks for new values this
// often and shows them at once.
constexpr UINT_PTR kValuesTimer = 2;
constexpr UINT kValuesCheckMs = 1000;

struct StepClock {
    DWORD start;
    int stepsPerSecond;
    long nextStep;  // the number of the step due next
};

// One player for each monitor the window covers (the preview has one).
constexpr int kMaxScreens = 8;

struct PlayerWindow {
    Player players[kMaxScreens];
    int count;
    StepClock clock;
};

PlayerWindow g_saver;

// The timer ticks a little faster than the steps are due, so that no step waits for a
// whole extra period; which steps are due is counted from the start, so the rate stays
// steady and a tick with no step due costs next to nothing.
void StartClock(PlayerWindow* pw, HWND window, int stepsPerSecond)
{
    pw->clock.start = GetTickCount();
    pw->clock.stepsPerSecond = stepsPerSecond;
    pw->clock.nextStep = 0;
    UINT period = 1000 * 15 / (16 * stepsPerSecond);
    SetTimer(window, kStepTimer, period > 0 ? period : 1, nullptr);
}

// A step that is late is drawn at once and the missed ones are dropped, rather than
// drawn in a burst to catch up.
void OnStepTimer(PlayerWindow* pw, HWND window)
{
    DWORD elapsed = GetTickCount() - pw->clock.start;
    long due = static_cast<long>(static_cast<long long>(elapsed) * pw->clock.stepsPerSecond / 1000);
    if (due < pw->clock.nextStep)
        return;
    // The window's own context again: after a paint it is clipped to what was uncovered.
    HDC dc = GetDC(window);
    for (int i = 0; i < pw->count; ++i)
        Player_Step(&pw->players[i]);
    ReleaseDC(window, dc);
    pw->clock.nextStep = due + 1;
}

void OnPaint(HWND window, const PlayerWindow& pw)
{
    PAINTSTRUCT paint;
    if (BeginPaint(window, &paint))
        for (int i = 0; i < pw.count; ++i)
            Player_Paint(&pw.players[i], paint.rcPaint);
    EndPaint(window, &paint);
}

void CloseAll(PlayerWindow* pw)
{
    for (int i = 0; i < pw->count; ++i)
        Player_Close(&pw->players[i]);
    pw->count = 0;
}

BOOL CALLBACK NoteMonitor(HMONITOR, HDC, LPRECT rect, LPARAM param)
{
    auto* monitors = reinterpret_cast<std::vector<ScreenRect>*>(param);
    if (monitors->size() < kMaxScreens)
        monitors->push_back(ScreenRect{rect->left, rect->top, rect->right, rect->bottom});
    return TRUE;
}

// The window's areas: one per monitor full screen, the whole window in a preview.
int ScreenAreas(HWND window, RECT* areas)
{
    RECT client;
    GetClientRect(window, &client);
    areas[0] = client;
    if (fChildPreview)
        return 1;
    std::vector<ScreenRect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, NoteMonitor, reinterpret_cast<LPARAM>(&monitors));
    RECT onScreen;
    GetWindowRect(window, &onScreen);
    ScreenRect frame = {onScreen.left, onScreen.top, onScreen.right, onScreen.bottom};
    ScreenRect laidOut[kMaxScreens];
    int count = MonitorLayout_Areas(frame, monitors.data(), static_cast<int>(monitors.size()),
                                    laidOut, kMaxScreens);
    for (int i = 0; i < count; ++i)
        areas[i] = RECT{laidOut[i].left, laidOut[i].top, laidOut[i].right, laidOut[i].bottom};
    return count > 0 ? count : 1;
}

// The chosen module on the first monitor, and a copy of it on each further one.
void OnSaverCreate(HWND window)
{
    SaverSettings settings;
    SaverSettings_Load(&settings);
    RECT areas[kMaxScreens];
    int count = ScreenAreas(window, areas);
    Player_Open(&g_saver.players[0], window, areas[0], settings);
    g_saver.count = 1;
    for (int i = 1; i < count; ++i)
        Player_OpenBeside(&g_saver.players[g_saver.count++], g_saver.players[0], areas[i], i);
    StartClock(&g_saver, window, settings.stepsPerSecond);
    SetTimer(window, kValuesTimer, kValuesCheckMs, nullptr);
}

PlayerWindow* PreviewOf(HWND preview)
{
    return reinterpret_cast<PlayerWindow*>(GetWindowLongPtrA(preview, GWLP_USERDATA));
}

LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlayerWindow* pw = PreviewOf(window);
    switch (message) {
    case WM_CREATE: {
        pw = new (std::nothrow) PlayerWindow();
        if (!pw)
            return -1;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pw));
        return 0;
    }
    case WM_TIMER:
        if (pw && wParam == kStepTimer)
            OnStepTimer(pw, window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (pw)
            OnPaint(window, *pw);
        else
            ValidateRect(window, nullptr);
        return 0;
    case WM_DESTROY:
        if (pw) {
            KillTimer(window, kStepTimer);
            CloseAll(pw);
            delete pw;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

const char Preview_ClassName[] = "DuskmerePreview";

int Preview_Register(HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;  // the module draws into it, step after step
    wc.lpfnWndProc = PreviewProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = Preview_ClassName;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

int Preview_Play(HWND preview, const ModuleChoice& choice, const int32_t* values,
                 const LegacySound& sound, int stepsPerSecond, char* reason, size_t reasonSize)
{
    PlayerWindow* pw = PreviewOf(preview);
    if (reasonSize > 0)
        reason[0] = '\0';
    if (!pw)
        return 0;
    Preview_Stop(preview);
    RECT area;
    GetClientRect(preview, &area);
    pw->count = 1;
    int playing = Player_OpenChoice(&pw->players[0], preview, area, choice, values, &sound);
    if (!playing)
        lstrcpynA(reason, pw->players[0].line, static_cast<int>(reasonSize));
    StartClock(pw, preview, stepsPerSecond);
    InvalidateRect(preview, nullptr, FALSE);
    return playing;
}

void Preview_SetValues(HWND preview, const int32_t* values, const LegacySound& sound)
{
    PlayerWindow* pw = PreviewOf(preview);
    if (pw && pw->count > 0)
        Player_SetValues(&pw->players[0], values, sound);
}

void Preview_Stop(HWND preview)
{
    PlayerWindow* pw = PreviewOf(preview);
    if (!pw)
        return;
    KillTimer(preview, kStepTimer);
    CloseAll(pw);
    InvalidateRect(preview, nullptr, FALSE);
}

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnSaverCreate(window);
        break;
    case WM_TIMER:
        if (wParam == kStepTimer) {
            OnStepTimer(&g_saver, window);
            return 0;
        }
        if (wParam == kValuesTimer) {
            for (int i = 0; i < g_saver.count; ++i)
                Player_ReloadValues(&g_saver.players[i]);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;  // painting makes uncovered parts black
    case WM_PAINT:
        OnPaint(window, g_saver);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kStepTimer);
        KillTimer(window, kValuesTimer);
        CloseAll(&g_saver);
        break;
    default:
        break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}
