// Replacing or deleting a file at the next start of the system: the platform's delayed
// move where it has one, else an entry in the "[rename]" section of "wininit.ini".
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "dmlib_win32.h"

namespace {

// The short form of path, or path as given when it has none (it need not exist yet).
// A path too long for a path buffer is refused rather than cut: a cut path could name
// another file, which the restart would then move or delete.
bool GetShortFormOrAsGiven(const char* path, char* out)
{
    if (lstrlenA(path) >= DM_MAX_PATH)
        return false;
    lstrcpynA(out, path, DM_MAX_PATH);
    char shortForm[DM_MAX_PATH];
    DWORD length = GetShortPathNameA(path, shortForm, DM_MAX_PATH);
    if (length > 0 && length < DM_MAX_PATH)
        lstrcpynA(out, shortForm, DM_MAX_PATH);
    return true;
}

// "DESTINATION=SOURCE", with "NUL" as the destination of a deletion.
bool FormEntryLine(const char* destination, const char* source, char* entry, int entrySize)
{
    char shortDestination[DM_MAX_PATH] = "NUL";
    char shortSource[DM_MAX_PATH];
    if (destination && !GetShortFormOrAsGiven(destination, shortDestination))
        return false;
    if (!GetShortFormOrAsGiven(source, shortSource))
        return false;
    int length =
        snprintf(entry, static_cast<size_t>(entrySize), "%s=%s", shortDestination, shortSource);
    return length > 0 && length < entrySize;
}

// Reads the whole file, terminated, into a new heap block; null when that fails.
char* ReadWholeFile(HANDLE file, DWORD* size)
{
    DWORD high = 0;
    *size = GetFileSize(file, &high);
    if (*size == INVALID_FILE_SIZE || high != 0)
        return nullptr;
    char* text = static_cast<char*>(calloc(static_cast<size_t>(*size) + 1, 1));
    if (!text)
        return nullptr;
    DWORD read = 0;
    if (*size > 0 && (!ReadFile(file, text, *size, &read, nullptr) || read != *size)) {
        free(text);
        return nullptr;
    }
    return text;
}

int AddEntryToOpenFile(HANDLE file, const char* entry)
{
    DWORD size = 0;
    char* text = ReadWholeFile(file, &size);
    if (!text)
        return 0;
    char* newText = nullptr;
    size_t newSize = 0;
    int edit = WininitIni_AddEntryToText(text, size, entry, &newText, &newSize);
    free(text);
    if (edit == WININIT_EDIT_ALREADY_THERE)
        return 1;
    if (edit != WININIT_EDIT_ADDED)
        return 0;
    // The new text is never shorter than the old, so writing it over the file from
    // its first byte leaves nothing of the old text behind.
    DWORD written = 0;
    int result = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
            WriteFile(file, newText, static_cast<DWORD>(newSize), &written, nullptr) &&
            written == newSize
        ? 1
        : 0;
    free(newText);
    return result;
}

}  // namespace

int AddFileToWininitIni(const char* destination, const char* source)
{
    enum { ENTRY_SIZE = 1024 };
    char entry[ENTRY_SIZE];
    if (!source || !FormEntryLine(destination, source, entry, ENTRY_SIZE))
        return 0;

    char windowsDir[DM_MAX_PATH];
    if (!GetPlatformFolder(GetWindowsDirectoryA, windowsDir))
        return 0;
    char path[DM_MAX_PATH];
    BuildPathFromDirAndFname(windowsDir, "wininit.ini", path, DM_MAX_PATH);

    // Shared with nobody for the whole read-edit-write, so that two writers cannot
    // interleave: the second one fails instead.
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    int result = AddEntryToOpenFile(file, entry);
    CloseHandle(file);
    return result;
}

int ReplaceFileOnReboot(const char* destination, const char* source)
{
    BOOL scheduled = MoveFileExA(source, destination, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (scheduled)
        return scheduled;
    return AddFileToWininitIni(destination, source);
}
