// The saver host: loads a display module by path and lists its controls and about text,
// plays it in a window at a steady frame rate, or renders frames offscreen into a PNG.
#include "dibcanvas_win32.h"
#include "displaymodule_win32.h"
#include "hostsession_win32.h"
#include "options.h"
#include "wicpng.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

const char kWindowClass[] = "DuskmereSaverHost";
constexpr int kAboutSize = 8192;

// The module's controls in id order, control 1 at desc[0]. Only the first count entries are
// filled, and count is negative after ReadControls has failed.
struct Controls {
    ControlDesc desc[HostRecord_ControlValueCount];
    int count;
};

int ReadControls(const DisplayModule& module, Controls* controls)
{
    int badId = 0;
    controls->count =
        DisplayModule_ReadControls(module, controls->desc, HostRecord_ControlValueCount, &badId);
    if (controls->count < 0) {
        fprintf(stderr, "saverhost: control descriptor %d of the module is damaged\n", badId);
        return 0;
    }
    return 1;
}

// The descriptors' defaults, overridden by the values of the command line.
void ControlValues(const Controls& controls, const SaverOptions& options,
                   int32_t values[HostRecord_ControlValueCount])
{
    // Positions past the module's last control get 0, but a value given for them still counts:
    // with 3 controls, --value 5=9 leaves values[3] at 0 and sets values[4] to 9.
    for (int i = 0; i < HostRecord_ControlValueCount; ++i) {
        values[i] = i < controls.count ? controls.desc[i].defaultValue : 0;
        if (options.valueGiven[i])
            values[i] = options.values[i];
    }
}

// Returns the exit code of the program. It reads the controls itself because main reads them only
// for the modes that draw.
int ListModule(const DisplayModule& module, const SaverOptions& options)
{
    Controls controls;
    if (!ReadControls(module, &controls))
        return 1;
    printf("module: %s\nlanguage: %04X\ncontrols: %d\n", options.modulePath, module.language,
           controls.count);
    for (int i = 0; i < controls.count; ++i) {
        const ControlDesc& d = controls.desc[i];
        // The number printed is the id that --value takes. A control of another kind prints
        // nothing but keeps its number, so the list can have gaps.
        if (d.kind == ControlKind_Slider)
            printf("  %d slider \"%s\" default %ld range %u..%u units \"%s\" option %u\n", i + 1,
                   d.label, static_cast<long>(d.defaultValue), d.minimum, d.maximum, d.units,
                   d.sliderOption);
        else if (d.kind == ControlKind_CheckBox)
            printf("  %d check box \"%s\" default %ld\n", i + 1, d.label,
                   static_cast<long>(d.defaultValue));
    }
    static char about[kAboutSize];
    if (DisplayModule_AboutText(module, about, sizeof about))
        printf("about:\n%s", about);
    else
        printf("about: none\n");
    return 0;
}

// Runs a whole session without a window: Begin, the frames one after another with no waiting, then
// End. With --frames 0 the picture is what Begin left on the canvas.
int RenderToPng(const DisplayModule& module, const SaverOptions& options, const int32_t* values)
{
    DibCanvas canvas(options.width, options.height);
    if (!canvas.Ok()) {
        fprintf(stderr, "saverhost: cannot make a %dx%d picture\n", options.width, options.height);
        return 1;
    }
    HostSession session;
    HostSession_Begin(&session, module.entry, canvas.Dc(), options.width, options.height, values,
                      HostRecord_ControlValueCount);
    for (int i = 0; i < options.frames; ++i)
        HostSession_Send(&session, ModuleMessage_DrawFrame);
    // The picture is taken before End, which clears the area.
    int written = WicPng_WriteBgra(options.outputPath, canvas.Bits(), options.width, options.height,
                                   options.width * 4, WicPng_Opaque);
    // Sent before the result is looked at, so the session is ended even when the PNG could not be
    // written.
    HostSession_Send(&session, ModuleMessage_End);
    if (!written) {
        fprintf(stderr, "saverhost: cannot write %s\n", options.outputPath);
        return 1;
    }
    printf("rendered %d frames of %dx%d to %s\n", options.frames, options.width, options.height,
           options.outputPath);
    return 0;
}

