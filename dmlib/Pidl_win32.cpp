#include <windows.h>

#include <shlobj.h>

#include "dmlib.h"

void FreeItemIDList(struct _ITEMIDLIST* itemList)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return;
    allocator->Free(itemList);
    allocator->Release();
}
