// The binding of the suite's sound library "dm_snd.dll": found by name before any old
// module is loaded, given the user's volume and mute, and made to restore the system's
// volume levels when it is let go.  One binding at a time.
#pragma once

#include "legacyplatform.h"

// Results of SoundLib_Bind; 1 to 3 are also the ids of the messages relic32 shows.
enum SoundBindResult {
    SoundBind_Ok = 0,
    SoundBind_NotLoaded = 1,
    SoundBind_WrongVersion = 2,
    SoundBind_Incomplete = 3
};

#define SOUNDLIB_NAME "dm_snd.dll"
enum { SoundLib_MinimumVersion = 400 };

int SoundLib_Bind(LegacyPlatform& platform);
void SoundLib_Release(LegacyPlatform& platform);
void SoundLib_ApplySound(LegacyPlatform& platform, Word16 volume, Word16 mute);

// 1 while a library is bound; for tests and the host's own checks.
int SoundLib_IsBound();
