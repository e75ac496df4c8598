// The selection arithmetic of the package dialog, apart from any window: the check state
// a package shows, the remove flags a choice writes, the figure of the bytes that stay
// installed, and the texts of the counts and sizes.
//
// The figure covers the listed package's sub-packages; the listed package's own files
// count as they stood when its dialog opened, and the dialog that opened a nested one
// accounts for them when the nested one returns (PkgSel_TakeBackDetails).  Every change
// moves the figure by exactly the change in what stays, and it never leaves 0 to
// 4,294,967,295.
#pragma once

#include <stdint.h>

#include "dmlib.h"
#include "package.h"

// Checked when a package, or all of its direct sub-packages, are marked; unchecked when
// none are; indeterminate for a mix.  Only direct sub-packages decide, because a
// package with sub-packages is marked exactly when all of them are.
CL_SelState GetPkgSelState(const UninstPkg* package);

// "Details..." is offered for a package with sub-packages that is not wholly kept.
int PkgSel_CanOpenDetails(const UninstPkg* package);
// A double click opens only a package that goes whole: opening an unchecked or
// indeterminate one would hide what the click in the check column just did.
int PkgSel_OpensOnDoubleClick(const UninstPkg* package);

// The user checked (marked != 0) or unchecked package: it and everything below it get
// the flag.  Returns the new figure.
uint32_t PkgSel_Toggle(UninstPkg* package, int marked, uint32_t diskSpaceUsed);

// Reset: listed and everything below it marked.  Returns the new figure.
uint32_t PkgSel_MarkAll(UninstPkg* listed, uint32_t diskSpaceUsed);

// A nested dialog over copy (of package) ended with OK, its figure nestedDiskSpaceUsed:
// the choice made on the copy comes back into package, whose own flag follows its
// sub-packages.  Returns the figure of the opening dialog.
uint32_t PkgSel_TakeBackDetails(UninstPkg* package, const UninstPkg* copy,
                                uint32_t nestedDiskSpaceUsed);

// One position of the list: the package its item data names and the state it shows.
struct PkgSelItem {
    UninstPkg* package;
    CL_SelState state;
};

// OK: each listed package is marked exactly when its item is checked (an indeterminate
// one keeps only what was chosen below it); a sub-package that the list could not hold
// is kept, since the user never saw it.  listed is then marked when all its
// sub-packages are.  Items naming no sub-package of listed are passed over.  Returns
// the new figure.
uint32_t PkgSel_ApplyItemStates(UninstPkg* listed, const PkgSelItem* items, int itemCount,
                                uint32_t diskSpaceUsed);

// What OK does once the item states are written.
enum PkgSelOkAction {
    PkgSelOk_Close,            // end the dialog with OK
    PkgSelOk_NothingSelected,  // say so and stay open
    PkgSelOk_ConfirmComplete,  // ask whether to uninstall everything
};
// Only the dialog the flow opened (level 0) questions the choice; a nested one always
// closes.
PkgSelOkAction PkgSel_GetOkAction(const UninstPkg* listed, int level);

// Whole megabytes and the tenths digit (rounded down) of a byte count.  Counts from
// 4,294,967,296 MB up show as that many less one, and 9 tenths.
void PkgSel_SplitSize(uint64_t bytes, uint32_t* megabytes, uint32_t* tenths);

// format takes the megabytes and the tenths as two unsigned numbers ("%u.%u MB"); the
// text is cut to outSize - 1 characters and always terminated.  0 when out cannot
// hold anything.
int PkgSel_FormatSize(const char* format, uint64_t bytes, char* out, int outSize);
// format takes the marked items and all items as two signed numbers ("%d of %d items
// will be removed"); cut and terminated as above.
int PkgSel_FormatCount(const char* format, int marked, int total, char* out, int outSize);
