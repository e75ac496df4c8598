// The check list's state model: one state per list position, kept apart from the
// window so that toggling and counting behave the same whatever draws them.
#include "dmlib.h"

namespace {

bool IsStatePosition(int position)
{
    // This also turns away the -1 a list box answers on failure.
    return position >= 0 && position < CL_MAX_ITEMS;
}

bool IsKnownState(CL_SelState state)
{
    // A value cast from some other integer is refused, so SetState stores only these three.
    return state == CL_Unchecked || state == CL_Checked || state == CL_Indeterminate;
}

}  // namespace

CL_SelState CheckListModel_GetState(const CL_SelState* states, int position)
{
    if (!states || !IsStatePosition(position))
        return CL_Unchecked;
    return states[position];
}

int CheckListModel_SetState(CL_SelState* states, int position, CL_SelState state)
{
    if (!states || !IsStatePosition(position) || !IsKnownState(state))
        return 0;
    states[position] = state;
    return 1;
}

CL_SelState CheckListModel_ToggledState(CL_SelState state)
{
    // Indeterminate goes to unchecked, so toggling alone never produces it.
    return state == CL_Unchecked ? CL_Checked : CL_Unchecked;
}

int CheckListModel_CountSelected(const CL_SelState* states, int itemCount)
{
    int count = 0;
    for (int position = 0; position < itemCount; ++position) {
        // Indeterminate counts as selected; positions past the model's limit read as unchecked and
        // add nothing.
        if (CheckListModel_GetState(states, position) != CL_Unchecked)
            ++count;
    }
    return count;
}

int CheckListModel_HasRoom(int itemCount)
{
    return itemCount < CL_MAX_ITEMS ? 1 : 0;
}

int CheckListModel_IsToggleHit(int position, int x, int itemHeight)
{
    // The check column is as wide as a row is high, edge included: at height 16, x 16 hits and 17
    // misses.
    return IsStatePosition(position) && x <= itemHeight ? 1 : 0;
}

int CheckListModel_BoxOffset(int rowSize, int boxSize)
{
    // Centres the box: row 20 and box 13 give 3.
    return rowSize > boxSize ? (rowSize - boxSize) / 2 : 0;
}
