// Whether a node can be read, asked of the platform's memory manager.
#include <windows.h>

#include <gtest/gtest.h>

#include "dmlib_win32.h"

TEST(ListsValidWin32, AnswersFromTheReadabilityOfTheMemory)
{
    ListNode node = {};
    EXPECT_EQ(1, ListNode_IsValid(&node));
    EXPECT_EQ(0, ListNode_IsValid(nullptr));

    // Two pages reserved, only the first committed: a node that begins near its end runs
    // into memory that cannot be read.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    char* pages =
        static_cast<char*>(VirtualAlloc(nullptr, 2 * info.dwPageSize, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(nullptr, pages);
    ASSERT_NE(nullptr, VirtualAlloc(pages, info.dwPageSize, MEM_COMMIT, PAGE_NOACCESS));
    EXPECT_EQ(0, ListNode_IsValid(pages));
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages, info.dwPageSize, PAGE_READONLY, &old));
    EXPECT_EQ(1, ListNode_IsValid(pages));
    EXPECT_EQ(1, ListNode_IsValid(pages + info.dwPageSize - sizeof(ListNode)));
    EXPECT_EQ(0, ListNode_IsValid(pages + info.dwPageSize - sizeof(ListNode) / 2));
    VirtualFree(pages, 0, MEM_RELEASE);
    EXPECT_EQ(0, ListNode_IsValid(pages));
}