// The module draws into an offscreen canvas that the window shows, so that a repaint
// after the window was covered shows the picture again.
LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // BeginPaint and EndPaint run even without a canvas, because they mark the window as
        // painted; otherwise Windows would keep sending WM_PAINT.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        auto* canvas = reinterpret_cast<const DibCanvas*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // The pointer is null until CreatePlayerWindow has stored it, and messages already arrive
        // while the window is being created.
        if (canvas)
            BitBlt(dc, 0, 0, canvas->Width(), canvas->Height(), canvas->Dc(), 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        // Puts WM_QUIT in the queue, which is how PumpMessages learns that the window has gone.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The window only borrows the canvas, which must live as long as the window does. Returns null
// when the class or the window cannot be made.
HWND CreatePlayerWindow(const SaverOptions& options, const DibCanvas* canvas)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlayerWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassA(&wc))
        return nullptr;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, options.width, options.height};
    // Grows the rectangle by the frame and caption so that the client area is exactly the picture.
    // Left and top become negative, which is why the size below is taken as differences. The style
    // must be the one the window is created with.
    AdjustWindowRect(&frame, style, FALSE);
    const char* name = strrchr(options.modulePath, '\\');
    char title[SaverOptions_PathSize + 16];
    snprintf(title, sizeof title, "%s - saver host", name ? name + 1 : options.modulePath);
    HWND window = CreateWindowA(kWindowClass, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, wc.hInstance, nullptr);
    // The window is created hidden, so the canvas is in place before PlayInWindow shows it and the
    // first real paint comes.
    if (window)
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(canvas));
    return window;
}

// False once the window has gone.
bool PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Removing WM_QUIT uses it up, so a caller must act on the first false; a later call would
        // return true again.
        if (msg.message == WM_QUIT)
            return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// Runs drawing and messages on one thread: each pass draws a frame if one is due, or else waits,
// and then empties the message queue. It ends when the time limit is reached or the user closes
// the window.
int PlayInWindow(const DisplayModule& module, const SaverOptions& options, const int32_t* values)
{
    DibCanvas canvas(options.width, options.height);
    HWND window = canvas.Ok() ? CreatePlayerWindow(options, &canvas) : nullptr;
    if (!window) {
        fprintf(stderr, "saverhost: cannot open the window (error %lu)\n", GetLastError());
        return 1;
    }
    HostSession session;
    HostSession_Begin(&session, module.entry, canvas.Dc(), options.width, options.height, values,
                      HostRecord_ControlValueCount);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    // Frames are due at fixed times from the start; a late frame is drawn at once and
    // the missed ones are dropped, so the rate stays steady instead of catching up.
    const DWORD start = GetTickCount();
    // 0 means no limit. The longest time the options allow, 86400 seconds, is 86400000 ms and fits
    // in 32 bits.
    const DWORD limitMs = static_cast<DWORD>(options.seconds) * 1000;
    long frames = 0;  // the frame number due next
    long drawn = 0;
    DWORD playedMs = 0;
    bool open = true;
    while (open) {
        // Unsigned subtraction stays right when the tick count wraps past zero.
        DWORD elapsed = GetTickCount() - start;
        playedMs = elapsed;
        if (limitMs && elapsed >= limitMs) {
            DestroyWindow(window);
            open = PumpMessages();
            break;
        }
        // Widened before multiplying, since 86400000 ms at 1000 frames a second is far beyond 32
        // bits.
        long due = static_cast<long>(static_cast<long long>(elapsed) * options.fps / 1000);
        if (due >= frames) {
            HostSession_Send(&session, ModuleMessage_DrawFrame);
            ++drawn;
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            // At 30 frames a second and 250 ms, due is 7: one frame is drawn and the next number
            // is 8, whatever number was waited for.
            frames = due + 1;
        } else {
            // Rounded down, yet never before elapsed: due < frames means elapsed * fps < frames *
            // 1000. So the unsigned difference cannot wrap. Frame 8 at 30 a second gives 266 ms,
            // and if it is still not due then, the wait is 0 and the loop looks again.
            DWORD nextMs = static_cast<DWORD>(static_cast<long long>(frames) * 1000 / options.fps);
            // Also wakes on input, so the window answers while the next frame is far off.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, nextMs - elapsed, QS_ALLINPUT);
        }
        open = PumpMessages();
    }
    // The canvas is still alive here even if the user has closed the window, so the module can
    // draw to its DC while it ends.
    HostSession_Send(&session, ModuleMessage_End);
    printf("played %ld frames in %.1f s, asked for %d frames a second\n", drawn, playedMs / 1000.0,
           options.fps);
    if (IsWindow(window))
        DestroyWindow(window);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SaverOptions options;
    char error[512];
    if (!SaverOptions_Parse(argc, argv, &options, error, sizeof error)) {
        fprintf(stderr, "saverhost: %s\n%s", error, SaverOptions_Usage);
        return 2;
    }
    DisplayModule module;
    if (!DisplayModule_Load(options.modulePath, &module, error, sizeof error)) {
        fprintf(stderr, "saverhost: %s\n", error);
        return 1;
    }
    // Stays 1 when ReadControls fails, which has then printed its own message.
    int result = 1;
    Controls controls;
    if (options.mode == SaverMode_List) {
        result = ListModule(module, options);
    } else if (ReadControls(module, &controls)) {
        int32_t values[HostRecord_ControlValueCount];
        ControlValues(controls, options, values);
        result = options.mode == SaverMode_Render ? RenderToPng(module, options, values)
                                                  : PlayInWindow(module, options, values);
    }
    // Comes after the session has ended, because the session calls into the module through
    // module.entry.
    DisplayModule_Free(&module);
    fflush(stdout);
    return result;
}
