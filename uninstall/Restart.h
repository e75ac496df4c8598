// Work left for later: the R option's copies at restart, and the program folder's empty
// sub-folders after a removal.
#pragma once

#ifdef _WINDOWS_

struct ProtectedFolderSet;
struct UninstPkg;

// Removes the empty direct sub-folders of folder, once each, and touches no file.  A
// folder that no removal may touch (a drive root, the Windows folder, ...) is left
// alone whole.  With keep given, a sub-folder that a package of that tree still lists
// (its remove flag clear) stays although it is empty: it belongs to what stays
// installed.  guard, when given, is the guard gathered for folder as the program folder
// (DM_GUARD_ALLOW_PROGRAM_FOLDER); without it one is gathered here.
void RemoveEmptyFolders(const char* folder, const UninstPkg* keep = nullptr,
                        const ProtectedFolderSet* guard = nullptr);

#endif
