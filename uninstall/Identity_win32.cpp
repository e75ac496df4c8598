// Sets of file and folder identities, for the removal checks that must know the same
// file or folder whatever spelling (short names, another drive letter) reaches it.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "package_win32.h"

namespace {

uint32_t HashOfIdentity(const FolderIdentity& identity)
{
    const uint32_t parts[] = {identity.volumeSerial, identity.indexHigh, identity.indexLow};
    uint32_t hash = 2166136261u;
    for (uint32_t part : parts)
        hash = (hash ^ part) * 16777619u;
    return hash;
}

}  // namespace

int UninstIdentitySet_Holds(const UninstIdentitySet* set, const FolderIdentity* identity)
{
    const uint32_t hash = HashOfIdentity(*identity);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(&set->index, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(&set->index, hash, &cursor)) {
        if (FolderIdentity_IsSame(&set->items[i], identity))
            return 1;
    }
    return 0;
}

int UninstIdentitySet_Add(UninstIdentitySet* set, const FolderIdentity* identity)
{
    if (UninstIdentitySet_Holds(set, identity))
        return 1;
    const uint32_t oldCapacity = set->capacity;
    if (!UninstArray_Grow(&set->items, &set->capacity, set->count))
        return 0;
    // The index is built again twice as large when the array grows.
    if (set->capacity != oldCapacity) {
        UninstHashIndex_Free(&set->index);
        if (!UninstHashIndex_Init(&set->index, set->capacity))
            return 0;
        for (uint32_t i = 0; i < set->count; ++i)
            UninstHashIndex_Add(&set->index, HashOfIdentity(set->items[i]), i);
    }
    UninstHashIndex_Add(&set->index, HashOfIdentity(*identity), set->count);
    set->items[set->count++] = *identity;
    return 1;
}

void UninstIdentitySet_Free(UninstIdentitySet* set)
{
    free(set->items);
    UninstHashIndex_Free(&set->index);
    memset(set, 0, sizeof *set);
}
