// A snapshot of the sandboxed prefix as the programs in it see it: every file and folder
// of drive C:, every key and value of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER read
// through the registry API (so what the wineserver holds and has not yet saved counts),
// and the "win.ini" and "system.ini" values as the profile functions read them (NT keeps
// several "win.ini" sections in the registry, where the file's bytes go stale).
//
// Two snapshots compared give what was added, removed and changed, so a test can say
// "exactly these changes, nothing else":
//
//     PrefixSnapshot before = PrefixSnapshot::Take();
//     ...run the scenario...
//     EXPECT_EQ("", UnexplainedChanges(CompareSnapshots(before, PrefixSnapshot::Take()),
//                                      {"- C:\\e2e\\suite-1\\*", "~ win.ini [Desktop] Modules"}));
//
// Items are named
//     C:\path\name                      a file or a folder
//     HKLM\Software\Key                 a registry key (HKCU for the user's hive)
//     HKLM\Software\Key|Name            a value of it ("|@" the unnamed value)
//     win.ini [Section] Key             a profile value ("Key#2" a repeated key)
// and compared without regard to case, as the platform compares them.
#pragma once

#include <map>
#include <string>
#include <vector>

// Items in the order a reader expects: without regard to case, and each item followed by
// what is below it ("C:\suite", "C:\suite\a.dll", "C:\suiteB").
struct SnapshotItemOrder {
    bool operator()(const std::string& a, const std::string& b) const;
};

class PrefixSnapshot {
public:
    // The whole prefix as it is now; takes a few seconds.
    static PrefixSnapshot Take();
    // A snapshot saved by Save (for scripts that take one before and one after a run).
    static bool Load(const std::string& path, PrefixSnapshot* snapshot);
    bool Save(const std::string& path) const;

    // Item name -> its state ("file 12 bytes, written ...", "key", "REG_SZ \"text\"").
    std::map<std::string, std::string, SnapshotItemOrder> items;
};

struct SnapshotChange {
    enum Kind { Added = '+', Removed = '-', Changed = '~' };
    Kind kind;
    std::string item;
    std::string before;  // empty when added
    std::string after;   // empty when removed
};

// What differs, in item order, leaving out what the platform changes on its own.
std::vector<SnapshotChange> CompareSnapshots(const PrefixSnapshot& before,
                                             const PrefixSnapshot& after);
// One line a change: "+ item  state", "- item  state", "~ item  before -> after".
std::string DescribeChanges(const std::vector<SnapshotChange>& changes);

// The changes that EXPECTED does not account for and the expected ones that did not
// happen, one line each; empty when the changes are exactly the expected ones.
// Each expected entry is a kind and a pattern: "+ PATTERN" added, "- PATTERN" removed,
// "~ PATTERN" changed (each must happen at least once), or "? PATTERN" which may change
// in any way or not at all. A pattern ending in "\*" names an item and everything below
// it (files in a folder, sub-keys and values of a key); any other "*" at the end matches
// every item that begins with what stands before it.
std::string UnexplainedChanges(const std::vector<SnapshotChange>& changes,
                               const std::vector<std::string>& expected);
