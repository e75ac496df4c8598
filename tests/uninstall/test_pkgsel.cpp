// The package dialog's arithmetic on small trees built in memory: the state each package
// shows, the flags a choice writes, the figure of what stays installed and the texts.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Pkgsel.h"
#include "package_flags.h"

namespace {

const uint32_t kMB = 1048576;

// A package to build: its own files' size (one file, or none for 0), its own flag and
// its sub-packages.
struct PkgSpec {
    std::string name;
    uint32_t ownSize;
    uint32_t remove;
    std::vector<PkgSpec> children;
};

void Build(UninstPkg* package, const PkgSpec& spec)
{
    memset(package, 0, sizeof *package);
    snprintf(package->name, sizeof package->name, "%s", spec.name.c_str());
    snprintf(package->displayName, sizeof package->displayName, "%s", spec.name.c_str());
    package->remove = spec.remove;
    if (spec.ownSize) {
        package->files = static_cast<UninstFile*>(calloc(1, sizeof(UninstFile)));
        package->fileCount = 1;
        package->files[0].size = spec.ownSize;
        package->files[0].exists = 1;
    }
    if (!spec.children.empty()) {
        package->childCount = uint32_t(spec.children.size());
        package->children =
            static_cast<UninstPkg*>(calloc(spec.children.size(), sizeof(UninstPkg)));
        for (size_t i = 0; i < spec.children.size(); ++i) {
            Build(&package->children[i], spec.children[i]);
        }
    }
}

class Tree {
public:
    explicit Tree(const PkgSpec& spec) { Build(&root_, spec); }
    ~Tree() { UninstPkg_SetEmpty(&root_); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    UninstPkg* root() { return &root_; }
    UninstPkg* operator[](const char* name) { return Find(&root_, name); }

    std::string Flags() const { return PackageFlags(&root_); }

private:
    static UninstPkg* Find(UninstPkg* package, const char* name)
    {
        if (strcmp(package->name, name) == 0) {
            return package;
        }
        for (uint32_t i = 0; i < package->childCount; ++i) {
            if (UninstPkg* found = Find(&package->children[i], name)) {
                return found;
            }
        }
        return nullptr;
    }
    UninstPkg root_;
};

// The tree the sequence works on, every package marked as after the flow's load.
PkgSpec SmallTree()
{
    // clang-format off
    return {"Overall", 0, 1, {
        {"A", 1 * kMB, 1, {}},
        {"B", 100, 1, {{"B1", 2 * kMB, 1, {}}, {"B2", kMB / 2, 1, {}}}},
        {"C", 3 * kMB, 1, {}}}};
    // clang-format on
}

// What a nested dialog over package does when the user toggles the named sub-packages
// (to the given state) and presses OK; returns the opening dialog's figure afterwards.
struct NestedToggle {
    const char* name;
    int marked;
};
uint32_t RunDetails(UninstPkg* package, uint32_t figure, std::vector<NestedToggle> toggles)
{
    UninstPkg copy;
    memset(&copy, 0, sizeof copy);
    EXPECT_TRUE(UninstPkg_Clone(&copy, package));
    uint32_t nested = figure;
    std::vector<PkgSelItem> items;
    for (uint32_t i = 0; i < copy.childCount; ++i) {
        UninstPkg* child = &copy.children[i];
        for (const NestedToggle& toggle : toggles) {
            if (strcmp(child->name, toggle.name) == 0) {
                nested = PkgSel_Toggle(child, toggle.marked, nested);
            }
        }
        items.push_back({child, GetPkgSelState(child)});
    }
    nested = PkgSel_ApplyItemStates(&copy, items.data(), int(items.size()), nested);
    uint32_t result = PkgSel_TakeBackDetails(package, &copy, nested);
    UninstPkg_SetEmpty(&copy);
    return result;
}

TEST(PackageSelection, StateFollowsTheDirectSubPackagesOrTheOwnFlag)
{
    struct Case {
        uint32_t ownFlag;
        const char* childFlags;   // "" for a package without sub-packages
        uint32_t grandchildFlag;  // under the first sub-package, when there is one
        CL_SelState state;
        int canOpenDetails;
        int opensOnDoubleClick;
    };
    const Case kCases[] = {
        {1, "", 1, CL_Checked, 0, 0},
        {0, "", 1, CL_Unchecked, 0, 0},
        {1, "11", 1, CL_Checked, 1, 1},
        {0, "11", 1, CL_Checked, 1, 0},  // the own flag does not decide the state
        {1, "00", 0, CL_Unchecked, 0, 1},
        {0, "00", 0, CL_Unchecked, 0, 0},
        {0, "10", 1, CL_Indeterminate, 1, 0},
        {0, "01", 0, CL_Indeterminate, 1, 0},
        {1, "1", 0, CL_Checked, 1, 1},  // only the direct sub-packages count
        {0, "0", 1, CL_Unchecked, 0, 0},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const Case& c = kCases[i];
        PkgSpec spec = {"P", 10, c.ownFlag, {}};
        for (const char* flag = c.childFlags; *flag; ++flag) {
            spec.children.push_back({"child", 10, uint32_t(*flag == '1'), {}});
        }
        if (!spec.children.empty()) {
            spec.children[0].children.push_back({"grandchild", 10, c.grandchildFlag, {}});
        }
        Tree tree(spec);
        EXPECT_EQ(c.state, GetPkgSelState(tree.root())) << "case " << i;
        EXPECT_EQ(c.canOpenDetails, PkgSel_CanOpenDetails(tree.root())) << "case " << i;
        EXPECT_EQ(c.opensOnDoubleClick, PkgSel_OpensOnDoubleClick(tree.root())) << "case " << i;
    }
    EXPECT_FALSE(PkgSel_CanOpenDetails(nullptr));
    EXPECT_FALSE(PkgSel_OpensOnDoubleClick(nullptr));
}

TEST(PackageSelection, FigureFollowsTogglesDetailsResetAndOk)
{
    Tree tree(SmallTree());
    uint32_t figure = 0;

    figure = PkgSel_Toggle(tree["A"], 0, figure);
    EXPECT_EQ(1 * kMB, figure);
    figure = PkgSel_Toggle(tree["A"], 1, figure);
    EXPECT_EQ(0u, figure);

    // Unchecking B1 inside B's details keeps B1 and B's own files.
    figure = RunDetails(tree["B"], figure, {{"B1", 0}});
    EXPECT_EQ(2 * kMB + 100, figure);
    EXPECT_EQ(CL_Indeterminate, GetPkgSelState(tree["B"]));
    EXPECT_EQ("Overall=1 A=1 B=0 B1=0 B2=1 C=1", tree.Flags());

    // Checking it again there brings everything back.
    figure = RunDetails(tree["B"], figure, {{"B1", 1}});
    EXPECT_EQ(0u, figure);
    EXPECT_EQ(CL_Checked, GetPkgSelState(tree["B"]));
    EXPECT_EQ("Overall=1 A=1 B=1 B1=1 B2=1 C=1", tree.Flags());

    // Unchecking an indeterminate B keeps all of it: what was still marked below it.
    figure = RunDetails(tree["B"], figure, {{"B2", 0}});
    EXPECT_EQ(kMB / 2 + 100, figure);
    figure = PkgSel_Toggle(tree["B"], 0, figure);
    EXPECT_EQ(2 * kMB + kMB / 2 + 100, figure);
    figure = PkgSel_Toggle(tree["C"], 0, figure);
    EXPECT_EQ(5 * kMB + kMB / 2 + 100, figure);

    figure = PkgSel_MarkAll(tree.root(), figure);
    EXPECT_EQ(0u, figure);
    EXPECT_EQ("Overall=1 A=1 B=1 B1=1 B2=1 C=1", tree.Flags());

    // OK writes each item's state: B indeterminate, C unchecked.
    figure = RunDetails(tree["B"], figure, {{"B1", 0}});
    figure = PkgSel_Toggle(tree["C"], 0, figure);
    EXPECT_EQ(5 * kMB + 100, figure);
    PkgSelItem items[] = {
        {tree["A"], CL_Checked}, {tree["B"], CL_Indeterminate}, {tree["C"], CL_Unchecked}};
    figure = PkgSel_ApplyItemStates(tree.root(), items, 3, figure);
    EXPECT_EQ(5 * kMB + 100, figure);
    EXPECT_EQ("Overall=0 A=1 B=0 B1=0 B2=1 C=0", tree.Flags());
    EXPECT_EQ(PkgSelOk_Close, PkgSel_GetOkAction(tree.root(), 0));
}

TEST(PackageSelection, OkMapsItemsToPackagesByTheirDataAndKeepsUnlistedOnesWhole)
{
    // clang-format off
    Tree tree({"P", 0, 1, {
        {"D0", kMB, 1, {}},
        {"D1", kMB, 1, {{"D1a", 2 * kMB, 1, {}}}},
        {"D2", kMB, 1, {}},
        {"D3", kMB, 1, {}}}});
    // clang-format on
    // D1 got no item (the list refused it); a grandchild's address and a null one are
    // no items of this list.
    PkgSelItem items[] = {{tree["D0"], CL_Checked},
                          {tree["D2"], CL_Unchecked},
                          {tree["D3"], CL_Checked},
                          {tree["D1a"], CL_Unchecked},
                          {nullptr, CL_Unchecked}};
    uint32_t figure = PkgSel_ApplyItemStates(tree.root(), items, 5, 0);
    EXPECT_EQ("P=0 D0=1 D1=0 D1a=0 D2=0 D3=1", tree.Flags());
    EXPECT_EQ(kMB + 3 * kMB, figure);  // D2, and D1 with D1a
}

TEST(PackageSelection, OkActionAtTheTopAndNested)
{
    struct Case {
        const char* childFlags;
        int level;
        PkgSelOkAction action;
    };
    const Case kCases[] = {
        {"00", 0, PkgSelOk_NothingSelected}, {"10", 0, PkgSelOk_Close},
        {"11", 0, PkgSelOk_ConfirmComplete}, {"", 0, PkgSelOk_ConfirmComplete},
        {"00", 1, PkgSelOk_Close},           {"11", 2, PkgSelOk_Close},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        PkgSpec spec = {"Overall", 10, 1, {}};
        for (const char* flag = kCases[i].childFlags; *flag; ++flag) {
            spec.children.push_back({"child", 10, uint32_t(*flag == '1'), {}});
        }
        Tree tree(spec);
        std::vector<PkgSelItem> items;
        for (uint32_t c = 0; c < tree.root()->childCount; ++c) {
            UninstPkg* child = &tree.root()->children[c];
            items.push_back({child, GetPkgSelState(child)});
        }
        PkgSel_ApplyItemStates(tree.root(), items.data(), int(items.size()), 0);
        EXPECT_EQ(kCases[i].action, PkgSel_GetOkAction(tree.root(), kCases[i].level))
            << "case " << i;
    }
}

TEST(PackageSelection, FigureStaysWithinAThirtyTwoBitCount)
{
    Tree tree({"P", 0, 1, {{"big", 3000 * kMB, 0, {}}}});
    EXPECT_EQ(0u, PkgSel_Toggle(tree["big"], 1, 0));  // checking what was counted as gone
    EXPECT_EQ(UINT32_MAX, PkgSel_Toggle(tree["big"], 0, 2000 * kMB));
}

TEST(PackageSelection, SizeTexts)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    const Case kCases[] = {
        {0, "0.0 MB"},
        {1048575, "0.9 MB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {6291455, "5.9 MB"},
        {78ull * 1024 * kMB + 629146, "79872.6 MB"},  // above 4 GB
        {UINT64_MAX, "4294967295.9 MB"},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        char text[64] = "left over";
        EXPECT_TRUE(PkgSel_FormatSize("%u.%u MB", kCases[i].bytes, text, sizeof text))
            << "case " << i;
        EXPECT_STREQ(kCases[i].text, text) << "case " << i;
    }
}

TEST(PackageSelection, TextsAreCutToTheirBuffers)
{
    char text[8] = "left";
    EXPECT_TRUE(PkgSel_FormatSize("%u.%u MB", 1572864, text, 5));
    EXPECT_STREQ("1.5 ", text);
    char count[200];
    EXPECT_TRUE(PkgSel_FormatCount("%d of %d items will be removed", 3, 5, count, sizeof count));
    EXPECT_STREQ("3 of 5 items will be removed", count);
    EXPECT_TRUE(PkgSel_FormatCount("%d of %d items will be removed", 3, 5, count, 7));
    EXPECT_STREQ("3 of 5", count);
    EXPECT_FALSE(PkgSel_FormatCount("%d of %d", 1, 1, count, 0));
}

}  // namespace
