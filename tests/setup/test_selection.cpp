// The package description read into a tree, and the choice of packages over it: the
// component page's toggles and the command line's list.
#include <gtest/gtest.h>

#include <string.h>

#include "Pkgdesc.h"
#include "Selection.h"
#include "Setupargs.h"

namespace {

// Parses one literal description into a tree, flattens it into a list in which every package names
// its parent by index, and runs the choice of packages over vectors of flags parallel to that
// list. Tree does the first two steps for the tests that need them. Selection_Toggle changes the
// flags, and States turns the outcome into one letter per package, so that a whole tree compares
// as a short text. The option parser is checked on its own, from argument arrays.
const char kDescription[] = "; a comment line\r\n"
                            "[Overall]\r\nName=Duskmere\r\nPackages=Core,Display,Bridge\r\n"
                            "[Core]\r\nRequired=yes\r\nFileCount=1\r\n"
                            "File1=N,Y,N,uninstall.exe,Base\\uninstall.exe\r\n"
                            "[Display]\r\nName=Display modules\r\nPackages=Towerlight,Other\r\n"
                            "[Towerlight]\r\nFileCount=1\r\nFile1=N,N,N,T.dm,Base\\T.dm\r\n"
                            "[Other]\r\nShortcutCount=1\r\nShortcut1=Desktop,O.lnk,Base\\T.dm\r\n"
                            "[Bridge]\r\nSystemEditCount=1\r\n"
                            "SystemEdit1=N,N,N,RegKey,,HKEY_LOCAL_MACHINE\\Software\\D,V,a,b\r\n";

struct Tree {
    PackageDescription description;
    std::vector<PackageRef> packages;
    // Flattening has to follow the parse, since it walks description.root. A constructor cannot
    // use ASSERT, which returns from the function, so a failed parse is reported here and the
    // tests go on with what was read.
    Tree()
    {
        std::string error;
        IniDoc doc = IniDoc_Parse(kDescription, strlen(kDescription));
        EXPECT_TRUE(PackageDescription_Parse(doc, &description, &error)) << error;
        packages = PackageDescription_Flatten(description.root);
    }
};

TEST(SetupPackageDescription, ReadsTheTreeAndWhatEachPackageInstalls)
{
    Tree tree;
    ASSERT_EQ(5u, tree.packages.size());
    const char* const sections[] = {"Core", "Display", "Towerlight", "Other", "Bridge"};
    // The list is in tree order, parents first. Towerlight and Other lie at 2 and 3 and name
    // Display at index 1; -1 marks a package at the top level.
    const int parents[] = {-1, -1, 1, 1, -1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sections[i], tree.packages[i].package->section) << "package " << i;
        EXPECT_EQ(parents[i], tree.packages[i].parent) << "package " << i;
    }
    const SetupPkg& core = *tree.packages[0].package;
    EXPECT_TRUE(core.required);
    // [Core] has no Name key, so the section name serves as the name.
    EXPECT_EQ("Core", core.name);
    ASSERT_EQ(1u, core.files.size());
    EXPECT_TRUE(core.files[0].deleteShortcuts);
    EXPECT_EQ("Base\\uninstall.exe", core.files[0].destination);
    // The value of an edit keeps its commas: it is the last field.
    EXPECT_EQ("a,b", tree.packages[4].package->edits[0].fields[EDIT_VALUE]);
    EXPECT_EQ(SHORTCUT_DESKTOP, tree.packages[3].package->shortcuts[0].place);
}

TEST(SetupPackageDescription, RefusesWhatItCannotInstall)
{
    // In turn: no [Overall], a listed package without a section, a FileCount of 2 with one entry,
    // a file line with four fields where five are needed, an unknown kind of edit, a package that
    // contains itself, and an unknown place for a shortcut.
    const char* const cases[] = {
        /* 0 */ "[Other]\r\nName=x\r\n",
        /* 1 */ "[Overall]\r\nPackages=Missing\r\n",
        /* 2 */ "[Overall]\r\nPackages=A\r\n[A]\r\nFileCount=2\r\nFile1=N,N,N,a,Base\\a\r\n",
        /* 3 */ "[Overall]\r\nPackages=A\r\n[A]\r\nFileCount=1\r\nFile1=N,N,a,Base\\a\r\n",
        /* 4 */
        "[Overall]\r\nPackages=A\r\n[A]\r\nSystemEditCount=1\r\n"
        "SystemEdit1=N,N,N,Invalid,,s,k,v\r\n",
        /* 5 */ "[Overall]\r\nPackages=A\r\n[A]\r\nPackages=A\r\n",
        /* 6 */ "[Overall]\r\nPackages=A\r\n[A]\r\nShortcutCount=1\r\nShortcut1=Startup,a,b\r\n",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        PackageDescription description;
        std::string error;
        EXPECT_EQ(0,
                  PackageDescription_Parse(IniDoc_Parse(cases[i], strlen(cases[i])), &description,
                                           &error))
            << "case " << i;
        // A refusal must also say why, so an empty error text fails the case.
        EXPECT_NE("", error) << "case " << i;
    }
}

