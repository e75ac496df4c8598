#include "soundlib.h"

#include <string.h>

namespace {

// The seven sound functions, in the order they are looked up.
enum SoundFunction {
    Snd_Init,
    Snd_Cleanup,
    Snd_GetSystemVolumes,
    Snd_SetSystemVolumes,
    Snd_SetVolume,
    Snd_SetMute,
    Snd_Stop,
    Snd_FunctionCount
};
const char* const kSoundFunctionNames[Snd_FunctionCount] = {
    "dmwSoundInit", "dmwSoundCleanup", "dmwGetSystemVolumes", "dmwSetSystemVolumes",
    "dmwSetVolume", "dmwSetSoundMute", "dmwStopSound"};

struct SoundBinding {
    Word16 library;
    LegacyProc version;
    LegacyProc functions[Snd_FunctionCount];
    Word16 savedVolumes;
};

SoundBinding g_sound;

enum { kInitBufferSize = 262 };

}  // namespace

int SoundLib_Bind(LegacyPlatform& platform)
{
    // A second binding on top of the first would leave the first load without anyone to
    // free it and lose the system volumes it saved, so the old one is let go first.
    if (g_sound.library != 0)
        SoundLib_Release(platform);

    Word16 library = platform.LoadLibrary16(SOUNDLIB_NAME);
    if (library < 32) {
        g_sound.library = 0;
        return SoundBind_NotLoaded;
    }
    g_sound.library = library;

    g_sound.version = platform.GetProcAddress16(library, "VerStr");
    if (!g_sound.version ||
        platform.CallWords16(g_sound.version, 0, 0, 0) < SoundLib_MinimumVersion) {
        SoundLib_Release(platform);
        return SoundBind_WrongVersion;
    }

    int complete = 1;
    for (int i = 0; i < Snd_FunctionCount; ++i) {
        g_sound.functions[i] = platform.GetProcAddress16(library, kSoundFunctionNames[i]);
        if (!g_sound.functions[i])
            complete = 0;
    }
    if (!complete) {
        SoundLib_Release(platform);
        return SoundBind_Incomplete;
    }

    // The library's answer to the initialisation has no meaning that old modules agree
    // on, and modules that never play a sound must still load, so it is not judged.
    char initBuffer[kInitBufferSize];
    memset(initBuffer, 0, sizeof initBuffer);
    platform.CallWordFar16(g_sound.functions[Snd_Init], 0, platform.MapFar16(initBuffer));
    platform.CallFar16(g_sound.functions[Snd_GetSystemVolumes],
                       platform.MapFar16(&g_sound.savedVolumes));
    return SoundBind_Ok;
}

void SoundLib_Release(LegacyPlatform& platform)
{
    if (g_sound.library != 0) {
        if (g_sound.functions[Snd_Stop])
            platform.CallVoid16(g_sound.functions[Snd_Stop]);
        if (g_sound.functions[Snd_SetSystemVolumes] && g_sound.savedVolumes != 0)
            platform.CallWord16(g_sound.functions[Snd_SetSystemVolumes], g_sound.savedVolumes);
        if (g_sound.functions[Snd_Cleanup])
            platform.CallVoid16(g_sound.functions[Snd_Cleanup]);
        platform.FreeLibrary16(g_sound.library);
    }
    memset(&g_sound, 0, sizeof g_sound);
}

void SoundLib_ApplySound(LegacyPlatform& platform, Word16 volume, Word16 mute)
{
    if (!g_sound.functions[Snd_SetMute] || !g_sound.functions[Snd_SetVolume])
        return;
    platform.CallWord16(g_sound.functions[Snd_SetMute], mute);
    platform.CallWord16(g_sound.functions[Snd_SetVolume], volume);
}

int SoundLib_IsBound()
{
    return g_sound.library != 0;
}
