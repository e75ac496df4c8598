// Self-deletion through a batch file that outlives the program.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "Addrem.h"
#include "Delexebf.h"
#include "dmlib_win32.h"

namespace {

// Room for the batch: three paths, each of which may double in length, and the words.
const int kBatchTextSize = 6 * DM_MAX_PATH + 128;

// The program as a path that the batch can name: whole, absolute and writable, so that
// the loop that waits for it can end.
bool GetProgramToDelete(char* program)
{
    if (!GetModulePath(nullptr, program, DM_MAX_PATH) || !Uninstall_IsAbsolutePath(program))
        return false;
    DWORD attributes = GetFileAttributesA(program);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(program, attributes & ~FILE_ATTRIBUTE_READONLY);
    return true;
}

// The program's folder when the batch may remove it; null when it is a folder that no
// removal may touch (a drive root, the Windows folder), which "rmdir" would try to take
// when it happens to be empty.
const char* RemovableFolder(const char* folder, const ProtectedFolderSet* guard)
{
    char absolute[DM_MAX_PATH];
    if (!Uninstall_GetAbsoluteFolder(folder, absolute, sizeof absolute))
        return nullptr;
    const bool isProtected = guard
        ? ProtectedFolderSet_Holds(guard, absolute)
        : IsProtectedFolder(absolute, absolute, DM_GUARD_ALLOW_PROGRAM_FOLDER);
    return isProtected ? nullptr : folder;
}

// The command interpreter reads a batch in the OEM code page.  The text is converted
// to it, and refused when a character has no OEM form: the batch would then name
// another file than the program.
bool ConvertToOem(const char* text, char* out, int outSize)
{
    int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (wideLength <= 0)
        return false;
    WCHAR* wide = static_cast<WCHAR*>(calloc(wideLength, sizeof(WCHAR)));
    WCHAR* back = static_cast<WCHAR*>(calloc(wideLength, sizeof(WCHAR)));
    bool ok = false;
    if (wide && back && MultiByteToWideChar(CP_ACP, 0, text, -1, wide, wideLength) > 0) {
        BOOL usedDefault = FALSE;
        int oemLength =
            WideCharToMultiByte(CP_OEMCP, 0, wide, -1, out, outSize, nullptr, &usedDefault);
        ok = oemLength > 0 && !usedDefault &&
            MultiByteToWideChar(CP_OEMCP, 0, out, -1, back, wideLength) == wideLength &&
            memcmp(wide, back, wideLength * sizeof(WCHAR)) == 0;
    }
    free(back);
    free(wide);
    return ok;
}

enum BatchWrite {
    BATCH_WRITTEN,
    BATCH_NAME_TAKEN,  // something of that name is there already, and stays
    BATCH_NOT_WRITABLE,
    BATCH_REFUSED,  // the text itself cannot be written safely anywhere
};

// Writes the batch for the program as a new file at batchPath; a file or folder of that
// name is never touched.
BatchWrite WriteBatch(const char* batchPath, const char* program, const char* folder)
{
    char text[kBatchTextSize];
    char oemText[kBatchTextSize];
    if (!DelusBat_FormatText(program, folder, batchPath, text, sizeof text) ||
        !ConvertToOem(text, oemText, sizeof oemText))
        return BATCH_REFUSED;
    HANDLE file = CreateFileA(batchPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetFileAttributesA(batchPath) != INVALID_FILE_ATTRIBUTES ? BATCH_NAME_TAKEN
                                                                        : BATCH_NOT_WRITABLE;
    DWORD length = (DWORD)strlen(oemText);
    DWORD written = 0;
    BOOL ok = WriteFile(file, oemText, length, &written, nullptr) && written == length;
    CloseHandle(file);
    if (!ok)
        DeleteFileA(batchPath);  // the file this call created, and no other
    return ok ? BATCH_WRITTEN : BATCH_NOT_WRITABLE;
}

// The batch goes to the first free name at the root of the drive of path.
BatchWrite WriteBatchAtRootOf(const char* path, const char* program, const char* folder,
                              char* batchPath)
{
    for (unsigned number = 0; number < DELUS_BAT_NAMES; ++number) {
        if (!DelusBat_PathAtRootOf(path, number, batchPath, DM_MAX_PATH))
            return BATCH_NOT_WRITABLE;
        const BatchWrite result = WriteBatch(batchPath, program, folder);
        if (result != BATCH_NAME_TAKEN)
            return result;
    }
    return BATCH_NOT_WRITABLE;
}

// The batch goes to the root of the current drive, or of the program's drive when the
// current one cannot take it (a CD, a share without write access).
bool PlaceBatch(const char* program, const char* folder, char* batchPath)
{
    char currentRoot[DM_MAX_PATH];
    DWORD length = GetFullPathNameA("\\", DM_MAX_PATH, currentRoot, nullptr);
    if (length != 0 && length < DM_MAX_PATH) {
        const BatchWrite result = WriteBatchAtRootOf(currentRoot, program, folder, batchPath);
        if (result != BATCH_NOT_WRITABLE)
            return result == BATCH_WRITTEN;
    }
    return WriteBatchAtRootOf(program, program, folder, batchPath) == BATCH_WRITTEN;
}

// Starts the batch suspended at idle priority; the program, raised, ends long before
// the batch's first retry matters.
void StartBatch(const char* batchPath)
{
    char commandLine[DM_MAX_PATH + 2];
    char root[DM_MAX_PATH];
    if (!DelusBat_FolderOf(batchPath, root, sizeof root) ||
        !AddTrailingBackslashBounded(root, sizeof root))
        return;
    lstrcpyA(commandLine, "\"");
    lstrcatA(commandLine, batchPath);
    lstrcatA(commandLine, "\"");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE,
                        IDLE_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr, root, &startup, &process))
        return;
    SetThreadPriority(process.hThread, THREAD_PRIORITY_IDLE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    CloseHandle(process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
}

}  // namespace

void DeleteExecutableBF(const ProtectedFolderSet* guard)
{
    char program[DM_MAX_PATH];
    char folder[DM_MAX_PATH];
    char batchPath[DM_MAX_PATH];
    if (!GetProgramToDelete(program) || !DelusBat_FolderOf(program, folder, sizeof folder))
        return;
    if (PlaceBatch(program, RemovableFolder(folder, guard), batchPath))
        StartBatch(batchPath);
}
