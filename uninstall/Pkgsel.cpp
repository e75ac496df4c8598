// The selection arithmetic of the package dialog.
#include "Pkgsel.h"

#include <stdio.h>

namespace {

const uint64_t kBytesPerMegabyte = 1048576;

// What stays installed changes by the opposite of what is removed; the figure keeps to
// what a 32-bit count can show rather than wrapping.
uint32_t MoveFigure(uint32_t figure, uint32_t removedBefore, uint32_t removedAfter)
{
    // Widening to signed 64 bits before the arithmetic lets a negative result be seen below
    // instead of wrapping. With figure 100, removedBefore 30 and removedAfter 50, 20 more bytes go
    // and 80 stay; with 10, 0 and 25 the sum is -15 and the result is 0.
    int64_t moved = int64_t(figure) + int64_t(removedBefore) - int64_t(removedAfter);
    if (moved < 0) {
        return 0;
    }
    if (moved > int64_t(UINT32_MAX)) {
        return UINT32_MAX;
    }
    return uint32_t(moved);
}

// The bytes marked below package, without its own files.
uint32_t SubPackagesRemoveSize(const UninstPkg* package)
{
    uint32_t size = 0;
    for (uint32_t i = 0; i < package->childCount; ++i) {
        size += UninstPkg_GetRemovePkgsSize(&package->children[i]);
    }
    return size;
}

// Item data come from the list, so an address is checked before it is written through.
bool IsSubPackage(const UninstPkg* package, const UninstPkg* candidate)
{
    // The addresses are compared as integers because the candidate may lie outside the children
    // array. Testing for an address below the first child keeps the subtraction from wrapping, and
    // it also turns away a null candidate.
    uintptr_t first = uintptr_t(package->children);
    uintptr_t address = uintptr_t(candidate);
    if (!package->children || address < first) {
        return false;
    }
    uintptr_t offset = address - first;
    // The offset must fall on the start of an element, not inside one, and its index must be below
    // childCount: with 3 children only indexes 0, 1 and 2 pass.
    return offset % sizeof(UninstPkg) == 0 && offset / sizeof(UninstPkg) < package->childCount;
}

bool IsListed(const UninstPkg* package, const PkgSelItem* items, int itemCount)
{
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].package == package) {
            return true;
        }
    }
    return false;
}

}  // namespace

CL_SelState GetPkgSelState(const UninstPkg* package)
{
    // A package without children has only its own flag to go by, so it is never indeterminate.
    if (package->childCount == 0) {
        return package->remove ? CL_Checked : CL_Unchecked;
    }
    if (UninstPkg_AreAllChildPkgsSelected(package)) {
        return CL_Checked;
    }
    if (UninstPkg_AreAllChildPkgsDeselected(package)) {
        return CL_Unchecked;
    }
    return CL_Indeterminate;
}

int PkgSel_CanOpenDetails(const UninstPkg* package)
{
    // The null test has to come first, since GetPkgSelState reads through the pointer and the
    // dialog passes NULL when no item is current.
    return package && package->childCount > 0 && GetPkgSelState(package) != CL_Unchecked;
}

int PkgSel_OpensOnDoubleClick(const UninstPkg* package)
{
    return package && package->childCount > 0 && package->remove;
}

uint32_t PkgSel_Toggle(UninstPkg* package, int marked, uint32_t diskSpaceUsed)
{
    // Both sizes are read from the same flags, so this one must be taken before they change; taken
    // afterwards, the two would be equal and the figure would not move.
    uint32_t removedBefore = UninstPkg_GetRemovePkgsSize(package);
    UninstPkg_SetRemoveFlags(package, marked ? 1 : 0);
    return MoveFigure(diskSpaceUsed, removedBefore, UninstPkg_GetRemovePkgsSize(package));
}

uint32_t PkgSel_MarkAll(UninstPkg* listed, uint32_t diskSpaceUsed)
{
    // Only the sub-packages are measured, so marking listed itself does not move the figure by its
    // own files.
    uint32_t removedBefore = SubPackagesRemoveSize(listed);
    UninstPkg_SetRemoveFlags(listed, 1);
    return MoveFigure(diskSpaceUsed, removedBefore, SubPackagesRemoveSize(listed));
}

