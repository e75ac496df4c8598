/*
 * Returns an item list's memory to the shell's allocator, then drops the allocator reference.
 */
#include <windows.h>

#include <shlobj.h>

#include "dmlib_win32.h"

void FreeItemIDList(struct _ITEMIDLIST* itemList)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return;
    allocator->Free(itemList);
    allocator->Release();
}
