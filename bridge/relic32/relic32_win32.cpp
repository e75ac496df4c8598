// relic32.dll: the eight exports of the bridge, its thunk table and its library entry.
// Each export checks and converts its arguments and calls its 16-bit twin in relic16.
#include "bridgeargs.h"
#include "connect_win32.h"
#include "relic32_win32.h"

extern "C" {
#include <wownt32.h>
}

namespace {

// Set at process attach; LoadStringA needs it to find the message texts in this library's own
// resources.
HINSTANCE g_instance;

Word16 Handle16(HANDLE handle, WOW_HANDLE_TYPE type)
{
    // A null handle crosses as 0 without a conversion; for others the type tells WOWHandle16 which
    // kind of handle it gets.
    return handle ? WOWHandle16(handle, type) : 0;
}

}  // namespace

extern "C" {

// The tag is spelled as four characters because the array has no room for a string's terminator.
// The null peer means not connected, which makes a detach after a failed attach harmless.
RelicThunkData32 thunk_ThunkData32 = {{'L', 'S', '0', '1'}, kRelicThunkChecksum, 0, 0};

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    // At detach a non-null reserved means the process is ending. At attach it can be non-null as
    // well, but the connection does not look at it there.
    return RelicThunk_Connect32(&thunk_ThunkData32, RELIC_THUNK_TABLE16, RELIC_LIBRARY16, instance,
                                reason, reserved != 0);
}

}  // extern "C"

namespace {

const RelicTargetTable& Targets()
{
    return RelicThunk_Targets(&thunk_ThunkData32);
}

// A sound library failure reaches the user as the message of that code.
int32_t WithSoundMessage(int32_t result, Word16 soundError, char* text, int32_t textMax)
{
    Word16 size = Bridge_TextSize(textMax);
    // The sound code is itself the string id, so code 2 loads string 2. With code 0 the text stays
    // as the target left it. A null text never gets here, since the bridge call then returns with
    // code 0.
    if (result == 0 && soundError != 0 && size != 0)
        LoadStringA(g_instance, soundError, text, size);
    return result;
}

}  // namespace

extern "C" {

int LoadDMModule3216(HWND window, HDC dc, const int32_t* values, int volume, int mute,
                     const char* path, char* text, int textMax)
{
    Word16 soundError = 0;
    int32_t result =
        Bridge_LoadDMModule(Targets(), Handle16(window, WOW_TYPE_HWND), Handle16(dc, WOW_TYPE_HDC),
                            values, volume, mute, path, text, textMax, &soundError);
    return WithSoundMessage(result, soundError, text, textMax);
}

void UnloadDMModule3216(void)
{
    Bridge_UnloadDMModule(Targets());
}

int ModuleMessage3216(int message, char* text, int textMax)
{
    // No sound code comes back from this target, so no message of the bridge replaces the text.
    return Bridge_ModuleMessage(Targets(), message, text, textMax);
}

void SetModuleCtrlValues3216(int volume, int mute, const int32_t* values)
{
    Bridge_SetModuleCtrlValues(Targets(), volume, mute, values);
}

void SetDMPalette3216(HPALETTE palette, int slot)
{
    Bridge_SetDMPalette(Targets(), Handle16(palette, WOW_TYPE_HPALETTE), slot);
}

int GetCtrlVisibility3216(const char* path, const int32_t* values)
{
    return Bridge_GetCtrlVisibility(Targets(), path, values);
}

int ButtonPushed3216(const char* path, HWND window, int button, const int32_t* values, char* text,
                     int textMax)
{
    Word16 soundError = 0;
    int32_t result = Bridge_ButtonPushed(Targets(), path, Handle16(window, WOW_TYPE_HWND), button,
                                         values, text, textMax, &soundError);
    return WithSoundMessage(result, soundError, text, textMax);
}

unsigned LoadAndUnload3216(const char* path)
{
    // The zero-extended result can be compared with 32 directly: a handle of 0x9000 arrives as
    // 36864, not as a negative number.
    return Bridge_LoadAndUnload(Targets(), path);
}

}  // extern "C"
