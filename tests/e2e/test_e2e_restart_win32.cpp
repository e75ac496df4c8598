// A complete uninstall that leaves a file for the restart: the question, the RunOnce
// value, and a real restart of the prefix that deletes the file and runs the program's
// self-deletion.
#include "test_e2e_win32.h"

#include "dmlib_win32.h"
#include "test_pending_moves_win32.h"
#include "test_scratch_win32.h"

namespace e2e {
namespace {

const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kRunOnceValue[] = "Duskmere Uninstall";

TEST(EndToEnd, RestartFinishesACompleteUninstallThatLeftAFileInUse)
{
    UninstallFixture suite(kSuiteRoot);
    // The file is open without delete sharing, as a running program holds its module.
    const std::string inUse = suite.Path("engine.dll");
    ASSERT_TRUE(suite.MakeFile(inUse));
    ASSERT_TRUE(suite.MakeFile(suite.Path("saver.scr")));
    HANDLE held = CreateFileA(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    suite.Section(UninstallFixture::Installed, "Overall").Set("Packages", "Core");
    UninstallDataSection& core = suite.Section(UninstallFixture::Installed, "Core");
    core.AddFile("Base\\engine.dll", true);
    core.AddFile("Base\\saver.scr");
    ASSERT_TRUE(suite.WriteDataFiles());
    DeleteRegValue(HKEY_LOCAL_MACHINE, kRunOnceKey, kRunOnceValue);

    Uninstaller uninstaller(suite.programFolder(), "");
    ASSERT_TRUE(uninstaller.ChooseEverything());
    UiMessageBox question = uninstaller.Answer(IDNO, 30000, "complete-restart-question");
    EXPECT_STREQ(kFinishedRestart, question.text);
    EXPECT_STREQ(kUninstallCaption, question.caption);
    ASSERT_TRUE(uninstaller.WaitForExit(10000));
    CloseHandle(held);

    // The program waits for the restart; the value names it quoted, since its path
    // holds no blank here but may elsewhere.
    EXPECT_EQ("\"" + uninstaller.program() + "\" /S",
              RegistryString(HKEY_LOCAL_MACHINE, kRunOnceKey, kRunOnceValue));
    EXPECT_TRUE(Exists(uninstaller.program()));
    EXPECT_TRUE(Exists(inUse));
    EXPECT_FALSE(Exists(suite.Path("saver.scr")));
    EXPECT_FALSE(Exists(suite.DataFilePath(UninstallFixture::Installed)));

    ASSERT_TRUE(RestartPrefix());
    EXPECT_FALSE(Exists(inUse));
    EXPECT_EQ("<missing>", RegistryString(HKEY_LOCAL_MACHINE, kRunOnceKey, kRunOnceValue));
    EXPECT_TRUE(WaitUntilGone(uninstaller.program(), 20000));
    EXPECT_TRUE(WaitUntilGone(suite.programFolder(), 10000));
    EXPECT_TRUE(WaitUntilGone("C:\\delus.bat", 10000));
}

}  // namespace
}  // namespace e2e
