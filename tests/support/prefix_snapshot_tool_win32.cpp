// The prefix snapshot for scripts, run inside the sandboxed prefix:
//
//   prefix_snapshot take FILE                  saves a snapshot of the prefix to FILE
//   prefix_snapshot compare BEFORE AFTER       lists what was added, removed, changed
//   prefix_snapshot compare BEFORE AFTER EXPECTED
//                                              the same, then what EXPECTED does not
//                                              account for; exit code 1 if anything
//
// EXPECTED holds one expected change a line ("- C:\Program Files\Suite\*", see
// prefix_snapshot_win32.h); blank lines and lines that begin with "#" are passed over.
// Keep FILE outside drive C: (on the build's T: drive), or it shows in the next snapshot.
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "prefix_snapshot_win32.h"

namespace {

bool ReadExpected(const char* path, std::vector<std::string>* expected)
{
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            expected->push_back(line);
    }
    return true;
}

int Compare(const char* beforePath, const char* afterPath, const char* expectedPath)
{
    PrefixSnapshot before, after;
    if (!PrefixSnapshot::Load(beforePath, &before) || !PrefixSnapshot::Load(afterPath, &after)) {
        fprintf(stderr, "prefix_snapshot: cannot read %s or %s\n", beforePath, afterPath);
        return 2;
    }
    const std::vector<SnapshotChange> changes = CompareSnapshots(before, after);
    printf("%s", changes.empty() ? "nothing changed\n" : DescribeChanges(changes).c_str());
    if (!expectedPath)
        return 0;
    std::vector<std::string> expected;
    if (!ReadExpected(expectedPath, &expected)) {
        fprintf(stderr, "prefix_snapshot: cannot read %s\n", expectedPath);
        return 2;
    }
    const std::string unexplained = UnexplainedChanges(changes, expected);
    printf("%s", unexplained.empty() ? "exactly the expected changes\n" : unexplained.c_str());
    return unexplained.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "take" && argc == 3) {
        if (PrefixSnapshot::Take().Save(argv[2]))
            return 0;
        fprintf(stderr, "prefix_snapshot: cannot write %s\n", argv[2]);
        return 2;
    }
    if (mode == "compare" && (argc == 4 || argc == 5))
        return Compare(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    fprintf(stderr, "usage: prefix_snapshot take FILE | compare BEFORE AFTER [EXPECTED]\n");
    return 2;
}