uint32_t PkgSel_TakeBackDetails(UninstPkg* package, const UninstPkg* copy,
                                uint32_t nestedDiskSpaceUsed)
{
    // The old flag is kept because package->remove is rewritten below, and the figure needs both
    // values.
    const uint32_t wasMarked = package->remove;
    UninstPkg_CopyRemoveFlags(package, copy);
    package->remove = UninstPkg_AreAllChildPkgsSelected(package) ? 1 : 0;

    // The nested figure already reflects the sub-packages, so only the package's own files are
    // left to settle. If it was marked, has 10 bytes of its own and now keeps a sub-package, a
    // nested figure of 50 becomes 60.
    const uint32_t ownSize = UninstPkg_GetFileSizes(package);
    return MoveFigure(nestedDiskSpaceUsed, wasMarked ? ownSize : 0, package->remove ? ownSize : 0);
}

uint32_t PkgSel_ApplyItemStates(UninstPkg* listed, const PkgSelItem* items, int itemCount,
                                uint32_t diskSpaceUsed)
{
    // This is measured before either loop, as both can change flags that count towards the size.
    uint32_t removedBefore = SubPackagesRemoveSize(listed);
    // A sub-package without an item stays whole; a listed one gets only its own flag,
    // which keeps the choice made below an indeterminate one.
    for (uint32_t i = 0; i < listed->childCount; ++i) {
        if (!IsListed(&listed->children[i], items, itemCount)) {
            UninstPkg_SetRemoveFlags(&listed->children[i], 0);
        }
    }
    for (int i = 0; i < itemCount; ++i) {
        // Items with null or foreign data fail this test, so nothing is written through them.
        if (IsSubPackage(listed, items[i].package)) {
            items[i].package->remove = items[i].state == CL_Checked ? 1 : 0;
        }
    }
    // This runs after both loops because it reads the children's final flags; PkgSel_GetOkAction
    // later relies on the result.
    listed->remove = UninstPkg_AreAllChildPkgsSelected(listed) ? 1 : 0;
    return MoveFigure(diskSpaceUsed, removedBefore, SubPackagesRemoveSize(listed));
}

PkgSelOkAction PkgSel_GetOkAction(const UninstPkg* listed, int level)
{
    // The level is tested first, so a nested dialog closes even with nothing marked.
    if (level > 0) {
        return PkgSelOk_Close;
    }
    if (!UninstPkg_AreAnyPkgsMarkedForRemoval(listed)) {
        return PkgSelOk_NothingSelected;
    }
    return listed->remove ? PkgSelOk_ConfirmComplete : PkgSelOk_Close;
}

void PkgSel_SplitSize(uint64_t bytes, uint32_t* megabytes, uint32_t* tenths)
{
    // For 1,572,864 bytes whole is 1 and the remainder 524,288, which times 10 and divided by
    // 1,048,576 gives 5 tenths.
    const uint64_t whole = bytes / kBytesPerMegabyte;
    // The test is made on the 64-bit value, before the narrowing cast could drop its high bits.
    if (whole > UINT32_MAX) {
        *megabytes = UINT32_MAX;
        *tenths = 9;
        return;
    }
    *megabytes = uint32_t(whole);
    *tenths = uint32_t((bytes % kBytesPerMegabyte) * 10 / kBytesPerMegabyte);
}

int PkgSel_FormatSize(const char* format, uint64_t bytes, char* out, int outSize)
{
    // Without this check a size of 0 would make the final terminator land before the buffer.
    if (!out || outSize <= 0) {
        return 0;
    }
    uint32_t megabytes = 0;
    uint32_t tenths = 0;
    PkgSel_SplitSize(bytes, &megabytes, &tenths);
    if (snprintf(out, size_t(outSize), format, unsigned(megabytes), unsigned(tenths)) < 0) {
        out[0] = '\0';
    }
    // The last byte is set whatever snprintf did: with outSize 8, at most 7 characters remain.
    out[outSize - 1] = '\0';
    // A cut text, or one emptied after a formatting error, also returns 1; 0 means only that there
    // was no room to write.
    return 1;
}

int PkgSel_FormatCount(const char* format, int marked, int total, char* out, int outSize)
{
    if (!out || outSize <= 0) {
        return 0;
    }
    // A negative result means the formatting failed, and the text becomes empty rather than
    // holding partial output.
    if (snprintf(out, size_t(outSize), format, marked, total) < 0) {
        out[0] = '\0';
    }
    out[outSize - 1] = '\0';
    return 1;
}
