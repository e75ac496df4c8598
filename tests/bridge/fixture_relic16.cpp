// A relic16.dll that relic32 must refuse: its thunk table differs from ours in the tag
// or the checksum, as a relic16 of another build would.
#include "relicthunk.h"

namespace {
const RelicTargetTable kNoTargets = {};
}

extern "C" __declspec(dllexport) RelicThunkData16 THUNK_THUNKDATA16;
RelicThunkData16 THUNK_THUNKDATA16 = {{'L', 'S', '0', FIXTURE_TAG_VERSION},
                                      kRelicThunkChecksum + FIXTURE_CHECKSUM_OFFSET,
                                      &kNoTargets,
                                      0};
