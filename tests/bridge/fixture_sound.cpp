// A stand-in for the suite's sound library "dm_snd.dll", built in variants: the version
// it reports is FIXTURE_SOUND_VERSION, and FIXTURE_SOUND_NO_STOP leaves out dmwStopSound.
// Every call is appended to a log that the tests read through SoundFixture_Log.
#include "legacymodule.h"

#include <stdio.h>
#include <string.h>

namespace {

char g_log[1024];

void Append(const char* name, int value = -1)
{
    char entry[64];
    if (value < 0)
        snprintf(entry, sizeof entry, "%s;", name);
    else
        snprintf(entry, sizeof entry, "%s %d;", name, value);
    strncat(g_log, entry, sizeof g_log - strlen(g_log) - 1);
}

}  // namespace

extern "C" {

__declspec(dllexport) Word16 __stdcall VerStr(Word16, Word16, Word16)
{
    Append("VerStr");
    return FIXTURE_SOUND_VERSION;
}

__declspec(dllexport) Word16 __stdcall dmwSoundInit(Word16 word, FarPtr16)
{
    Append("dmwSoundInit", word);
    return 1;
}

__declspec(dllexport) void __stdcall dmwSoundCleanup()
{
    Append("dmwSoundCleanup");
}

__declspec(dllexport) void __stdcall dmwGetSystemVolumes(FarPtr16 volumes)
{
    Append("dmwGetSystemVolumes");
    *reinterpret_cast<Word16*>(static_cast<uintptr_t>(volumes)) = 0x3344;
}

__declspec(dllexport) void __stdcall dmwSetSystemVolumes(Word16 volumes)
{
    Append("dmwSetSystemVolumes", volumes);
}

__declspec(dllexport) void __stdcall dmwSetVolume(Word16 volume)
{
    Append("dmwSetVolume", volume);
}

__declspec(dllexport) void __stdcall dmwSetSoundMute(Word16 mute)
{
    Append("dmwSetSoundMute", mute);
}

#if !defined(FIXTURE_SOUND_NO_STOP)
__declspec(dllexport) void __stdcall dmwStopSound()
{
    Append("dmwStopSound");
}
#endif

// The calls so far; the log is emptied by reading it.
__declspec(dllexport) void SoundFixture_Log(char* out, int size)
{
    snprintf(out, size, "%s", g_log);
    g_log[0] = '\0';
}

}  // extern "C"
