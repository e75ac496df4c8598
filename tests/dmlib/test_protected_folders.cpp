/*
 * Checks which folder paths IsProtectedFolderPath refuses, given the Windows and system folders as
 * plain arguments. One table runs many spellings of a path against a fixed pair of folders, and a
 * second test moves that pair to other places.
 */
#include <gtest/gtest.h>

#include "dmlib.h"

TEST(ProtectedFolders, RefusesRootsAndTheSystemFoldersWithWhatHoldsThem)
{
    const char* windowsDir = "C:\\WINDOWS";
    const char* systemDir = "C:\\WINDOWS\\system32";
    struct Case {
        const char* path;
        // 1 means refused: roots, empty or relative paths, and the two folders themselves. 0 lets
        // through what lies below them or merely starts with the same letters, as C:\WINDOWS.OLD
        // does.
        int expected;
    } cases[] = {
        {"C:\\", 1},
        {"C:", 1},
        {"d:\\\\", 1},
        {"c:\\windows", 1},
        {"C:\\Windows\\", 1},
        {"C:\\WINDOWS\\SYSTEM32", 1},
        {"\\\\srv\\shr", 1},
        {"\\\\srv\\shr\\", 1},
        {"\\\\srv", 1},
        {"\\\\?\\C:\\", 1},
        {"\\\\?\\c:\\Windows", 1},
        {"\\\\.\\C:\\windows\\system32\\", 1},
        {"\\\\?\\UNC\\srv\\shr", 1},
        {"\\\\?\\unc\\srv\\shr\\", 1},
        {"", 1},
        {"relative\\dir", 1},
        {"C:\\WINDOWS\\system32\\drivers", 0},
        {"C:\\WINDOWS\\Temp", 0},
        {"C:\\Win", 0},
        {"C:\\WINDOWS.OLD", 0},
        {"C:\\Program Files\\Duskmere", 0},
        {"\\\\srv\\shr\\dir", 0},
        {"\\\\?\\UNC\\srv\\shr\\dir", 0},
        {"D:\\WINDOWS", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsProtectedFolderPath(c.path, windowsDir, systemDir)) << c.path;
}

TEST(ProtectedFolders, FollowsWhereverTheSystemFoldersAre)
{
    // The Windows folder one level down: its parent holds it, so the parent is refused.
    EXPECT_EQ(1, IsProtectedFolderPath("D:\\OS", "D:\\OS\\WINNT", "D:\\OS\\WINNT\\SYSTEM32"));
    // A trailing backslash on the Windows argument must not spoil the match.
    EXPECT_EQ(1, IsProtectedFolderPath("D:\\OS\\WINNT\\", "D:\\OS\\WINNT\\", "D:\\X"));
    EXPECT_EQ(0, IsProtectedFolderPath("D:\\OS\\WIN", "D:\\OS\\WINNT", "D:\\OS\\WINNT\\S"));
}
