// An index of records by a hash of their text, so that the loaders find the entry an
// earlier data file already gave without scanning every record for every new one.
#include <stdlib.h>
#include <string.h>

#include "package.h"

namespace {

const uint32_t kEmptySlot = 0;

// Slots hold index + 1, so that a zero-filled table is empty.
struct DupIndexSlot {
    uint32_t hash;
    uint32_t indexPlusOne;
};

uint32_t SlotOf(const DupIndex* index, uint32_t hash)
{
    return hash & (index->capacity - 1);
}

bool Grow(DupIndex* index)
{
    if (index->capacity > UINT32_MAX / 4)
        return false;
    uint32_t capacity = index->capacity ? index->capacity * 2 : 64;
    DupIndexSlot* slots = static_cast<DupIndexSlot*>(calloc(capacity, sizeof(DupIndexSlot)));
    if (!slots)
        return false;
    DupIndexSlot* old = static_cast<DupIndexSlot*>(index->slots);
    uint32_t oldCapacity = index->capacity;
    index->slots = slots;
    index->capacity = capacity;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].indexPlusOne == kEmptySlot)
            continue;
        uint32_t slot = SlotOf(index, old[i].hash);
        while (slots[slot].indexPlusOne != kEmptySlot)
            slot = (slot + 1) & (capacity - 1);
        slots[slot] = old[i];
    }
    free(old);
    return true;
}

}  // namespace

uint32_t DupIndex_HashText(uint32_t hash, const char* text)
{
    // Only ASCII letters are folded: the comparison that confirms a match knows the
    // code page's other case pairs, so bytes above 0x7F take no part and such names
    // merely share a bucket.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if (c >= 0x80)
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        hash = (hash ^ c) * 16777619u;
    }
    // A separator, so that "ab" + "c" and "a" + "bc" differ.
    return (hash ^ 0xFFu) * 16777619u;
}

uint32_t DupIndex_HashSeed(void)
{
    return 2166136261u;
}

int DupIndex_Add(DupIndex* index, uint32_t hash, uint32_t recordIndex)
{
    if (recordIndex == UINT32_MAX)
        return 0;
    // At most half full, so that every probe ends soon at an empty slot.
    if ((index->count + 1) * 2 > index->capacity && !Grow(index))
        return 0;
    DupIndexSlot* slots = static_cast<DupIndexSlot*>(index->slots);
    uint32_t slot = SlotOf(index, hash);
    while (slots[slot].indexPlusOne != kEmptySlot)
        slot = (slot + 1) & (index->capacity - 1);
    slots[slot].hash = hash;
    slots[slot].indexPlusOne = recordIndex + 1;
    ++index->count;
    return 1;
}

uint32_t DupIndex_Next(const DupIndex* index, uint32_t hash, uint32_t* cursor)
{
    if (index->capacity == 0)
        return DUP_INDEX_NONE;
    const DupIndexSlot* slots = static_cast<const DupIndexSlot*>(index->slots);
    // The cursor counts probes from the hash's home slot; records come in the order they
    // were added, because an added record takes the first free slot of its probe run.
    for (uint32_t probe = *cursor; probe < index->capacity; ++probe) {
        uint32_t slot = (SlotOf(index, hash) + probe) & (index->capacity - 1);
        if (slots[slot].indexPlusOne == kEmptySlot)
            break;
        if (slots[slot].hash == hash) {
            *cursor = probe + 1;
            return slots[slot].indexPlusOne - 1;
        }
    }
    *cursor = index->capacity;
    return DUP_INDEX_NONE;
}

void DupIndex_Free(DupIndex* index)
{
    free(index->slots);
    memset(index, 0, sizeof *index);
}
