// Whether a node can be read at an address, asked of the platform.
#include <windows.h>

#include "dmlib_win32.h"

int ListNode_IsValid(const void* node)
{
    return IsBadReadPtr(node, sizeof(ListNode)) ? 0 : 1;
}
