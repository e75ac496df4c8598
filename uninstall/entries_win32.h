// What the loaders of folder entries and system-edit entries share: the entries of one
// section, read in order into an array that may hold the records of an earlier load
// already.  An entry that an earlier load has is merged into its record instead of
// being added twice; the earlier records are found by hash, in one pass.
#pragma once

#include "package_win32.h"
#include "uninstall_win32.h"

// Kind gives, for its Record:
//   uint32_t Hash(const Record&) const             equal records share it
//   bool IsSame(const Record&, const Record&) const
//   int Load(Record*, uint32_t index, bool* keep)  UNINST_OK or a failure; *keep is set
//                                                  for a record to be had
//   void Merge(Record* earlier, const Record& later) const
//   bool StopsOnCancel() const                     a cancel ends the load
template<typename Record, typename Kind>
int UninstEntries_Load(Record** records, uint32_t* count, uint32_t entryCount, Kind& kind)
{
    const uint32_t present = *count;
    UninstHashIndex earlier;
    if (!UninstHashIndex_Init(&earlier, present))
        return UNINST_ERR_NO_MEMORY;
    for (uint32_t i = 0; i < present; ++i)
        UninstHashIndex_Add(&earlier, kind.Hash((*records)[i]), i);
    uint32_t used = present;
    uint32_t capacity = present;
    int code = UNINST_OK;
    for (uint32_t index = 0; index < entryCount; ++index) {
        Record record;
        bool keep = false;
        code = kind.Load(&record, index, &keep);
        if (code != UNINST_OK)
            break;
        if (keep) {
            Record* existing = nullptr;
            const uint32_t hash = kind.Hash(record);
            uint32_t cursor = 0;
            for (uint32_t i = UninstHashIndex_Next(&earlier, hash, &cursor);
                 i != UINT32_MAX && !existing; i = UninstHashIndex_Next(&earlier, hash, &cursor)) {
                if (kind.IsSame((*records)[i], record))
                    existing = &(*records)[i];
            }
            if (existing) {
                kind.Merge(existing, record);
            } else if (UninstArray_Grow(records, &capacity, used)) {
                (*records)[used++] = record;
            } else {
                code = UNINST_ERR_NO_MEMORY;
                break;
            }
        }
        if (kind.StopsOnCancel() && Uninstall_HasUserCancelled()) {
            code = UNINST_USER_CANCELLED;
            break;
        }
    }
    UninstHashIndex_Free(&earlier);
    *count = used;
    return code;
}
