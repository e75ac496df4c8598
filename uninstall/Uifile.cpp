// The files of a package without the machine: finding one by path and releasing them.
#include "package.h"

void UninstFile_FreeList(UninstFile** files, uint32_t* fileCount)
{
    UninstArray_Release(files, fileCount);
}

const UninstFile* UninstFile_Find(const UninstFile* files, const char* path, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (DmText_EqualsNoCase(files[i].path, path))
            return &files[i];
    }
    return nullptr;
}
