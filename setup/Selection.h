// Which packages a run installs: the component page's check list over the package tree,
// and the same choice from the command line.  A package is chosen when it or any of its
// sub-packages is; a fixed package (required, or installed already when components are
// added) stays chosen whatever the user does.
#pragma once

#include <string>
#include <vector>

#include "Pkgdesc.h"
#include "dmlib.h"

// Chooses the fixed packages and every package above a chosen one.
void Selection_Complete(const std::vector<PackageRef>& packages, const std::vector<bool>& fixed,
                        std::vector<bool>* chosen);
// The user toggled the item of package index: it and every package below it become
// chosen when it was not fully chosen, else not chosen; fixed ones keep their choice.
void Selection_Toggle(const std::vector<PackageRef>& packages, const std::vector<bool>& fixed,
                      int index, std::vector<bool>* chosen);
// Checked when the package and all below it are chosen, unchecked when none is, else
// indeterminate.
CL_SelState Selection_State(const std::vector<PackageRef>& packages,
                            const std::vector<bool>& chosen, int index);
// The packages a "/P" list names, by name or section without regard to case, each with
// everything below it.  False when a name matches no package (it is then in unknown).
bool Selection_FromList(const std::vector<PackageRef>& packages, const std::string& list,
                        std::vector<bool>* chosen, std::string* unknown);
