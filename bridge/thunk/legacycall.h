// The 16-bit words and the calling convention that every call across the bridge's 16-bit
// side follows: the thunk's targets, old modules' MODULE and the sound library.  The
// rules in full are with MODULE in relic16's legacymodule.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint16_t Word16;    // a 16-bit word or handle
typedef uint32_t FarPtr16;  // a far pointer as old code stores it

#if defined(_WIN32)
#define LEGACY_CALL __stdcall
#else
#define LEGACY_CALL
#endif
