// The intrusive list: appending, membership, removal and release.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "dmlib.h"

namespace {

// The link has to stay the first member: Ids casts a node's address straight to a Record.
struct Record {
    ListNode link;
    int id;
};

Record* NewRecord(int id)
{
    // Zeroed memory gives the link null pointers to start with, and calloc matches the free in the
    // removal test.
    Record* r = static_cast<Record*>(calloc(1, sizeof(Record)));
    r->id = id;
    return r;
}

// The ids along next, checked against the prev links on the way.
std::vector<int> Ids(const ListNode* head)
{
    std::vector<int> ids;
    const ListNode* prev = nullptr;
    for (const ListNode* p = head; p != nullptr; prev = p, p = p->next) {
        // The first node must have a null prev. EXPECT is used because ASSERT cannot return from a
        // function that gives back a value.
        EXPECT_EQ(prev, p->prev) << "broken prev link at node " << ids.size();
        ids.push_back(reinterpret_cast<const Record*>(p)->id);
    }
    return ids;
}

class Lists : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id = 0; id < 3; ++id) {
            records[id] = NewRecord(id);
            ListNode_AddToList(&head, &records[id]->link);
        }
    }
    void TearDown() override { ListNode_FreeList(&head); }

    ListNode* head = nullptr;
    // Second pointers to the nodes of the list, by id. They are stale once the list is freed,
    // until SetUp fills them again.
    Record* records[3] = {};
};

}  // namespace

TEST_F(Lists, AddAppendsInOrderWithBackLinks)
{
    EXPECT_EQ(&records[0]->link, head);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Ids(head));
}

// The search runs forward only: from node 1, node 0 is not found, although the prev link leads to
// it.
TEST_F(Lists, MembershipFollowsNextFromTheGivenNode)
{
    EXPECT_EQ(1, ListNode_IsNodeInList(head, &records[2]->link));
    EXPECT_EQ(1, ListNode_IsNodeInList(&records[1]->link, &records[1]->link));
    EXPECT_EQ(0, ListNode_IsNodeInList(&records[1]->link, &records[0]->link));
    Record stranger = {};
    EXPECT_EQ(0, ListNode_IsNodeInList(head, &stranger.link));
    EXPECT_EQ(0, ListNode_IsNodeInList(nullptr, &stranger.link));
}

TEST_F(Lists, RemoveRelinksNeighboursAndMovesTheHead)
{
    struct Case {
        std::vector<int> removals;
        std::vector<int> left;
    };
    const Case cases[] = {
        {{0}, {1, 2}},                                  // the first: the head moves to the second
        {{1}, {0, 2}}, {{2}, {0, 1}}, {{0, 1, 2}, {}},  // down to the only node, then empty
        {{2, 0}, {1}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Each case needs a fresh 0, 1, 2. The old nodes must go first, because SetUp appends to
        // whatever head holds.
        ListNode_FreeList(&head);
        SetUp();
        for (int id : cases[i].removals) {
            ListNode* node = &records[id]->link;
            ListNode_RemoveFromList(&head, node);
            // Asked before the free, while the node's address is still valid to compare.
            EXPECT_EQ(0, ListNode_IsNodeInList(head, node)) << "case " << i;
            free(records[id]);  // the caller owns a removed node
        }
        EXPECT_EQ(cases[i].left, Ids(head)) << "case " << i;
    }
}

TEST(ListsFree, ReleasesEveryNodeAndEmptiesTheHead)
{
    ListNode* head = nullptr;
    // An empty list and a null head address are both accepted and do nothing.
    ListNode_FreeList(&head);
    ListNode_FreeList(nullptr);
    for (int id = 0; id < 4; ++id)
        ListNode_AddToList(&head, &NewRecord(id)->link);
    ListNode_FreeList(&head);  // the sanitizer build reports a leak or a double free
    EXPECT_EQ(nullptr, head);
}

TEST(ListsValid, NullIsNeverANode)
{
    Record r = {};
    EXPECT_EQ(0, ListNode_IsValid(nullptr));
    // A node that is in no list, with both links null, still counts as valid.
    EXPECT_EQ(1, ListNode_IsValid(&r.link));
}

// The caller keeps track of the last node. It is null for the first record, and the call then has
// to set the head as well.
TEST(ListsAddAfterLast, LinksAsAddToListDoes)
{
    ListNode* head = nullptr;
    ListNode* last = nullptr;
    for (int id = 0; id < 3; ++id) {
        Record* record = NewRecord(id);
        ListNode_AddAfterLast(&head, last, &record->link);
        last = &record->link;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Ids(head));
    // Mixing the two calls works only if the last node's next was left null, since this one starts
    // from the head.
    ListNode_AddToList(&head, &NewRecord(3)->link);  // finds the same last node
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Ids(head));
    ListNode_FreeList(&head);
}
