// The check list's state model: toggling, counting, the 500-item limit and positions
// that carry no state.
#include <gtest/gtest.h>

#include "dmlib.h"

namespace {

// Zero-filled, which the tests rely on as CL_Unchecked at every position: a new States counts as
// having nothing selected.
struct States {
    CL_SelState at[CL_MAX_ITEMS] = {};
};

TEST(CheckListModel, ToggleCyclesBetweenCheckedAndUnchecked)
{
    // Toggling yields just checked or unchecked, so an indeterminate item cannot get back to that
    // state by toggling.
    struct Case {
        CL_SelState from;
        CL_SelState to;
    } cases[] = {
        {CL_Unchecked, CL_Checked},
        {CL_Checked, CL_Unchecked},
        // An indeterminate item is unchecked by its first toggle, checked by the next.
        {CL_Indeterminate, CL_Unchecked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.to, CheckListModel_ToggledState(c.from)) << "from " << c.from;
}

TEST(CheckListModel, StatesOutsideThePositionsAreNeverStored)
{
    // The stored column serves twice: as the result of SetState and as the number of entries that
    // differ from unchecked afterwards. The last position is the lowest int, written as a
    // subtraction because its magnitude does not fit in an int.
    struct Case {
        int position;
        int stored;
    } cases[] = {
        {0, 1},   {1, 1},  {498, 1},  {499, 1},        {500, 0},
        {501, 0}, {-1, 0}, {-500, 0}, {0x7FFFFFFF, 0}, {-0x7FFFFFFF - 1, 0},
    };
    for (const Case& c : cases) {
        States states;
        EXPECT_EQ(c.stored, CheckListModel_SetState(states.at, c.position, CL_Checked))
            << "position " << c.position;
        // Reading a position outside 0 to 499 gives unchecked instead of failing.
        EXPECT_EQ(c.stored ? CL_Checked : CL_Unchecked,
                  CheckListModel_GetState(states.at, c.position))
            << "position " << c.position;
        // Scanning the whole array catches a refused position that was clamped or wrapped onto a
        // valid entry, such as 500 landing on 499 or 0.
        int stored = 0;
        for (CL_SelState s : states.at)
            stored += s != CL_Unchecked;
        EXPECT_EQ(c.stored, stored) << "position " << c.position;
    }
}

TEST(CheckListModel, OnlyTheThreeStatesAreStored)
{
    States states;
    // Starting from indeterminate, not the default, makes it visible if a refused value resets the
    // entry; 3 and -1 lie just outside the valid states.
    ASSERT_EQ(1, CheckListModel_SetState(states.at, 3, CL_Indeterminate));
    EXPECT_EQ(0, CheckListModel_SetState(states.at, 3, static_cast<CL_SelState>(3)));
    EXPECT_EQ(0, CheckListModel_SetState(states.at, 3, static_cast<CL_SelState>(-1)));
    EXPECT_EQ(CL_Indeterminate, CheckListModel_GetState(states.at, 3));
    // A null array reads as unchecked and refuses writes.
    EXPECT_EQ(CL_Unchecked, CheckListModel_GetState(nullptr, 3));
    EXPECT_EQ(0, CheckListModel_SetState(nullptr, 3, CL_Checked));
}

TEST(CheckListModel, CountsCheckedAndIndeterminateOverTheHeldItems)
{
    // Positions 0, 2 and 499 count; 3 is explicitly unchecked. An item count of 3 covers positions
    // 0 to 2 and gives 2, while 499 stops at position 498 and misses the last one.
    States states;
    CheckListModel_SetState(states.at, 0, CL_Checked);
    CheckListModel_SetState(states.at, 2, CL_Indeterminate);
    CheckListModel_SetState(states.at, 3, CL_Unchecked);
    CheckListModel_SetState(states.at, 499, CL_Checked);
    struct Case {
        int itemCount;
        int selected;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2, 1},
        {3, 2},
        {4, 2},
        {499, 2},
        {500, 3},
        // A list box that holds more than the states cover counts no more than those.
        {600, 3},
        {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.selected, CheckListModel_CountSelected(states.at, c.itemCount))
            << "items " << c.itemCount;
}

// The argument is the number already held: with 499 the 500th item still fits, with 500 nothing
// more does.
TEST(CheckListModel, TakesAtMost500Items)
{
    EXPECT_EQ(1, CheckListModel_HasRoom(0));
    EXPECT_EQ(1, CheckListModel_HasRoom(499));
    EXPECT_EQ(0, CheckListModel_HasRoom(500));
    EXPECT_EQ(0, CheckListModel_HasRoom(501));
}

TEST(CheckListModel, TogglesOnlyInTheCheckColumnOfAStatePosition)
{
    // The check column is as wide as the item is high, with its right edge included: x 16 toggles,
    // x 17 does not. The position must also be one that has a state, so 500 and -1 fail even at x
    // 5.
    const int itemHeight = 16;
    struct Case {
        int position;
        int x;
        int toggles;
    } cases[] = {
        {0, 0, 1},   {0, 8, 1},   {0, 16, 1},  {0, 17, 0},
        {0, 200, 0}, {499, 5, 1}, {500, 5, 0}, {-1, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.toggles, CheckListModel_IsToggleHit(c.position, c.x, itemHeight))
            << "position " << c.position << " x " << c.x;
}

TEST(CheckListModel, CentresTheBoxOnlyInALargerRow)
{
    // The offset is half the spare height, rounded down: 16 - 13 leaves 3 and gives 1, 30 - 13
    // leaves 17 and gives 8. A row lower than the box gives 0, not a negative offset.
    struct Case {
        int row;
        int box;
        int offset;
    } cases[] = {{16, 13, 1}, {17, 13, 2}, {13, 13, 0}, {10, 13, 0}, {30, 13, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(c.offset, CheckListModel_BoxOffset(c.row, c.box))
            << "row " << c.row << " box " << c.box;
}

}  // namespace