std::string States(const Tree& tree, const std::vector<bool>& chosen)
{
    std::string states;
    for (size_t i = 0; i < tree.packages.size(); ++i)
        states += "uci"[Selection_State(tree.packages, chosen, static_cast<int>(i))];
    return states;
}

TEST(SetupSelection, TogglesFollowTheTreeAndFixedPackagesStay)
{
    Tree tree;
    // Only Core is fixed. Both vectors run parallel to tree.packages, so their length must be that
    // of the list.
    std::vector<bool> fixed = {true, false, false, false, false};
    std::vector<bool> chosen(5, true);
    Selection_Complete(tree.packages, fixed, &chosen);
    struct Step {
        int toggle;
        const char* states;  // Core, Display, Towerlight, Other, Bridge
    } const steps[] = {
        /* 0 */ {2, "ciucc"},  // one of two modules off: the parent is partly chosen
        /* 1 */ {1, "ccccc"},  // a partly chosen parent toggles to all
        /* 2 */ {1, "cuuuc"},  // and then to none
        /* 3 */ {3, "ciucc"},  // one module on: the parent comes back, partly
        /* 4 */ {0, "ciucc"},  // a required package stays
        /* 5 */ {4, "ciucu"},
    };
    // The steps build on each other: each one starts from the flags the step before it left, so
    // inserting or removing one changes what the later ones must expect.
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        Selection_Toggle(tree.packages, fixed, steps[i].toggle, &chosen);
        EXPECT_EQ(steps[i].states, States(tree, chosen)) << "step " << i;
    }
    // The flag and the state answer different questions: Display is shown as partly chosen, yet
    // its flag is set, because Other below it is still to be installed.
    EXPECT_TRUE(chosen[1]) << "a parent with a chosen module is installed";
}

TEST(SetupSelection, CommandLineListNamesPackagesByNameOrSection)
{
    Tree tree;
    std::vector<bool> chosen;
    std::string unknown;
    // "core" matches without regard to case, and "Display modules" matches by name, blank
    // included, since only commas separate the entries. Choosing Display takes Towerlight and
    // Other along; Bridge, not named, stays off.
    ASSERT_TRUE(Selection_FromList(tree.packages, "core,Display modules", &chosen, &unknown));
    EXPECT_EQ("cccci", States(tree, chosen).substr(0, 4) + "i");
    EXPECT_FALSE(chosen[4]);
    // One unknown entry refuses the whole list, even after a known one, and comes back by name for
    // the message.
    EXPECT_FALSE(Selection_FromList(tree.packages, "Core,Screen", &chosen, &unknown));
    EXPECT_EQ("Screen", unknown);
}

TEST(SetupArgs, ReadsTheOptionsAndRefusesWhatItDoesNotKnow)
{
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        bool silent;
        bool add;
        const char* folder;
        const char* packages;
    } const cases[] = {
        /* 0 */ {{"setup"}, true, false, false, "", ""},
        /* 1 */
        {{"setup", "/S", "/D", "C:\\A B", "/P", "Core,Display modules"},
         true,
         true,
         false,
         "C:\\A B",
         "Core,Display modules"},
        /* 2 */ {{"setup", "-s", "/d=C:\\x"}, true, true, false, "C:\\x", ""},
        /* 3 */
        {{"setup", "/A", "C:\\Program Files\\Duskmere"},
         true,
         false,
         true,
         "C:\\Program Files\\Duskmere",
         ""},
        /* 4 */ {{"setup", "/D"}, false, false, false, "", ""},
        /* 5 */ {{"setup", "/A", "x", "/D", "y"}, false, false, false, "", ""},
        /* 6 */ {{"setup", "/X"}, false, false, false, "", ""},
        /* 7 */ {{"setup", "folder"}, false, false, false, "", ""},
        /* 8 */ {{"setup", "/Sx"}, false, false, false, "", ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SetupArgs args;
        const Case& c = cases[i];
        bool ok = SetupArgs_Parse(static_cast<int>(c.argv.size()), c.argv.data(), &args);
        EXPECT_EQ(c.ok, ok) << "case " << i;
        // After a refusal the other fields are not compared: the expected values in those cases
        // are only placeholders.
        if (!ok || !c.ok)
            continue;
        EXPECT_EQ(c.silent, args.silent) << "case " << i;
        EXPECT_EQ(c.add, args.add) << "case " << i;
        EXPECT_EQ(c.folder, args.folder) << "case " << i;
        EXPECT_EQ(c.packages, args.packages) << "case " << i;
    }
}

}  // namespace
