// Growing arrays of plain records and an index of records by hash: what the entry
// loaders, the removal walks and their sets share.  Portable.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

// Entry arrays are plain memory: released with free, the pointer and count zeroed.
template<typename Record>
inline void UninstArray_Release(Record** array, uint32_t* count)
{
    free(*array);
    *array = nullptr;
    *count = 0;
}

// Makes room for record number count (zero-based) in an array of *capacity records,
// doubling it and zeroing the new records.  0 when memory runs out or the size would
// overflow; the array is then left as it was.  A loader starts with capacity = count,
// so counts read from a file never decide how much is allocated.
int UninstArray_GrowBytes(void** array, uint32_t* capacity, uint32_t count, size_t recordSize);
template<typename Record>
inline int UninstArray_Grow(Record** array, uint32_t* capacity, uint32_t count)
{
    void* block = *array;
    int ok = UninstArray_GrowBytes(&block, capacity, count, sizeof(Record));
    *array = static_cast<Record*>(block);
    return ok;
}

// A hash of text that equal texts share whatever their case (as DmText_CompareNoCase
// sees case): ASCII letters fold, and every other character counts only as being there.
// seed chains several fields into one hash.
uint32_t UninstText_HashNoCase(const char* text, uint32_t seed);

// An index of record numbers by hash, for finding duplicates in one pass instead of a
// scan per entry.  A lookup gives candidates; the caller confirms each with its own
// comparison.
struct UninstHashIndex {
    uint32_t* slots;  // record number + 1, 0 for a free slot
    uint32_t* hashes;
    uint32_t slotCount;  // a power of two, at least twice the records added
};
// Room for count records; 0 when memory runs out.  An all-zero index is a valid empty one.
int UninstHashIndex_Init(UninstHashIndex* index, uint32_t count);
void UninstHashIndex_Add(UninstHashIndex* index, uint32_t hash, uint32_t record);
// Candidates of hash in the order they were added: start with *cursor = 0; each call
// gives the next record number, or UINT32_MAX when there is none left.
uint32_t UninstHashIndex_Next(const UninstHashIndex* index, uint32_t hash, uint32_t* cursor);
void UninstHashIndex_Free(UninstHashIndex* index);

// The first count records indexed by one of their text fields, without regard to case;
// 0 when memory runs out.
template<typename Record, size_t Size>
inline int UninstHashIndex_OfTexts(UninstHashIndex* index, const Record* records, uint32_t count,
                                   char (Record::*text)[Size])
{
    if (!UninstHashIndex_Init(index, count))
        return 0;
    for (uint32_t i = 0; i < count; ++i)
        UninstHashIndex_Add(index, UninstText_HashNoCase(records[i].*text, 0), i);
    return 1;
}
