// The dialog runner (dialog_runner_win32.cpp) as the tests start it: one dialog, run
// modally in a process of its own, reporting through a record file.
#pragma once

#include <windows.h>

// Messages the check list's host answers.  CHECKLIST_MARK, posted, is counted once the
// host reaches it in its queue, so a test knows when what it posted before has been
// handled; CHECKLIST_GET_MARKS tells how many it has counted.
#define CHECKLIST_GET_STATE (WM_APP + 1)
#define CHECKLIST_GET_COUNT (WM_APP + 2)
#define CHECKLIST_MARK (WM_APP + 3)
#define CHECKLIST_GET_MARKS (WM_APP + 4)

#ifndef DIALOG_RUNNER_PROGRAM

#include <stdlib.h>
#include <string.h>

#include <string>

#include "record_file_win32.h"
#include "test_process_win32.h"
#include "testpng_win32.h"
#include "uidriver_win32.h"

class DialogRunner {
public:
    // setupText: what the setup-disk prompt proposes at opening.
    explicit DialogRunner(const std::string& arguments, const char* setupText = "")
    {
        std::string commandLine = "\"" + ProgramFolder() + "\\dialog_runner.exe\" ";
        std::string::size_type space = arguments.find(' ');
        commandLine += arguments.substr(0, space) + " \"" + record_.path() + "\"";
        if (space != std::string::npos)
            commandLine += arguments.substr(space);
        SetEnvironmentVariableA("DM_SETUP_TEXT", setupText);
        process_.Start(commandLine);
        SetEnvironmentVariableA("DM_SETUP_TEXT", NULL);
    }
    DialogRunner(const DialogRunner&) = delete;
    DialogRunner& operator=(const DialogRunner&) = delete;

    DWORD id() const { return process_.id(); }
    // The runner's dialog once it is on the screen, or null.
    HWND dialog(DWORD timeoutMs = 10000) const
    {
        if (!process_.started())
            return NULL;
        UiWindowQuery query = {"#32770", NULL, process_.id(), 0, 0};
        return Ui_FindTopWindow(&query, timeoutMs);
    }
    // True once the process has ended within timeoutMs.
    bool ended(DWORD timeoutMs = 10000) const { return process_.Wait(timeoutMs); }
    std::string record() const { return record_.text(); }

private:
    RecordFile record_;
    ChildProcess process_;
};

// Saves the dialog as a picture for people to look at.  The dialog is raised above the
// windows of tests running beside it first, and a window that has only just appeared can
// still be black on the screen when it has painted, so the picture is taken again until
// it shows the dialog's face colour, for a few seconds at most.  False when no picture
// could be saved.
inline bool SaveDialogScreenshot(HWND dialog, const std::string& path)
{
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const uint32_t facePixel = 0xFF000000u | (uint32_t(GetRValue(face)) << 16) |
        (uint32_t(GetGValue(face)) << 8) | GetBValue(face);
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (Ui_SaveScreenshot(dialog, path.c_str(), 5000) != Ui_Ok)
            return false;
        TestPicture picture;
        if (TestPng_Read(path, &picture)) {
            size_t faces = 0;
            for (uint32_t pixel : picture.pixels)
                faces += pixel == facePixel;
            if (faces * 4 >= picture.pixels.size())
                break;
        }
        Sleep(100);
    }
    return true;
}

// Where a screenshot of a dialog in the user's language goes:
// screenshots\uninstall\LANGUAGE\NAME.png below the current folder.  Empty when the
// platform did not take the language that LC_ALL asks for (without the generated locale
// Wine silently falls back to English, and the picture would be filed wrongly).
inline std::string LanguageScreenshotPath(const char* name)
{
    static const struct {
        WORD language;
        const char* folder;
    } kFolders[] = {{LANG_ENGLISH, "en"},
                    {LANG_GERMAN, "de"},
                    {LANG_FRENCH, "fr"},
                    {LANG_JAPANESE, "ja"},
                    {LANG_SPANISH, "es"}};
    const char* folder = NULL;
    for (const auto& f : kFolders) {
        if (PRIMARYLANGID(GetUserDefaultUILanguage()) == f.language)
            folder = f.folder;
    }
    const char* locale = getenv("LC_ALL");
    bool asked = !locale || !locale[0] || strncmp(locale, "C", 1) == 0 ||
        (folder && strncmp(locale, folder, 2) == 0);
    if (!folder || !asked)
        return "";
    std::string path = "screenshots";
    CreateDirectoryA(path.c_str(), NULL);
    path += "\\uninstall";
    CreateDirectoryA(path.c_str(), NULL);
    path += std::string("\\") + folder;
    CreateDirectoryA(path.c_str(), NULL);
    return path + "\\" + name + ".png";
}

#endif
