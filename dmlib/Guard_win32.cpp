// The one guard of every recursive removal.  Folders are compared by identity (volume
// serial number and file index), because a drive letter of its own, a share, a link or
// a name with trailing dots or blanks reaches the same folder under another spelling.
#include <windows.h>

#include <shlobj.h>
#include <stdlib.h>
#include <string.h>

#include "dmlib_win32.h"

namespace {

// Folders that no tree removal may take, nor any folder that holds one of them.  The
// folders below them are not in the list: the suite keeps folders of its own there (in
// the system folder, for one), and a complete uninstall removes those.
const int kShellFolders[] = {
    CSIDL_WINDOWS,          CSIDL_SYSTEM,
    CSIDL_SYSTEMX86,        CSIDL_FONTS,
    CSIDL_PROGRAM_FILES,    CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_STARTMENU,        CSIDL_COMMON_STARTMENU,
    CSIDL_PROGRAMS,         CSIDL_COMMON_PROGRAMS,
    CSIDL_STARTUP,          CSIDL_COMMON_STARTUP,
    CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_PERSONAL,         CSIDL_COMMON_DOCUMENTS,
    CSIDL_PROFILE,          CSIDL_APPDATA,
    CSIDL_LOCAL_APPDATA,    CSIDL_COMMON_APPDATA,
};

// The absolute form of path as the platform resolves it (relative parts, "." and "..",
// trailing dots and blanks); false when it does not fit.
bool GetAbsolutePath(const char* path, char* out)
{
    DWORD length = GetFullPathNameA(path, DM_MAX_PATH, out, nullptr);
    return length != 0 && length < DM_MAX_PATH;
}

// False when the set held the folder already.
bool AddIdentity(ProtectedFolderSet* set, const FolderIdentity& identity)
{
    for (int i = 0; i < set->count; ++i) {
        if (FolderIdentity_IsSame(&set->folders[i], &identity))
            return false;
    }
    // A set that cannot hold every folder it should is no guard: it refuses everything.
    if (set->count == PROTECTED_FOLDER_SET_CAPACITY) {
        set->isComplete = 0;
        return false;
    }
    set->folders[set->count++] = identity;
    return true;
}

// The root of the absolute path ("C:\" or "\\srv\shr\") into root (DM_MAX_PATH bytes);
// false when the path has no drive part.
bool GetRootOfPath(const char* path, char* root)
{
    char plain[DM_MAX_PATH];
    CopyPathWithoutDevicePrefix(path, plain);
    const char* rest = GetDriveFromPath(plain, root);
    if (rest == plain)
        return false;
    return AddTrailingBackslashBounded(root, DM_MAX_PATH) != 0;
}

// Cuts the last component (and a backslash after it) off path, whose root is rootLength
// bytes long; false when nothing but the root was left to cut.
bool CutLastComponent(char* path, size_t rootLength)
{
    if (strlen(path) <= rootLength)
        return false;
    RemoveTrailingBackslash(path + rootLength);
    char* cut = path + rootLength;
    for (char* p = cut; *p != '\0'; p = DmText_Next(p)) {
        if (*p == '\\')
            cut = p;
    }
    *cut = '\0';
    return strlen(path) > rootLength;
}

// Adds every folder that holds path, up to the root of its drive, and path itself when
// includeSelf.  Folders that do not exist are passed over: what is not there cannot be
// emptied.  False when path is not absolute.
bool AddFolderAndAncestors(ProtectedFolderSet* set, const char* path, bool includeSelf)
{
    char full[DM_MAX_PATH];
    char root[DM_MAX_PATH];
    if (!GetAbsolutePath(path, full) || !GetRootOfPath(full, root))
        return false;
    FolderIdentity identity;
    if (includeSelf && GetFolderIdentity(full, &identity))
        AddIdentity(set, identity);
    char plain[DM_MAX_PATH];
    CopyPathWithoutDevicePrefix(full, plain);
    size_t rootLength = strlen(root);
    // A folder that is in the set already came with the folders above it; the shell's
    // folders share most of their ancestors, so the climb mostly ends early.
    while (CutLastComponent(plain, rootLength)) {
        if (GetFolderIdentity(plain, &identity) && !AddIdentity(set, identity))
            return true;
    }
    if (GetFolderIdentity(root, &identity))
        AddIdentity(set, identity);
    return true;
}

// Without the system's own folders nothing could be judged.
bool AddSystemFolder(ProtectedFolderSet* set, UINT(WINAPI* getFolder)(LPSTR, UINT), char* folder)
{
    UINT length = getFolder(folder, DM_MAX_PATH);
    FolderIdentity identity;
    if (length == 0 || length >= DM_MAX_PATH || !GetFolderIdentity(folder, &identity))
        return false;
    return AddFolderAndAncestors(set, folder, true);
}

void AddShellFolders(ProtectedFolderSet* set)
{
    for (int folderId : kShellFolders) {
        char folder[MAX_PATH] = "";
        if (SUCCEEDED(SHGetFolderPathA(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder)))
            AddFolderAndAncestors(set, folder, true);
    }
}

// The roots of the local drives, which a link elsewhere can lead to.  Removable,
// optical and network drives are left out: asking them can wait for a disk or a server
// at every call, and a target on one still has the root of its own volume checked.
void AddDriveRoots(ProtectedFolderSet* set)
{
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (1u << letter)))
            continue;
        char root[] = {static_cast<char>('A' + letter), ':', '\\', '\0'};
        UINT type = GetDriveTypeA(root);
        FolderIdentity identity;
        if ((type == DRIVE_FIXED || type == DRIVE_RAMDISK) && GetFolderIdentity(root, &identity))
            AddIdentity(set, identity);
    }
    SetErrorMode(oldMode);
}

