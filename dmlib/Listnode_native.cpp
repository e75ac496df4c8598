// The host has no readable-memory test; any address that is not null counts as a node.
#include "dmlib.h"

int ListNode_IsValid(const void* node)
{
    return node != nullptr ? 1 : 0;
}
