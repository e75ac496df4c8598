/*
 * Runs AddFileToWininitIni and ReplaceFileOnReboot against the wininit.ini in the Windows folder
 * and compares the file byte for byte afterwards. The fixture saves that file and creates a source
 * module in a scratch folder; each test then lays out its starting text with SetFile, and TearDown
 * restores the saved state. Because the tests share this one file, they must not run at the same
 * time as each other. The last test also reads the platform's own list of pending moves, where the
 * delayed moves are expected instead of in the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_pending_moves_win32.h"
#include "test_scratch_win32.h"

#include "dmlib_win32.h"

namespace {

// Falls back to the path as given when there is no short form to be had. On success the returned
// length excludes the terminator; a buffer that is too small yields the size needed, which the
// comparison with MAX_PATH rejects.
std::string ShortForm(const std::string& path)
{
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    return length > 0 && length < MAX_PATH ? shortPath : path;
}

// Works on the real "wininit.ini" of the prefix's Windows folder and puts back whatever
// was there before.
class WininitFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char windowsDir[MAX_PATH];
        GetWindowsDirectoryA(windowsDir, MAX_PATH);
        path_ = std::string(windowsDir) + "\\wininit.ini";
        // Recorded before the first assertion, because TearDown runs even after a failed SetUp and
        // uses it to choose between restoring and deleting.
        hadFile_ = Exists(path_);
        if (hadFile_)
            saved_ = ReadWholeFile(path_);
        source_ = scratch_ / "Screen Saver Module.dll";
        // The file has to exist before its short form is asked for, as the platform looks the name
        // up on disk.
        ASSERT_TRUE(WriteWholeFile(source_, "module"));
        entry_ = "NUL=" + ShortForm(source_);
        // If both forms were equal, the tests could not tell whether the short one had been
        // written.
        ASSERT_NE(entry_, "NUL=" + source_) << "the source should have a short form of its own";
    }
    void TearDown() override
    {
        if (hadFile_)
            WriteWholeFile(path_, saved_);
        else
            DeleteFileA(path_.c_str());
    }
    // A null text removes the file, for the case that starts without one. A failed assertion in
    // here leaves only this helper, not the calling test.
    void SetFile(const char* text)
    {
        if (text)
            ASSERT_TRUE(WriteWholeFile(path_, text));
        else
            DeleteFileA(path_.c_str());
    }

    ScratchFolder scratch_;
    std::string path_;
    std::string source_;
    std::string entry_;
    bool hadFile_ = false;
    std::string saved_;
};

}  // namespace

TEST_F(WininitFileTest, PutsTheEntryBelowTheHeaderAndKeepsEveryOtherByte)
{
    const std::string e = entry_ + "\r\n";
    struct Case {
        const char* label;
        const char* before;  // null: no file
        std::string after;
    } cases[] = {
        {"created", nullptr, "[rename]\r\n" + e},
        {"added to", "[rename]\r\nNUL=C:\\OLD.DLL\r\n", "[rename]\r\n" + e + "NUL=C:\\OLD.DLL\r\n"},
        {"header in mixed case with blanks", "[boot]\r\na=1\r\n  [ReName]\t\r\nX=Y\r\n",
         "[boot]\r\na=1\r\n  [ReName]\t\r\n" + e + "X=Y\r\n"},
        {"header with a trailing comment", "[rename] ; old\r\nX=Y\r\n",
         "[rename] ; old\r\nX=Y\r\n[rename]\r\n" + e},
        {"other sections", "; top\r\n[a]\r\n  k = v \r\n\r\n[b]\r\nz\r\n",
         "; top\r\n[a]\r\n  k = v \r\n\r\n[b]\r\nz\r\n[rename]\r\n" + e},
        {"line feeds alone", "[rename]\nX=Y\n", "[rename]\nX=Y\n\r\n[rename]\r\n" + e},
        {"no final line end", "[a]\r\nk=v", "[a]\r\nk=v\r\n[rename]\r\n" + e},
        {"header without line end", "[a]\r\n[rename]", "[a]\r\n[rename]\r\n" + e},
    };
    for (const Case& c : cases) {
        SetFile(c.before);
        // A null destination stands for deletion and is written as "NUL=" with the short source
        // path.
        EXPECT_EQ(1, AddFileToWininitIni(nullptr, source_.c_str())) << c.label;
        EXPECT_EQ(c.after, ReadWholeFile(path_)) << c.label;
        // A second time the entry is found and the file stays byte for byte.
        EXPECT_EQ(1, AddFileToWininitIni(nullptr, source_.c_str())) << c.label;
        EXPECT_EQ(c.after, ReadWholeFile(path_)) << c.label;
    }
}

TEST_F(WininitFileTest, WritesAMissingDestinationAsGivenAndTheSourceShort)
{
    SetFile("[rename]\r\n");
    // The folder "Not There" is never created, so the platform has no short form to offer for this
    // path and the long one is expected.
    const std::string destination = scratch_ / "Not There\\Long Destination Name.dll";
    EXPECT_EQ(1, AddFileToWininitIni(destination.c_str(), source_.c_str()));
    EXPECT_EQ("[rename]\r\n" + destination + "=" + ShortForm(source_) + "\r\n",
              ReadWholeFile(path_));
}

TEST_F(WininitFileTest, FailsWithoutWritingWhileAnotherWriterHoldsTheFile)
{
    SetFile("[rename]\r\n");
    // A share mode of 0 keeps everyone else from opening the file until this handle is closed.
    HANDLE holder = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    EXPECT_EQ(0, AddFileToWininitIni(nullptr, source_.c_str()));
    // Released before the check below, which has to open the file itself, as does TearDown.
    CloseHandle(holder);
    EXPECT_EQ("[rename]\r\n", ReadWholeFile(path_));
}

TEST_F(WininitFileTest, RefusesAPathThatAPathBufferWouldCut)
{
    SetFile("[rename]\r\n");
    // The path has 3 + 300 + 4 = 307 characters, more than MAX_PATH holds. It is tried as source
    // and as destination, and neither may leave a shortened entry.
    const std::string tooLong = "C:\\" + std::string(300, 'x') + ".dll";
    EXPECT_EQ(0, AddFileToWininitIni(nullptr, tooLong.c_str()));
    EXPECT_EQ(0, AddFileToWininitIni(tooLong.c_str(), source_.c_str()));
    EXPECT_EQ("[rename]\r\n", ReadWholeFile(path_));
}

TEST_F(WininitFileTest, DelayedMovesGoToThePlatformWhereItTakesThem)
{
    SetFile("[rename]\r\n");
    const std::string destination = scratch_ / "Renamed Module.dll";
    EXPECT_NE(0, ReplaceFileOnReboot(nullptr, source_.c_str()));
    EXPECT_NE(0, ReplaceFileOnReboot(destination.c_str(), source_.c_str()));

    // Other tests of the run may record moves of their own at the same time, so the
    // pairs are looked for rather than counted.
    std::vector<std::string> pending = ReadPendingMoves();
    // The platform records paths in its native form, with this prefix, and the long name is
    // expected here, unlike in wininit.ini.
    const std::string recorded = "\\??\\" + source_;
    bool deletion = false;
    bool move = false;
    // Entries come in pairs, source then destination, and an empty destination means deletion. The
    // bound keeps an unpaired last string from being read as a pair.
    for (size_t i = 0; i + 1 < pending.size(); i += 2) {
        if (pending[i] != recorded)
            continue;
        // Both requests name the same source, so a finding is kept while the later pairs are
        // examined.
        deletion = deletion || pending[i + 1].empty();
        move = move || pending[i + 1] == "\\??\\" + destination;
    }
    EXPECT_TRUE(deletion);
    EXPECT_TRUE(move);
    EXPECT_EQ("[rename]\r\n", ReadWholeFile(path_)) << "wininit.ini is only the fallback";
    // The recorded moves name scratch files only; a restart of this throwaway prefix
    // would find them gone and pass over them.
}
