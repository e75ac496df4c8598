// The intrusive doubly linked list whose link begins every listed record.
#include <stdlib.h>

#include "dmlib.h"

int ListNode_IsNodeInList(const ListNode* first, const ListNode* node)
{
    for (const ListNode* p = first; p != nullptr; p = p->next) {
        if (p == node)
            return 1;
    }
    return 0;
}

void ListNode_AddToList(ListNode** head, ListNode* node)
{
    ListNode* last = *head;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    ListNode_AddAfterLast(head, last, node);
}

// last must be the tail, or null when the list is empty. node->next is left alone, so it must
// already be null.
void ListNode_AddAfterLast(ListNode** head, ListNode* last, ListNode* node)
{
    if (last == nullptr)
        *head = node;
    else
        last->next = node;
    node->prev = last;
}

// Each node must start its malloc block; what a record owns is released beforehand, as
// IniFile_FreeSectionList does.
void ListNode_FreeList(ListNode** head)
{
    if (head == nullptr)
        return;
    ListNode* node = *head;
    while (node != nullptr) {
        ListNode* next = node->next;
        free(node);
        node = next;
    }
    *head = nullptr;
}

// Only unlinks: the node keeps its own prev and next, and freeing it is left to the caller.
void ListNode_RemoveFromList(ListNode** head, ListNode* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    if (*head == node)
        *head = node->next;
}
