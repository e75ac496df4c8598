// The folders a package created: parsing their entries, finding duplicates and the
// questions the package tree asks about them.
#include <string.h>

#include "package.h"

int UninstDir_ParseEntry(char* line, UninstDir* folder)
{
    enum { FLAG_SIZE = UNINST_FLAG_FIELD_SIZE, LINE_SIZE = 272 };
    char shared[FLAG_SIZE];
    char removeAlways[FLAG_SIZE];
    // As long as the whole line, so that a path too long for the record is seen as such
    // instead of arriving cut.
    char path[LINE_SIZE];
    char* const fields[] = {shared, removeAlways, path};
    const int sizes[] = {FLAG_SIZE, FLAG_SIZE, LINE_SIZE};
    memset(folder, 0, sizeof *folder);
    if (!ParseDelimitedString(line, ',', 3, fields, sizes))
        return FOLDER_ENTRY_MALFORMED;
    folder->shared = UninstEntry_IsYes(shared);
    folder->removeAlways = UninstEntry_IsYes(removeAlways);
    return UninstEntry_CopyPath(folder->path, path) ? FOLDER_ENTRY_PARSED : FOLDER_ENTRY_TOO_LONG;
}

void UninstDir_MergeDuplicate(UninstDir* existing, const UninstDir* later)
{
    existing->shared = existing->shared || later->shared;
    existing->removeAlways = existing->removeAlways && later->removeAlways;
}

const UninstDir* UninstDir_Find(const UninstDir* folders, const UninstDir* folder, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (DmText_CompareNoCase(folders[i].path, folder->path) == 0)
            return &folders[i];
    }
    return nullptr;
}

int UninstDir_AreAllDirsShared(const UninstDir* folders, uint32_t folderCount)
{
    for (uint32_t i = 0; i < folderCount; ++i) {
        if (!folders[i].shared)
            return 0;
    }
    return 1;
}

void UninstDir_FreeList(UninstDir** folders, uint32_t* folderCount)
{
    UninstArray_Release(folders, folderCount);
}
