// Growing arrays of plain records and the index of records by hash.
#include <string.h>

#include "arrays.h"
#include "dmtext.h"

int UninstArray_GrowBytes(void** array, uint32_t* capacity, uint32_t count, size_t recordSize)
{
    if (count < *capacity)
        return 1;
    const uint64_t wanted = *capacity < 8 ? 8 : static_cast<uint64_t>(*capacity) * 2;
    const uint64_t bytes = wanted * recordSize;
    if (wanted > UINT32_MAX || bytes > SIZE_MAX || wanted <= count)
        return 0;
    void* grown = realloc(*array, static_cast<size_t>(bytes));
    if (!grown)
        return 0;
    memset(static_cast<char*>(grown) + static_cast<size_t>(*capacity) * recordSize, 0,
           static_cast<size_t>(wanted - *capacity) * recordSize);
    *array = grown;
    *capacity = static_cast<uint32_t>(wanted);
    return 1;
}

// ---------------------------------------------------------------------------------
// Hashing

uint32_t UninstText_HashNoCase(const char* text, uint32_t seed)
{
    // FNV-1a.  A character outside ASCII may equal another spelling of it without regard
    // to case (a full-width letter, an accented capital), so it adds only a marker.
    uint32_t hash = 2166136261u ^ seed;
    for (const char* p = text; *p != '\0'; p = DmText_Next(p)) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || DmText_IsLeadByte(c))
            c = 0x80;
        else if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

int UninstHashIndex_Init(UninstHashIndex* index, uint32_t count)
{
    memset(index, 0, sizeof *index);
    uint32_t slotCount = 16;
    while (slotCount / 2 < count) {
        if (slotCount > (1u << 30))
            return 0;
        slotCount *= 2;
    }
    index->slots = static_cast<uint32_t*>(calloc(slotCount, sizeof(uint32_t)));
    index->hashes = static_cast<uint32_t*>(calloc(slotCount, sizeof(uint32_t)));
    if (!index->slots || !index->hashes) {
        UninstHashIndex_Free(index);
        return 0;
    }
    index->slotCount = slotCount;
    return 1;
}

void UninstHashIndex_Add(UninstHashIndex* index, uint32_t hash, uint32_t record)
{
    if (index->slotCount == 0)
        return;
    const uint32_t mask = index->slotCount - 1;
    uint32_t slot = hash & mask;
    while (index->slots[slot] != 0)
        slot = (slot + 1) & mask;
    index->slots[slot] = record + 1;
    index->hashes[slot] = hash;
}

uint32_t UninstHashIndex_Next(const UninstHashIndex* index, uint32_t hash, uint32_t* cursor)
{
    if (index->slotCount == 0)
        return UINT32_MAX;
    const uint32_t mask = index->slotCount - 1;
    // The table is never more than half full, so a probe always meets a free slot.
    for (;;) {
        const uint32_t slot = (hash + *cursor) & mask;
        if (index->slots[slot] == 0)
            return UINT32_MAX;
        ++*cursor;
        if (index->hashes[slot] == hash)
            return index->slots[slot] - 1;
    }
}

void UninstHashIndex_Free(UninstHashIndex* index)
{
    free(index->slots);
    free(index->hashes);
    memset(index, 0, sizeof *index);
}
