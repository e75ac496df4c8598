// The saver's window, full screen or in a preview: it plays the chosen module at the
// steps a second the settings give, and hands every other message to the framework,
// which ends the saver on the user's input.
#include "player_win32.h"

#include <windows.h>
#include <scrnsave.h>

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

Player g_player;
StepClock g_clock;

void Present(HWND window)
{
    HDC dc = GetDC(window);
    if (dc) {
        Player_Present(&g_player, dc);
        ReleaseDC(window, dc);
    }
}

void OnCreate(HWND window)
{
    SaverSettings settings;
    SaverSettings_Load(&settings);
    Player_Open(&g_player, window, settings);
    g_clock.start = GetTickCount();
    g_clock.stepsPerSecond = settings.stepsPerSecond;
    g_clock.nextStep = 0;
    // The timer ticks a little faster than the steps are due, so that no step waits for
    // a whole extra period; which steps are due is counted from the start, so the rate
    // stays steady and a tick with no step due costs next to nothing.
    UINT period = 1000 * 15 / (16 * settings.stepsPerSecond);
    SetTimer(window, kStepTimer, period > 0 ? period : 1, nullptr);
    SetTimer(window, kValuesTimer, kValuesCheckMs, nullptr);
}

// A step that is late is drawn at once and the missed ones are dropped, rather than
// drawn in a burst to catch up.
void OnTimer(HWND window)
{
    DWORD elapsed = GetTickCount() - g_clock.start;
    long due = static_cast<long>(static_cast<long long>(elapsed) * g_clock.stepsPerSecond / 1000);
    if (due < g_clock.nextStep)
        return;
    Player_Step(&g_player);
    g_clock.nextStep = due + 1;
    Present(window);
}

void OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc)
        Player_Present(&g_player, dc);
    EndPaint(window, &paint);
}

}  // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        break;
    case WM_TIMER:
        if (wParam == kStepTimer) {
            OnTimer(window);
            return 0;
        }
        if (wParam == kValuesTimer) {
            Player_ReloadValues(&g_player);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;  // the canvas covers every pixel
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kStepTimer);
        KillTimer(window, kValuesTimer);
        Player_Close(&g_player);
        break;
    default:
        break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}
