// The saver's window, full screen or in a preview, and the settings dialog's own preview:
// each plays a module at the steps a second the settings give.  The saver's window hands
// every other message to the framework, which ends the saver on the user's input.
#include "saverwindow_win32.h"

#include "player_win32.h"

#include <windows.h>
#include <scrnsave.h>

#include <cstring>
#include <new>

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

struct PlayerWindow {
    Player player;
    StepClock clock;
};

PlayerWindow g_saver;

void Present(HWND window, const Player& player)
{
    HDC dc = GetDC(window);
    if (dc) {
        Player_Present(&player, dc);
        ReleaseDC(window, dc);
    }
}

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
    Player_Step(&pw->player);
    pw->clock.nextStep = due + 1;
    Present(window, pw->player);
}

void OnPaint(HWND window, const Player& player)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc)
        Player_Present(&player, dc);
    EndPaint(window, &paint);
}

void OnSaverCreate(HWND window)
{
    SaverSettings settings;
    SaverSettings_Load(&settings);
    Player_Open(&g_saver.player, window, settings);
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
            OnPaint(window, pw->player);
        else
            ValidateRect(window, nullptr);
        return 0;
    case WM_DESTROY:
        if (pw) {
            KillTimer(window, kStepTimer);
            Player_Close(&pw->player);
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
    int playing = Player_OpenChoice(&pw->player, preview, choice, values, &sound);
    if (!playing)
        lstrcpynA(reason, pw->player.line, static_cast<int>(reasonSize));
    StartClock(pw, preview, stepsPerSecond);
    InvalidateRect(preview, nullptr, FALSE);
    return playing;
}

void Preview_SetValues(HWND preview, const int32_t* values, const LegacySound& sound)
{
    if (PlayerWindow* pw = PreviewOf(preview))
        Player_SetValues(&pw->player, values, sound);
}

void Preview_Stop(HWND preview)
{
    PlayerWindow* pw = PreviewOf(preview);
    if (!pw)
        return;
    KillTimer(preview, kStepTimer);
    Player_Close(&pw->player);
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
            Player_ReloadValues(&g_saver.player);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;  // the canvas covers every pixel
    case WM_PAINT:
        OnPaint(window, g_saver.player);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kStepTimer);
        KillTimer(window, kValuesTimer);
        Player_Close(&g_saver.player);
        break;
    default:
        break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}
