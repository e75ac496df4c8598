// What the engine's tests share: an installed suite of their own, the message boxes the
// engine would show captured, and a tree loaded from both data files as the removal
// flows load it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package_win32.h"
#include "uninstall_win32.h"
#include "uninstall_fixture_win32.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Uninstall_InitProgramState(GetModuleHandleA(NULL));
        Uninstall_CreateCancelLock();
        Uninstall_SetCancelFlag(0);
        boxes().clear();
        Uninstall_SetMessageBoxFunction(CaptureBox);
        memset(&root, 0, sizeof root);
    }
    void TearDown() override
    {
        UninstPkg_SetEmpty(&root);
        Uninstall_SetMessageBoxFunction(NULL);
        Uninstall_SetCancelFlag(0);
    }

    // Loads "Overall" of "uninstall.inf", then of "previous.inf", into root; the codes of
    // both loads go to the two outputs.
    void LoadTree(int* installedCode = nullptr, int* previousCode = nullptr,
                  uint32_t* progress = nullptr)
    {
        ASSERT_TRUE(suite.WriteDataFiles());
        std::string installed = suite.DataFilePath(UninstallFixture::Installed);
        std::string previous = suite.DataFilePath(UninstallFixture::Previous);
        int first = UninstPkg_Load(&root, "Overall", installed.c_str(), progress);
        int second = UninstPkg_Load(&root, "Overall", previous.c_str(), progress);
        if (installedCode)
            *installedCode = first;
        if (previousCode)
            *previousCode = second;
    }

    UninstallDataSection& Installed(const std::string& section)
    {
        return suite.Section(UninstallFixture::Installed, section);
    }
    UninstallDataSection& Previous(const std::string& section)
    {
        return suite.Section(UninstallFixture::Previous, section);
    }

    // A file of the suite that exists, by its name in the program folder.
    std::string MakeSuiteFile(const std::string& name, const std::string& bytes = "installed")
    {
        std::string path = suite.Path(name);
        EXPECT_TRUE(suite.MakeFile(path, bytes)) << path;
        return path;
    }

    static std::vector<std::string>& boxes()
    {
        static std::vector<std::string> shown;
        return shown;
    }
    static int WINAPI CaptureBox(HWND, LPCSTR text, LPCSTR, UINT)
    {
        boxes().push_back(text);
        return IDOK;
    }

    static const UninstPkg* Child(const UninstPkg* package, const char* name)
    {
        for (uint32_t i = 0; i < package->childCount; ++i) {
            if (lstrcmpiA(package->children[i].name, name) == 0)
                return &package->children[i];
        }
        return nullptr;
    }

    // What loading a section of one long entry line must give: the entry kept, passed
    // over as not present, or reported as malformed ("Couldn't load information about
    // KIND 0 in package SECTION ...") with the load failed.
    enum LongLine { LONG_LINE_KEPT, LONG_LINE_ABSENT, LONG_LINE_MALFORMED };
    static void ExpectLongLineLoad(LongLine outcome, int code, uint32_t count, const char* kind,
                                   const std::string& section, size_t row)
    {
        const bool malformed = outcome == LONG_LINE_MALFORMED;
        EXPECT_EQ(malformed ? UNINST_ALREADY_REPORTED : 0, code) << "case " << row;
        EXPECT_EQ(outcome == LONG_LINE_KEPT ? 1u : 0u, count) << "case " << row;
        const std::vector<std::string> shown = malformed
            ? std::vector<std::string>{"Couldn't load information about " + std::string(kind) +
                                       " 0 in package " + section +
                                       " from the uninstall data file."}
            : std::vector<std::string>{};
        EXPECT_EQ(shown, boxes()) << "case " << row;
    }

    UninstallFixture suite;
    UninstPkg root;
};
