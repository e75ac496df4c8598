/*
 * Checks the file and folder queries against real entries made in a ScratchFolder: what a path
 * names, how large a file is and whether a folder counts as empty. The tests create the entries
 * with the Windows API or WriteWholeFile and then ask about them by full path. The last test goes
 * to the limit of the path length, where it has to build and remove its folders by their "\\?\"
 * names.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <string>

#include "test_scratch_win32.h"

#include "dmlib_win32.h"

TEST(PathQueries, TellFoldersFilesAndReadOnlyFilesApart)
{
    ScratchFolder scratch;
    ASSERT_TRUE(CreateDirectoryA((scratch / "folder").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(scratch / "file.txt", "x"));
    ASSERT_TRUE(WriteWholeFile(scratch / "locked.txt", "x"));
    ASSERT_TRUE(SetFileAttributesA((scratch / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    // IsDir answers with the attribute bit itself and not with 1, whereas the other two answer 1.
    // A missing path gives 0 from all three.
    struct Case {
        const char* name;
        int isDir;
        int isFile;
        int isReadOnly;
    } cases[] = {
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0, 0},
        {"file.txt", 0, 1, 0},
        {"locked.txt", 0, 1, 1},
        {"missing", 0, 0, 0},
        {"missing\\below", 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string path = scratch / c.name;
        EXPECT_EQ(c.isDir, IsDir(path.c_str())) << c.name;
        EXPECT_EQ(c.isFile, IsFile(path.c_str())) << c.name;
        EXPECT_EQ(c.isReadOnly, IsFileReadOnly(path.c_str())) << c.name;
    }
}

TEST(PathQueries, SizeIsThatOfTheFirstMatchOfAPattern)
{
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch / "notes.txt", std::string(1234, 'n')));
    ASSERT_TRUE(WriteWholeFile(scratch / "data.bin", std::string(99, 'd')));
    ASSERT_TRUE(CreateDirectoryA((scratch / "sub").c_str(), nullptr));
    // One file alone matches "*.txt", so the answer does not depend on the order in which the
    // folder is searched. A folder, like a pattern without a match, has size 0.
    EXPECT_EQ(1234u, GetSizeOfFile((scratch / "*.txt").c_str()));
    EXPECT_EQ(99u, GetSizeOfFile((scratch / "data.bin").c_str()));
    EXPECT_EQ(0u, GetSizeOfFile((scratch / "*.none").c_str()));
    EXPECT_EQ(0u, GetSizeOfFile((scratch / "sub").c_str()));
}

TEST(FolderContent, NamesBeginningWithADotAreNoContent)
{
    struct Case {
        const char* label;
        const char* file;    // created in the folder when not null
        const char* folder;  // likewise
        int expected;
    } cases[] = {
        {"nothing", nullptr, nullptr, 1},
        {"a dot-named file", ".hidden", nullptr, 1},
        {"a dot-named folder", nullptr, ".cache", 1},
        {"an ordinary file", "readme.txt", nullptr, 0},
        {"an ordinary folder", nullptr, "sub", 0},
    };
    for (const Case& c : cases) {
        // Each row gets a folder of its own; an entry left by an earlier row would make a later
        // folder non-empty.
        ScratchFolder scratch;
        if (c.file) {
            ASSERT_TRUE(WriteWholeFile(scratch / c.file, "x")) << c.label;
        }
        if (c.folder) {
            ASSERT_TRUE(CreateDirectoryA((scratch / c.folder).c_str(), nullptr)) << c.label;
        }
        EXPECT_EQ(c.expected, IsDirEmpty(scratch.path().c_str())) << c.label;
    }
    ScratchFolder scratch;
    // A folder that does not exist counts as empty, so a 1 does not prove that the folder is
    // there.
    EXPECT_EQ(1, IsDirEmpty((scratch / "missing").c_str()));
}

TEST(FolderContent, AFolderWhosePathLeavesNoRoomForThePatternIsNotTakenForEmpty)
{
    // Only the "\\?\" form can make folders this deep; their ordinary paths still fit a
    // path buffer, but the search pattern joined to them may not.
    ScratchFolder scratch;
    std::string deep = scratch.path();
    // Each round adds a backslash and up to 60 letters, which ends at 240 or 241 characters. From
    // 213, for example, 27 letters and the backslash lead to 241.
    while (deep.size() < 240)
        deep += "\\" + std::string(std::min<size_t>(60, 240 - deep.size()), 'd');
    ASSERT_EQ(ERROR_SUCCESS, SHCreateDirectoryExA(nullptr, deep.c_str(), nullptr));
    for (size_t length = 254; length < DM_MAX_PATH; ++length) {
        // Fills up to exactly the wanted length: with 241 characters so far and 254 wanted, 12
        // letters follow the backslash.
        const std::string folder = deep + "\\" + std::string(length - deep.size() - 1, 'f');
        const std::wstring wide = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
        const std::wstring content = wide + L"\\content.txt";
        ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << length;
        HANDLE file = CreateFileW(content.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << length;
        CloseHandle(file);
        // Shows that the ordinary path still reaches the folder, so the next check is about the
        // longer search pattern and not about an unreachable folder.
        ASSERT_NE(0, IsDir(folder.c_str())) << length;

        EXPECT_EQ(0, IsDirEmpty(folder.c_str())) << length;

        // The scratch clean-up cannot reach what lies this deep.
        DeleteFileW(content.c_str());
        // The file has to go first, as RemoveDirectoryW removes empty folders only.
        RemoveDirectoryW(wide.c_str());
    }
}
