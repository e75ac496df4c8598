// Removal of a whole folder tree through the process's current directory, with
// relative names: in each folder its files first, then each subfolder depth first.
#include <windows.h>

#include <string.h>

#include "dmlib_win32.h"

namespace {

bool IsDotName(const char* name)
{
    return name[0] == '.';
}

// The identity of the entry called name in the current directory, by the one spelling
// that takes a name as it stands: "\\?\" and the full path.  Ordinary paths lose
// trailing dots and blanks, so "x." would name "x", and " ." the current folder.
bool GetIdentityOfListedName(const char* currentDir, const char* name, FolderIdentity* identity)
{
    const bool isShare = currentDir[0] == '\\' && currentDir[1] == '\\';
    const char* prefix = isShare ? "\\\\?\\UNC\\" : "\\\\?\\";
    const char* rest = isShare ? currentDir + 2 : currentDir;
    const char* separator = *FindLastChar(rest) == '\\' ? "" : "\\";
    char literal[DM_MAX_PATH];
    // A cut name would be another entry.
    if (strlen(prefix) + strlen(rest) + strlen(separator) + strlen(name) >= DM_MAX_PATH)
        return false;
    lstrcpyA(literal, prefix);
    lstrcatA(literal, rest);
    lstrcatA(literal, separator);
    lstrcatA(literal, name);
    return GetFolderIdentity(literal, identity) != 0;
}

enum EnterResult { ENTERED, SKIPPED, LOST };

// Makes the listed subfolder current, but only when the folder that becomes current is
// that very one and the guard lets it be emptied; a link inside the tree can lead to a
// folder that must stay.  After SKIPPED the current directory is unchanged.
EnterResult EnterSubfolder(const char* name, const FolderIdentity& here,
                           const ProtectedFolderSet* guard)
{
    char currentDir[DM_MAX_PATH];
    DWORD length = GetCurrentDirectoryA(DM_MAX_PATH, currentDir);
    FolderIdentity meant;
    if (length == 0 || length >= DM_MAX_PATH ||
        !GetIdentityOfListedName(currentDir, name, &meant) || FolderIdentity_IsSame(&meant, &here))
        return SKIPPED;
    if (!SetCurrentDirectoryA(name))
        return SKIPPED;
    FolderIdentity landed;
    if (GetFolderIdentity(".", &landed) && FolderIdentity_IsSame(&landed, &meant) &&
        !ProtectedFolderSet_Holds(guard, "."))
        return ENTERED;
    return SetCurrentDirectoryA(currentDir) ? SKIPPED : LOST;
}

// Back to the folder the walk came from; false when ".." leads anywhere else.
bool LeaveSubfolder(const FolderIdentity& parent)
{
    FolderIdentity landed;
    return SetCurrentDirectoryA("..") && GetFolderIdentity(".", &landed) &&
        FolderIdentity_IsSame(&landed, &parent);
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

// Empties the current directory.  A subfolder that cannot be entered, or is not the
// folder its name promised, is skipped, so the walk never works on in the wrong folder.
// Returns false when the walk lost its place (it could not get back to a folder it
// had entered): nothing more may be deleted then.
bool EmptyCurrentDirectory(const ProtectedFolderSet* guard)
{
    FolderIdentity here;
    if (!GetFolderIdentity(".", &here))
        return true;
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
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveDirectoryA(name);
            continue;
        }
        EnterResult entered = EnterSubfolder(name, here, guard);
        if (entered == SKIPPED)
            continue;
        if (entered == LOST || !EmptyCurrentDirectory(guard) || !LeaveSubfolder(here)) {
            inPlace = false;
            break;
        }
        RemoveDirectoryA(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return inPlace;
}

// The removal itself, with the guard gathered once for the whole walk.
void RemoveGuardedTree(const char* path, bool isLink, const ProtectedFolderSet* guard)
{
    if (ProtectedFolderSet_Holds(guard, path))
        return;
    // A linked folder is not part of the tree, whether the walk meets it or it is named
    // itself: its own removal takes the link away, and what it points to stays.
    if (isLink) {
        RemoveDirectoryA(path);
        return;
    }
    char saved[DM_MAX_PATH];
    DWORD length = GetCurrentDirectoryA(DM_MAX_PATH, saved);
    // Without the way back the caller's current directory could not be given back.
    if (length == 0 || length >= DM_MAX_PATH || !SetCurrentDirectoryA(path))
        return;
    // The folder that became current is judged again: it is what the walk empties.
    bool mayEmpty = !ProtectedFolderSet_Holds(guard, ".");
    if (mayEmpty)
        EmptyCurrentDirectory(guard);
    SetCurrentDirectoryA(saved);
    if (mayEmpty)
        RemoveDirectoryA(path);
}

}  // namespace

void RemoveTreeWithGuard(const char* path, const ProtectedFolderSet* guard)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    RemoveGuardedTree(path, (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, guard);
}

void RemoveTree(const char* path)
{
    if (!IsDir(path))
        return;
    ProtectedFolderSet* guard = ProtectedFolderSet_Create(nullptr, 0);
    RemoveTreeWithGuard(path, guard);
    ProtectedFolderSet_Free(&guard);
}
