#include <gtest/gtest.h>

#include <string>

#include "module_resources_win32.h"

#include "dmlib_win32.h"

namespace {

// The case-insensitive comparison of a user whose locale folds "I" and "i" apart (as the
// Turkish one does: "I" pairs with a dotless i).  Wine compares the same in every
// locale, so the test shows the program this user's comparison in place of the
// platform's.
int WINAPI DotlessIUserCompare(LPCSTR a, LPCSTR b)
{
    auto fold = [](unsigned char c) -> int {
        if (c == 'I')
            return 0x131;
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    };
    for (;; ++a, ++b) {
        int x = fold(static_cast<unsigned char>(*a));
        int y = fold(static_cast<unsigned char>(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

}  // namespace

TEST(IniWords, MatchFileNamesAlikeWhateverTheUsersLocale)
{
    ImportHook userCompare(GetModuleHandleA(nullptr), "lstrcmpiA",
                           reinterpret_cast<void*>(&DotlessIUserCompare));
    ASSERT_TRUE(userCompare.Ok());
    ASSERT_NE(0, lstrcmpiA("FILE.DLL", "file.dll")) << "the user's comparison is not in place";

    struct Case {
        const char* value;
        const char* word;
        int found;  // offset of the match, -1 for none
    } cases[] = {
        {"SYSTEM.DRV FILE.DLL", "file.dll", 11},
        {"mini.drv", "MINI.DRV", 0},
        {"A.DLL B.DLL", "i.dll", -1},
    };
    for (const Case& c : cases) {
        std::string value = c.value;
        char* found = IniFile_FindValueWord(&value[0], c.word);
        EXPECT_EQ(c.found, found ? static_cast<int>(found - value.c_str()) : -1)
            << c.value << " / " << c.word;
    }

    // The entry search finds its word the same way.
    IniSectionList* list = IniFile_ListFromBlock("drivers=FILE.DLL\0", 18);
    ASSERT_NE(nullptr, list);
    EXPECT_NE(nullptr, IniFile_FindEntry(list, "drivers", "file.dll", 0));
    IniFile_FreeSectionList(&list);
}
