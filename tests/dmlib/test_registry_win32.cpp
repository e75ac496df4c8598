/*
 * Exercises the registry helpers against the live registry of the current user. The fixture gives
 * a test its own base key, and Key turns a relative name into a full path below it. Values go in
 * through the library or RegSetValueExA and are checked partly with QueryValue and HasValue, which
 * bypass the library, so a mistake shared by its writer and reader would still show. TearDown runs
 * after a failed assertion too, so the base key is removed either way. The root-name test opens no
 * key and stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <shlwapi.h>

#include <string>

#include "dmlib_win32.h"
#include "test_codepage.h"
#include "test_scratch_win32.h"

namespace {

// Each test works below a key of its own under HKEY_CURRENT_USER, removed at its end.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { base_ = "Software\\Duskmere tests\\" + UniqueTestName("dmlib"); }
    void TearDown() override
    {
        // Takes the key with its whole subtree, which the plain RegDeleteKeyA would refuse while
        // subkeys remain.
        SHDeleteKeyA(HKEY_CURRENT_USER, base_.c_str());
        // The shared parent goes only once it is empty, so keys that another run still has below
        // it survive.
        SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "Software\\Duskmere tests");
    }
    std::string Key(const std::string& relative = "") const
    {
        // Without an argument the result is the base key itself, with no backslash left at the
        // end.
        return relative.empty() ? base_ : base_ + "\\" + relative;
    }
    std::string base_;
};

// Reads a value straight through the platform; false when it is not there.
bool QueryValue(const std::string& key, const char* name, DWORD* type = nullptr,
                void* data = nullptr, DWORD size = 0)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    // Without a data buffer the size pointer is null too, and the call just reports whether the
    // value exists and its type. With one, size is the capacity going in, and a larger value makes
    // the call fail.
    LONG status = RegQueryValueExA(handle, name, nullptr, type, static_cast<BYTE*>(data),
                                   data ? &size : nullptr);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool HasValue(const std::string& key, const char* name)
{
    // A null name asks for the key's default value.
    return QueryValue(key, name);
}

}  // namespace

TEST(RegistryRoots, KnowsTheFourRootNamesInAnyCaseAndNoOthers)
{
    struct Case {
        const char* name;
        HKEY expected;
    } cases[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"hkey_local_machine", HKEY_LOCAL_MACHINE},
        {"Hkey_Users", HKEY_USERS},
        {"HKLM", nullptr},
        {"HKEY_CURRENT_CONFIG", nullptr},
        {"HKEY_LOCAL_MACHINE\\", nullptr},
        {"", nullptr},
    };
    // The whole name has to match, in any case. A backslash left at the end already gives null, so
    // the root must be cut off the path first, as SplitRegistryKeyString does.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetMasterKeyFromString(c.name)) << c.name;
}

TEST_F(RegistryTest, WritesAndReadsValuesCreatingTheKeyPath)
{
    // Neither a nor a\b exists yet, so this write has to create both levels.
    SetRegistryStringValue(HKEY_CURRENT_USER, Key("a\\b").c_str(), "Text", "C:\\x.exe /S");
    // Four different bytes, so a swapped or shortened number would not compare equal.
    SetRegistryDWordValue(HKEY_CURRENT_USER, Key("a\\b").c_str(), "Number", 0x12345678);
    char buffer[64] = "junk";
    EXPECT_EQ(1,
              GetRegistryStringValue(HKEY_CURRENT_USER, Key("a\\b").c_str(), "Text", buffer,
                                     sizeof buffer));
    EXPECT_STREQ("C:\\x.exe /S", buffer);
    DWORD number = 0;
    DWORD type = 0;
    EXPECT_TRUE(QueryValue(Key("a\\b"), "Number", &type, &number, sizeof number));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(0x12345678u, number);
    EXPECT_TRUE(QueryValue(Key("a\\b"), "Text", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);

    // The text needs 12 bytes with its terminator. A stated size of 5 must fail and clear the
    // buffer, not leave the earlier text or a cut one.
    EXPECT_EQ(0, GetRegistryStringValue(HKEY_CURRENT_USER, Key("a\\b").c_str(), "Text", buffer, 5))
        << "a value larger than the buffer";
    EXPECT_STREQ("", buffer);
    // A missing key and a missing value inside an existing key fail alike.
    EXPECT_EQ(0,
              GetRegistryStringValue(HKEY_CURRENT_USER, Key("none").c_str(), "Text", buffer,
                                     sizeof buffer));
    EXPECT_EQ(0,
              GetRegistryStringValue(HKEY_CURRENT_USER, Key("a\\b").c_str(), "none", buffer,
                                     sizeof buffer));
}

TEST_F(RegistryTest, ReadsAValueWhenItFitsTheBufferWithItsTerminator)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, Key().c_str(), &key));
    struct Case {
        const char* name;
        DWORD type;
        DWORD dataSize;  // bytes of "abcd" stored: 5 with its terminator, 4 without
        // The size told to the call, which may be less than the real 8 bytes of the buffer below.
        int bufferSize;
        int expected;
        const char* text;
    } cases[] = {
        {"exact fit", REG_SZ, 5, 5, 1, "abcd"},
        {"one byte short", REG_SZ, 5, 4, 0, ""},
        {"raw with room for a terminator", REG_BINARY, 4, 5, 1, "abcd"},
        {"raw without room for a terminator", REG_BINARY, 4, 4, 0, ""},
        // A string stored without its terminator that fills the buffer exactly: read as
        // the platform hands it over, it could only be had cut by its last character
        // ("abc"), which as a path or a class name names another thing; refused instead.
        {"string without its terminator, filling the buffer", REG_SZ, 4, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The stored size decides whether the terminator of "abcd" goes along: 5 includes it, 4
        // leaves it out. The rows use different names, so no value overwrites another.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>("abcd"),
                                 c.dataSize));
        char buffer[8];
        // No zero byte is left in the buffer, so a terminator found later was written by the call.
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(
            c.expected,
            GetRegistryStringValue(HKEY_CURRENT_USER, Key().c_str(), c.name, buffer, c.bufferSize))
            << c.name;
        // The search stops at the stated size. A length equal to that size means no terminator
        // within it, and the assertion ends the test before the text is compared.
        size_t length = strnlen(buffer, static_cast<size_t>(c.bufferSize));
        ASSERT_LT(length, static_cast<size_t>(c.bufferSize)) << c.name << ": not terminated";
        EXPECT_EQ(c.text, std::string(buffer, length)) << c.name;
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, EmptinessCountsTheDefaultValueAndSubkeys)
{
    HKEY key = nullptr;
    // Made through the platform, because the setters used below leave a value in the key they
    // create.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, Key("empty").c_str(), &key));
    RegCloseKey(key);
    SetRegistryStringValue(HKEY_CURRENT_USER, Key("default only").c_str(), nullptr, "v");
    // The parent gets no value of its own, only a subkey, which is enough to make it not empty.
    SetRegistryStringValue(HKEY_CURRENT_USER, Key("parent\\child").c_str(), "n", "v");
    struct Case {
        const char* key;
        // A missing key gives 0 here as well, so 1 means that the key exists and holds nothing. A
        // 0 alone does not tell a filled key from a missing one.
        int empty;
        int exists;
    } cases[] = {
        {"empty", 1, 1},
        {"default only", 0, 1},
        {"parent", 0, 1},
        {"missing", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.empty, IsRegKeyEmpty(HKEY_CURRENT_USER, Key(c.key).c_str())) << c.key;
        EXPECT_EQ(c.exists, DoesRegKeyExistEx(HKEY_CURRENT_USER, Key(c.key).c_str())) << c.key;
    }
}

TEST_F(RegistryTest, DeletesTheDefaultValueByAtAndOtherValuesByName)
{
    SetRegistryStringValue(HKEY_CURRENT_USER, Key().c_str(), nullptr, "default");
    SetRegistryStringValue(HKEY_CURRENT_USER, Key().c_str(), "named", "n");
    SetRegistryStringValue(HKEY_CURRENT_USER, Key().c_str(), "@x", "at");
    // Only the bare "@" stands for the default value. "@x" is an ordinary name, so it must survive
    // this call and go by the next one.
    DeleteRegValue(HKEY_CURRENT_USER, Key().c_str(), "@");
    EXPECT_FALSE(HasValue(Key(), nullptr));
    EXPECT_TRUE(HasValue(Key(), "named"));
    EXPECT_TRUE(HasValue(Key(), "@x"));
    DeleteRegValue(HKEY_CURRENT_USER, Key().c_str(), "@x");
    EXPECT_FALSE(HasValue(Key(), "@x"));
    EXPECT_TRUE(HasValue(Key(), "named"));
    // Deleting from a missing key must not create that key on the way.
    DeleteRegValue(HKEY_CURRENT_USER, Key("missing").c_str(), "named");
    EXPECT_FALSE(DoesRegKeyExistEx(HKEY_CURRENT_USER, Key("missing").c_str()));
}

TEST_F(RegistryTest, DeletesAKeyTreeThreeLevelsDeep)
{
    // The longest subkey name sizes the buffer its siblings are listed in.
    const std::string longest(200, 'L');
    const char* leaves[] = {"tree\\a\\a1\\x", "tree\\a\\a1\\y", "tree\\a\\a2\\z",
                            "tree\\b\\b1\\w", "tree\\b\\b2\\v", "tree\\c"};
    for (const char* leaf : leaves)
        SetRegistryStringValue(HKEY_CURRENT_USER, Key(leaf).c_str(), "value", "1");
    // The 200-character name sits beside a1 and a2, so listing the subkeys of tree\a has to cope
    // with short and long names together.
    SetRegistryDWordValue(HKEY_CURRENT_USER, Key("tree\\a\\" + longest).c_str(), "v", 1);
    SetRegistryStringValue(HKEY_CURRENT_USER, Key("sibling").c_str(), "keep", "1");
    ASSERT_TRUE(DoesRegKeyExistEx(HKEY_CURRENT_USER, Key("tree\\a\\" + longest).c_str()));

    // Key names ignore case, so TREE removes tree. The sibling key shows that the deletion stays
    // inside the named key.
    EXPECT_EQ(1, DeleteRegKeyEx(HKEY_CURRENT_USER, Key("TREE").c_str()));
    EXPECT_FALSE(DoesRegKeyExistEx(HKEY_CURRENT_USER, Key("tree").c_str()));
    EXPECT_TRUE(HasValue(Key("sibling"), "keep"));
    // A key that does not exist counts as deleted, so a repeated call succeeds.
    EXPECT_EQ(1, DeleteRegKeyEx(HKEY_CURRENT_USER, Key("tree").c_str())) << "already gone";
}

TEST_F(RegistryTest, NeverTakesAnEmptySubkeyForAKey)
{
    SetRegistryStringValue(HKEY_CURRENT_USER, Key().c_str(), "keep", "1");
    // Opening a root key with an empty subkey yields the root itself, so deleting it would reach
    // everything under HKEY_CURRENT_USER. Names made of backslashes alone are refused in the same
    // way.
    const char* roots[] = {"", "\\", "\\\\"};
    for (const char* subKey : roots) {
        EXPECT_EQ(0, DeleteRegKeyEx(HKEY_CURRENT_USER, subKey)) << "'" << subKey << "'";
        EXPECT_EQ(0, DeleteRegKeyTree(HKEY_CURRENT_USER, subKey)) << "'" << subKey << "'";
    }
    EXPECT_TRUE(HasValue(Key(), "keep"));
}

TEST_F(RegistryTest, DeletesSubkeysWithDoubleByteNamesDbcs)
{
    ScopedCodePage cp(932);
    if (!cp.active())
        GTEST_SKIP() << "code page 932 is not the active one";
    // Names of double-byte characters only: each takes two bytes in the ANSI form, while
    // the longest name is reported in characters.
    const char* names[] = {"\x93\xfa\x96\x7b\x8c\xea", "\x83\x65\x83\x58\x83\x67\x82\xcc\x8c\xae"};
    // The names have 3 and 5 characters but take 6 and 10 bytes. A buffer of 5 characters plus a
    // terminator, 6 bytes, would hold neither, and the tree could not be emptied.
    for (const char* name : names)
        SetRegistryStringValue(HKEY_CURRENT_USER, Key(std::string("tree\\") + name).c_str(), "v",
                               "1");
    // Proves that the keys were there, so their absence afterwards is the work of the deletion.
    for (const char* name : names)
        ASSERT_TRUE(
            DoesRegKeyExistEx(HKEY_CURRENT_USER, Key(std::string("tree\\") + name).c_str()));
    EXPECT_EQ(1, DeleteRegKeyEx(HKEY_CURRENT_USER, Key("tree").c_str()));
    EXPECT_FALSE(DoesRegKeyExistEx(HKEY_CURRENT_USER, Key("tree").c_str()));
}
