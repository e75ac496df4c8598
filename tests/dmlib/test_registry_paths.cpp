/*
 * Pins down how SplitRegistryKeyString divides a registry path into root and subkey, including
 * what lands in the two buffers when it returns 0 or has to cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "dmlib.h"

TEST(RegistryKeyPaths, SplitsAtTheFirstBackslash)
{
    struct Case {
        const char* path;
        // With size 5, four characters and the terminator fit, so HKEY_USERS comes back as HKEY
        // while the subkey stays whole.
        int rootSize;
        int expected;
        const char* root;
        const char* subKey;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\A\\B", 100, 1, "HKEY_LOCAL_MACHINE", "Software\\A\\B"},
        {"HKEY_LOCAL_MACHINE", 100, 0, "", ""},
        {"HKEY_LOCAL_MACHINE\\", 100, 0, "HKEY_LOCAL_MACHINE", ""},
        {"\\Software", 100, 1, "", "Software"},
        {"HKEY_USERS\\.DEFAULT", 5, 1, "HKEY", ".DEFAULT"},
        {"", 100, 0, "", ""},
    };
    for (const Case& c : cases) {
        // The junk shows that both buffers are overwritten on failure too.
        char root[100] = "junk";
        char subKey[1000] = "junk";
        EXPECT_EQ(c.expected,
                  SplitRegistryKeyString(c.path, root, c.rootSize, subKey, sizeof subKey))
            << c.path;
        EXPECT_STREQ(c.root, root) << c.path;
        EXPECT_STREQ(c.subKey, subKey) << c.path;
    }
}

TEST(RegistryKeyPaths, CutsAPathLongerThanTheWorkBufferAt999Characters)
{
    std::string path = "HKEY_CURRENT_USER\\" + std::string(1200, 'k');
    char root[100];
    char subKey[2000];
    EXPECT_EQ(1, SplitRegistryKeyString(path.c_str(), root, sizeof root, subKey, sizeof subKey));
    // 999 characters survive; the root takes 17 and the backslash 1, leaving 981 of the 1200.
    EXPECT_EQ(999u - 18u, std::string(subKey).size());
}