// The root of the folder's own volume, whatever kind of drive it is on: the folder where
// its volume is mounted, or where the platform cannot tell, the root of its drive letter
// or share.  A root that cannot be identified counts as this folder.
bool IsRootOfItsVolume(const char* full, const FolderIdentity& target)
{
    char root[DM_MAX_PATH];
    FolderIdentity rootIdentity;
    if (!GetVolumePathNameA(full, root, DM_MAX_PATH) && !GetRootOfPath(full, root))
        return true;
    return !GetFolderIdentity(root, &rootIdentity) || FolderIdentity_IsSame(&target, &rootIdentity);
}

}  // namespace

namespace {

// The identity of what path opens as, when it is a folder (wantFolder) or a file.
int GetIdentity(const char* path, bool wantFolder, FolderIdentity* identity)
{
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(handle, &info) &&
        ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == wantFolder;
    CloseHandle(handle);
    if (!known)
        return 0;
    identity->volumeSerial = info.dwVolumeSerialNumber;
    identity->indexHigh = info.nFileIndexHigh;
    identity->indexLow = info.nFileIndexLow;
    return 1;
}

}  // namespace

int GetFolderIdentity(const char* path, FolderIdentity* identity)
{
    return GetIdentity(path, true, identity);
}

int GetFileIdentity(const char* path, FolderIdentity* identity)
{
    return GetIdentity(path, false, identity);
}

int FolderIdentity_IsSame(const FolderIdentity* a, const FolderIdentity* b)
{
    return a->volumeSerial == b->volumeSerial && a->indexHigh == b->indexHigh &&
        a->indexLow == b->indexLow;
}

ProtectedFolderSet* ProtectedFolderSet_Create(const char* programFolder, unsigned flags)
{
    ProtectedFolderSet* set =
        static_cast<ProtectedFolderSet*>(calloc(1, sizeof(ProtectedFolderSet)));
    if (!set)
        return nullptr;
    set->isComplete = 1;
    if (!AddSystemFolder(set, GetWindowsDirectoryA, set->windowsDir) ||
        !AddSystemFolder(set, GetSystemDirectoryA, set->systemDir))
        set->isComplete = 0;
    AddShellFolders(set);
    AddDriveRoots(set);
    if (programFolder) {
        // An empty or relative program folder ("C:x" too) would stand for some other
        // folder.
        const char* rest = GetDriveFromPath(programFolder, nullptr);
        if (rest == programFolder || *rest != '\\' ||
            !AddFolderAndAncestors(set, programFolder, !(flags & DM_GUARD_ALLOW_PROGRAM_FOLDER)))
            set->isComplete = 0;
    }
    return set;
}

void ProtectedFolderSet_Free(ProtectedFolderSet** setRef)
{
    free(*setRef);
    *setRef = nullptr;
}

int ProtectedFolderSet_Holds(const ProtectedFolderSet* set, const char* folder)
{
    if (!set || !set->isComplete || !folder || folder[0] == '\0')
        return 1;
    char full[DM_MAX_PATH];
    FolderIdentity target;
    // The cheap layer first: the usual spellings of the system's folders and of roots.
    if (!GetAbsolutePath(folder, full) ||
        IsProtectedFolderPath(full, set->windowsDir, set->systemDir) ||
        !GetFolderIdentity(full, &target))
        return 1;
    if (IsRootOfItsVolume(full, target))
        return 1;
    for (int i = 0; i < set->count; ++i) {
        if (FolderIdentity_IsSame(&set->folders[i], &target))
            return 1;
    }
    return 0;
}

int IsProtectedFolder(const char* folder, const char* programFolder, unsigned flags)
{
    ProtectedFolderSet* set = ProtectedFolderSet_Create(programFolder, flags);
    int isProtected = ProtectedFolderSet_Holds(set, folder);
    ProtectedFolderSet_Free(&set);
    return isProtected;
}
