// The entry as its own process, linked with recording stand-ins of the three flows:
// refused with message 10 while the display page is loaded, otherwise handing the
// right flow the right folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dmlib_win32.h"
#include "record_file_win32.h"
#include "test_process_win32.h"
#include "test_scratch_win32.h"
#include "uidriver_win32.h"
#include "window_thread_win32.h"

namespace {

const char kSheetOpen[] =
    "Uninstall cannot proceed while the display properties sheet is open.  Please close "
    "the display properties sheet.";

// Test paths and arguments are ASCII.
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Runs the entry with arguments; the flows it reached are in record().
class EntryProcess {
public:
    // The program is named in the wide form, which holds any character of a path.
    explicit EntryProcess(const std::string& arguments,
                          const std::wstring& program = Widen(ProgramFolder() +
                                                              "\\uninstall_entry_probe.exe"))
    {
        SetEnvironmentVariableA("DM_FLOW_RECORD", record_.path().c_str());

        process_.Start(L"\"" + program + L"\" " + Widen(arguments));
        SetEnvironmentVariableA("DM_FLOW_RECORD", NULL);
    }

    bool started() const { return process_.started(); }
    DWORD id() const { return process_.id(); }
    // The exit code once the process has ended, or -1 if it did not within 10 s.
    long exitCode() const
    {
        DWORD code = process_.ExitCode(10000);
        return code == ~0u ? -1 : (long)code;
    }
    std::string record() const { return record_.text(); }

private:
    RecordFile record_;
    ChildProcess process_;
};

TEST(Entry, RefusesEveryModeWhileTheDisplayPageIsLoaded)
{
    WindowThread page([] { CreateFlipperWindow(GetModuleHandleA(NULL)); });
    ASSERT_TRUE(IsDuskmerePageLoaded());
    for (const char* arguments : {"", "/R C:\\Dusk", "/S"}) {
        EntryProcess entry(arguments);
        ASSERT_TRUE(entry.started()) << arguments;
        UiMessageBox box = {};
        ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(entry.id(), 0, 10000, &box)) << arguments;
        EXPECT_STREQ(kSheetOpen, box.text) << arguments;
        // No owner: the system's own caption for an error.
        EXPECT_STREQ("Error", box.caption) << arguments;
        EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDOK, 5000)) << arguments;
        EXPECT_EQ(0, entry.exitCode()) << arguments;
        EXPECT_EQ("", entry.record()) << arguments;
    }
}

TEST(Entry, HandsTheChosenFlowItsFolder)
{
    ASSERT_FALSE(IsDuskmerePageLoaded());
    struct Case {
        const char* arguments;
        std::string record;
    } cases[] = {
        {"", "DoAddOrRemove|" + ProgramFolder() + "\n"},
        {"/X", "DoAddOrRemove|" + ProgramFolder() + "\n"},
        {"/R", "DoAddOrRemove|" + ProgramFolder() + "\n"},
        {"/S", "KillUninstall|\n"},
        {"-s trailing words", "KillUninstall|\n"},
        {"/R C:\\Dusk", "DoCopyOnRestart|C:\\Dusk\n"},
        {"-rC:\\Dusk", "DoCopyOnRestart|C:\\Dusk\n"},
        {"/R \"  C:\\Program Files\\Dusk mere \"",
         "DoCopyOnRestart|C:\\Program Files\\Dusk mere\n"},
    };
    for (const Case& c : cases) {
        EntryProcess entry(c.arguments);
        ASSERT_TRUE(entry.started()) << c.arguments;
        EXPECT_EQ(0, entry.exitCode()) << c.arguments;
        EXPECT_EQ(c.record, entry.record()) << c.arguments;
    }
}

// A program whose path does not fit in a path buffer has no folder it could name: every
// file built from "" would be one of the current drive's root.  The platform here starts
// no program beyond 259 characters, but in a double-byte code page a path of fewer
// characters takes more than 259 bytes, which is what the program's buffers count.
TEST(Entry, StopsWhenTheDbcsProgramPathDoesNotFit)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the double-byte code page 932";
    ScratchFolder scratch;
    std::wstring folder = Widen(scratch.path());
    // 40 characters of two bytes each per level.
    while (WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, NULL, 0, NULL, NULL) < 300) {
        folder += L"\\" + std::wstring(40, L'\x65e5');
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << folder.size();
    }
    ASSERT_LT(folder.size() + 27, 260u) << "the platform would not start it";
    const std::wstring program = folder + L"\\uninstall_entry_probe.exe";
    const std::string probe = ProgramFolder() + "\\uninstall_entry_probe.exe";
    ASSERT_TRUE(CopyFileW(Widen(probe).c_str(), program.c_str(), FALSE));
    // The fallback text in the language the program shows, filled with the code.
    char format[256];
    char expected[300];
    ASSERT_LT(0, LoadStringA(GetModuleHandleA(NULL), 1, format, sizeof format));
    wsprintfA(expected, format, 13);
    for (const char* arguments : {"", "/S", "/R C:\\Dusk"}) {
        EntryProcess entry(arguments, program);
        ASSERT_TRUE(entry.started()) << arguments << " error " << GetLastError();
        UiMessageBox box = {};
        ASSERT_EQ(Ui_Ok, Ui_FindMessageBox(entry.id(), 0, 10000, &box)) << arguments;
        EXPECT_STREQ(expected, box.text) << arguments;
        EXPECT_EQ(Ui_Ok, Ui_AnswerMessageBox(&box, IDOK, 5000)) << arguments;
        EXPECT_EQ(0, entry.exitCode()) << arguments;
        EXPECT_EQ("", entry.record()) << arguments;
    }
    DeleteFileW(program.c_str());
    for (; folder.size() > scratch.path().size(); folder.resize(folder.rfind(L'\\')))
        RemoveDirectoryW(folder.c_str());
}

}  // namespace
