// Removal of a whole folder tree: in each folder its files first, then each subfolder
// depth first.  The walk names every entry by its full path in the "\\?\" form, which
// takes a name as it stands, and never changes the process's current directory: a
// current directory that cannot be entered again would otherwise keep the process
// inside the tree, and the tree with it.
#include <windows.h>

#include <string.h>

#include "dmlib_win32.h"

namespace {

bool IsDotName(const char* name)
{
    return name[0] == '.';
}

// An ordinary path drops trailing dots and blanks, so such a name ("x.", " .") reaches
// another folder than the one listed for every caller but this walk; what it holds is
// left as it is.
bool EndsInDotOrBlank(const char* name)
{
    const size_t length = strlen(name);
    return length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ');
}

// folder joined with name into out (DM_MAX_PATH bytes); false when it would be cut.
bool Join(const char* folder, const char* name, char* out)
{
    const char* separator = *FindLastChar(folder) == '\\' ? "" : "\\";
    if (strlen(folder) + strlen(separator) + strlen(name) >= DM_MAX_PATH)
        return false;
    lstrcpyA(out, folder);
    lstrcatA(out, separator);
    lstrcatA(out, name);
    return true;
}

// The "\\?\" form of the absolute path (a share as "\\?\UNC\srv\shr").
bool GetLiteralPath(const char* path, char* out)
{
    char full[DM_MAX_PATH];
    DWORD length = GetFullPathNameA(path, DM_MAX_PATH, full, nullptr);
    if (length == 0 || length >= DM_MAX_PATH)
        return false;
    if (strncmp(full, "\\\\?\\", 4) == 0)
        return lstrcpynA(out, full, DM_MAX_PATH) != nullptr;
    const bool isShare = full[0] == '\\' && full[1] == '\\';
    const char* prefix = isShare ? "\\\\?\\UNC\\" : "\\\\?\\";
    const char* rest = isShare ? full + 2 : full;
    if (strlen(prefix) + strlen(rest) >= DM_MAX_PATH)
        return false;
    lstrcpyA(out, prefix);
    lstrcatA(out, rest);
    return true;
}

// Read-only files are left alone (attributes are never changed here); hidden and
// system files go like any other.
void DeleteFilesOf(const char* folder, const char* pattern)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        char path[DM_MAX_PATH];
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            Join(folder, found.cFileName, path))
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Empties folder (a "\\?\" path).  A subfolder goes only when it is a folder of its own
// below this one that the guard lets be emptied: a link inside the tree can lead to a
// folder that must stay, so a linked folder loses only its link.
void EmptyFolder(const char* folder, const FolderIdentity& here, const ProtectedFolderSet* guard)
{
    char pattern[DM_MAX_PATH];
    if (!Join(folder, "*.*", pattern))
        return;
    DeleteFilesOf(folder, pattern);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        char child[DM_MAX_PATH];
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotName(found.cFileName) ||
            EndsInDotOrBlank(found.cFileName) || !Join(folder, found.cFileName, child))
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveDirectoryA(child);
            continue;
        }
        FolderIdentity identity;
        if (ProtectedFolderSet_HoldsFolder(guard, child, &identity) ||
            FolderIdentity_IsSame(&identity, &here))
            continue;
        EmptyFolder(child, identity, guard);
        RemoveDirectoryA(child);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

void RemoveClearedTree(const char* path, const FolderIdentity* identity,
                       const ProtectedFolderSet* guard)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // A linked folder is not part of the tree, whether the walk meets it or it is named
    // itself: its own removal takes the link away, and what it points to stays.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveDirectoryA(path);
        return;
    }
    char literal[DM_MAX_PATH];
    if (!GetLiteralPath(path, literal))
        return;
    EmptyFolder(literal, *identity, guard);
    RemoveDirectoryA(literal);
}

void RemoveTreeWithGuard(const char* path, const ProtectedFolderSet* guard)
{
    FolderIdentity identity;
    if (!IsDir(path) || ProtectedFolderSet_HoldsFolder(guard, path, &identity))
        return;
    RemoveClearedTree(path, &identity, guard);
}

void RemoveTree(const char* path)
{
    if (!IsDir(path))
        return;
    ProtectedFolderSet* guard = ProtectedFolderSet_Create(nullptr, 0);
    RemoveTreeWithGuard(path, guard);
    ProtectedFolderSet_Free(&guard);
}
