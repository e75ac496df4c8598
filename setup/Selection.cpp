/*
 * Keeps a choice of packages as one flag per index of the flat package list, and finds ancestors
 * by following the parent indexes. Selection_FromList marks only the named packages and what lies
 * below them, so Selection_Complete has to follow to add the fixed ones and the packages above.
 * Selection_Toggle asks Selection_State which way to switch, then settles the parents again.
 */
#include "Selection.h"

namespace {

// A package does not count as below itself, so callers that mean the whole subtree test the index
// as well.
bool IsBelow(const std::vector<PackageRef>& packages, int index, int ancestor)
{
    for (int p = packages[index].parent; p >= 0; p = packages[p].parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}

}  // namespace

void Selection_Complete(const std::vector<PackageRef>& packages, const std::vector<bool>& fixed,
                        std::vector<bool>* chosen)
{
    // Flags already set survive the resize; only added ones start as false.
    chosen->resize(packages.size(), false);
    for (size_t i = 0; i < packages.size(); ++i) {
        if (fixed[i])
            (*chosen)[i] = true;
    }
    for (size_t i = 0; i < packages.size(); ++i) {
        if (!(*chosen)[i])
            continue;
        for (int p = packages[i].parent; p >= 0; p = packages[p].parent)
            (*chosen)[p] = true;
    }
}

void Selection_Toggle(const std::vector<PackageRef>& packages, const std::vector<bool>& fixed,
                      int index, std::vector<bool>* chosen)
{
    if (index < 0 || static_cast<size_t>(index) >= packages.size())
        return;
    // Read before any flag changes. An indeterminate package counts as not checked, so toggling it
    // chooses the whole subtree.
    const bool choose = Selection_State(packages, *chosen, index) != CL_Checked;
    for (size_t i = 0; i < packages.size(); ++i) {
        if ((static_cast<int>(i) == index || IsBelow(packages, static_cast<int>(i), index)) &&
            !fixed[i])
            (*chosen)[i] = choose;
    }
    // A package stays chosen while anything below it is.
    for (int i = static_cast<int>(packages.size()) - 1; i >= 0; --i) {
        if (fixed[i])
            continue;
        // Going from the end settles sub-packages before their parent, whose index is smaller. In
        // a chain A, B, C, clearing C clears B on its turn and then A, unless one is fixed.
        bool anyBelow = false;
        bool hasChildren = false;
        for (size_t j = 0; j < packages.size(); ++j) {
            if (packages[j].parent == i) {
                hasChildren = true;
                anyBelow = anyBelow || (*chosen)[j];
            }
        }
        // A package without children keeps its own flag; one with children takes it from them
        // alone.
        if (hasChildren)
            (*chosen)[i] = anyBelow;
    }
}

CL_SelState Selection_State(const std::vector<PackageRef>& packages,
                            const std::vector<bool>& chosen, int index)
{
    // With A and its child B chosen but its child C not, any is true and all is false, which gives
    // indeterminate.
    bool any = chosen[index];
    bool all = chosen[index];
    for (size_t i = 0; i < packages.size(); ++i) {
        if (IsBelow(packages, static_cast<int>(i), index)) {
            any = any || chosen[i];
            all = all && chosen[i];
        }
    }
    return all ? CL_Checked : any ? CL_Indeterminate : CL_Unchecked;
}

bool Selection_FromList(const std::vector<PackageRef>& packages, const std::string& list,
                        std::vector<bool>* chosen, std::string* unknown)
{
    chosen->assign(packages.size(), false);
    for (const std::string& name : SplitList(list)) {
        int found = -1;
        // The search ends at the first match, so of two packages with the same name the earlier in
        // the list is taken.
        for (size_t i = 0; i < packages.size() && found < 0; ++i) {
            if (SameName(packages[i].package->name, name) ||
                SameName(packages[i].package->section, name))
                found = static_cast<int>(i);
        }
        if (found < 0) {
            if (unknown)
                *unknown = name;
            return false;
        }
        for (size_t i = 0; i < packages.size(); ++i) {
            if (static_cast<int>(i) == found || IsBelow(packages, static_cast<int>(i), found))
                (*chosen)[i] = true;
        }
    }
    return true;
}
