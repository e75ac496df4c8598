// Removal of a whole folder tree through the process's current directory, with
// relative names: in each folder its files first, then each subfolder depth first.
#include <windows.h>

#include "dmlib.h"

namespace {

bool IsDotName(const char* name)
{
    return name[0] == '.';
}

// The long, absolute form of path; false when even the absolute form cannot be had.
bool GetCanonicalPath(const char* path, char* out)
{
    char full[DM_MAX_PATH];
    DWORD length = GetFullPathNameA(path, DM_MAX_PATH, full, nullptr);
    if (length == 0 || length >= DM_MAX_PATH)
        return false;
    length = GetLongPathNameA(full, out, DM_MAX_PATH);
    if (length == 0 || length >= DM_MAX_PATH)
        lstrcpynA(out, full, DM_MAX_PATH);
    return true;
}

bool IsProtectedFolder(const char* path)
{
    char full[DM_MAX_PATH];
    char windowsDir[DM_MAX_PATH];
    char systemDir[DM_MAX_PATH];
    char rawDir[DM_MAX_PATH];
    if (!GetCanonicalPath(path, full))
        return true;
    UINT length = GetWindowsDirectoryA(rawDir, DM_MAX_PATH);
    if (length == 0 || length >= DM_MAX_PATH || !GetCanonicalPath(rawDir, windowsDir))
        return true;
    length = GetSystemDirectoryA(rawDir, DM_MAX_PATH);
    if (length == 0 || length >= DM_MAX_PATH || !GetCanonicalPath(rawDir, systemDir))
        return true;
    return IsProtectedFolderPath(full, windowsDir, systemDir) != 0;
}

// Read-only files are left alone (attributes are never changed here); hidden and
// system files go like any other.
void DeleteFilesOfCurrentDirectory()
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("*.*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Empties the current directory.  A subfolder that cannot be entered is skipped, so the
// walk never works on in the wrong folder.  Returns false when the walk lost its place
// (".." could not be made current again): nothing more may be deleted then.
bool EmptyCurrentDirectory()
{
    DeleteFilesOfCurrentDirectory();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("*.*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool inPlace = true;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotName(found.cFileName))
            continue;
        char name[DM_MAX_PATH];
        lstrcpynA(name, found.cFileName, DM_MAX_PATH);
        // A linked folder is not part of the tree: its own removal takes the link away,
        // and what it points to stays.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveDirectoryA(name);
            continue;
        }
        if (!SetCurrentDirectoryA(name))
            continue;
        if (!EmptyCurrentDirectory() || !SetCurrentDirectoryA("..")) {
            inPlace = false;
            break;
        }
        RemoveDirectoryA(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return inPlace;
}

}  // namespace

void RemoveTree(const char* path)
{
    if (!IsDir(path) || IsProtectedFolder(path))
        return;
    char saved[DM_MAX_PATH];
    DWORD length = GetCurrentDirectoryA(DM_MAX_PATH, saved);
    // Without the way back the caller's current directory could not be given back.
    if (length == 0 || length >= DM_MAX_PATH)
        return;
    if (!SetCurrentDirectoryA(path))
        return;
    EmptyCurrentDirectory();
    SetCurrentDirectoryA(saved);
    RemoveDirectoryA(path);
}
