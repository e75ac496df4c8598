// The one guard of every recursive removal.  Folders are compared by identity (volume
// serial number and file index), because a drive letter of its own, a share, a link or
// a name with trailing dots or blanks reaches the same folder under another spelling.
//
// The known-folder interfaces are declared for newer systems only: they are reached at
// run time, and an older shell simply has none.
#undef WINVER
#undef _WIN32_WINNT
#undef NTDDI_VERSION
#define WINVER 0x0600
#define _WIN32_WINNT 0x0600
#define NTDDI_VERSION 0x06000000
#include <windows.h>

#include <ctype.h>
#include <knownfolders.h>
#include <process.h>
#include <shlobj.h>
#include <stdlib.h>
#include <string.h>

#include "dmlib_win32.h"

namespace {

// Every CSIDL value lies below this; values that name no folder of the file system
// (the printers, the network) simply do not resolve.
const int kCsidlLimit = 0x100;

// Folders of the newer shells that no CSIDL names.  Asking the shell for its whole list
// of known folders would need COM started on the caller's thread, which costs far more
// than the rest of the set together.
const KNOWNFOLDERID* const kKnownFolders[] = {
    &FOLDERID_AccountPictures,
    &FOLDERID_AppDataDesktop,
    &FOLDERID_AppDataDocuments,
    &FOLDERID_AppDataFavorites,
    &FOLDERID_AppDataProgramData,
    &FOLDERID_ApplicationShortcuts,
    &FOLDERID_CameraRoll,
    &FOLDERID_Contacts,
    &FOLDERID_DeviceMetadataStore,
    &FOLDERID_Downloads,
    &FOLDERID_GameTasks,
    &FOLDERID_ImplicitAppShortcuts,
    &FOLDERID_Libraries,
    &FOLDERID_Links,
    &FOLDERID_LocalAppDataLow,
    &FOLDERID_Objects3D,
    &FOLDERID_OneDrive,
    &FOLDERID_OriginalImages,
    &FOLDERID_PhotoAlbums,
    &FOLDERID_Playlists,
    &FOLDERID_ProgramFilesCommonX64,
    &FOLDERID_ProgramFilesX64,
    &FOLDERID_Public,
    &FOLDERID_PublicDownloads,
    &FOLDERID_PublicGameTasks,
    &FOLDERID_PublicLibraries,
    &FOLDERID_PublicRingtones,
    &FOLDERID_PublicUserTiles,
    &FOLDERID_QuickLaunch,
    &FOLDERID_Ringtones,
    &FOLDERID_RoamedTileImages,
    &FOLDERID_RoamingTiles,
    &FOLDERID_SampleMusic,
    &FOLDERID_SamplePictures,
    &FOLDERID_SamplePlaylists,
    &FOLDERID_SampleVideos,
    &FOLDERID_SavedGames,
    &FOLDERID_SavedPictures,
    &FOLDERID_SavedSearches,
    &FOLDERID_Screenshots,
    &FOLDERID_SearchHistory,
    &FOLDERID_SearchTemplates,
    &FOLDERID_SidebarDefaultParts,
    &FOLDERID_SidebarParts,
    &FOLDERID_UserPinned,
    &FOLDERID_UserProfiles,
    &FOLDERID_UserProgramFiles,
    &FOLDERID_UserProgramFilesCommon,
};

const int kSeenCapacity = 512;

// The set under construction, with the paths already looked at: many of the shell's
// folders are the same folder under several ids, and they share their ancestors, so
// the spelling answers most of them without opening the folder again.
struct SetBuilder {
    ProtectedFolderSet* set;
    char (*seen)[DM_MAX_PATH];
    int seenCount;
    int seenCapacity;
};

// False when path was looked at already; otherwise it is noted (when there is room).
bool NoteFirstLook(SetBuilder* builder, const char* path)
{
    for (int i = 0; i < builder->seenCount; ++i) {
        if (lstrcmpiA(builder->seen[i], path) == 0)
            return false;
    }
    if (builder->seenCount < builder->seenCapacity)
        lstrcpynA(builder->seen[builder->seenCount++], path, DM_MAX_PATH);
    return true;
}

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
bool AddFolderAndAncestors(SetBuilder* builder, const char* path, bool includeSelf)
{
    ProtectedFolderSet* set = builder->set;
    char full[DM_MAX_PATH];
    char root[DM_MAX_PATH];
    if (!GetAbsolutePath(path, full) || !GetRootOfPath(full, root))
        return false;
    char plain[DM_MAX_PATH];
    CopyPathWithoutDevicePrefix(full, plain);
    RemoveTrailingBackslash(plain + strlen(root));
    // A folder that is in the set already came with the folders above it; the shell's
    // folders share most of their ancestors, so the climb mostly ends early.
    FolderIdentity identity;
    if (includeSelf) {
        if (!NoteFirstLook(builder, plain))
            return true;
        if (GetFolderIdentity(full, &identity) && !AddIdentity(set, identity))
            return true;
    }
    size_t rootLength = strlen(root);
    while (CutLastComponent(plain, rootLength)) {
        if (!NoteFirstLook(builder, plain))
            return true;
        if (GetFolderIdentity(plain, &identity) && !AddIdentity(set, identity))
            return true;
    }
    if (NoteFirstLook(builder, root) && GetFolderIdentity(root, &identity))
        AddIdentity(set, identity);
    return true;
}

// Without the system's own folders nothing could be judged.
bool AddSystemFolder(SetBuilder* set, UINT(WINAPI* getFolder)(LPSTR, UINT), char* folder)
{
    FolderIdentity identity;
    if (!GetPlatformFolder(getFolder, folder) || !GetFolderIdentity(folder, &identity))
        return false;
    return AddFolderAndAncestors(set, folder, true);
}

void AddShellFolders(SetBuilder* set)
{
    for (int folderId = 0; folderId < kCsidlLimit; ++folderId) {
        char folder[MAX_PATH] = "";
        if (SUCCEEDED(SHGetFolderPathA(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder)))
            AddFolderAndAncestors(set, folder, true);
    }
}

using GetKnownFolderPathFunction = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);

void AddKnownFolder(SetBuilder* set, GetKnownFolderPathFunction getPath, const KNOWNFOLDERID& id)
{
    PWSTR wide = nullptr;
    if (FAILED(getPath(id, 0, nullptr, &wide)) || !wide)
        return;
    char folder[DM_MAX_PATH];
    BOOL lossy = FALSE;
    // A name the code page cannot spell is no name a data file can hold either.
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, folder, DM_MAX_PATH, nullptr, &lossy) > 0 &&
        !lossy)
        AddFolderAndAncestors(set, folder, true);
    CoTaskMemFree(wide);
}

void AddKnownFolders(SetBuilder* set)
{
    HMODULE shell = GetModuleHandleA("shell32.dll");
    auto getPath = shell ? reinterpret_cast<GetKnownFolderPathFunction>(reinterpret_cast<void*>(
                               GetProcAddress(shell, "SHGetKnownFolderPath")))
                         : nullptr;
    if (!getPath)
        return;
    for (const KNOWNFOLDERID* id : kKnownFolders)
        AddKnownFolder(set, getPath, *id);
}

void AddTempFolder(SetBuilder* set)
{
    char folder[DM_MAX_PATH];
    DWORD length = GetTempPathA(DM_MAX_PATH, folder);
    if (length > 0 && length < DM_MAX_PATH)
        AddFolderAndAncestors(set, folder, true);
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
        if ((type == DRIVE_FIXED || type == DRIVE_RAMDISK) && GetFolderIdentity(root, &identity)) {
            AddIdentity(set, identity);
            set->rootDrives |= 1u << letter;
        }
    }
    SetErrorMode(oldMode);
}

// Whether the folder is the root of its own volume, whatever kind of drive it is on:
// the folder where its volume is mounted, or where the platform cannot tell, the root
// of its drive letter or share.  A root that cannot be identified counts as this
// folder.  The roots of the local drives are in the set already, compared with every
// folder asked about, so they need no query of their own.
bool IsRootOfItsVolume(const ProtectedFolderSet* set, const char* full,
                       const FolderIdentity& target)
{
    char root[DM_MAX_PATH];
    FolderIdentity rootIdentity;
    if (!GetVolumePathNameA(full, root, DM_MAX_PATH) && !GetRootOfPath(full, root))
        return true;
    const int letter = toupper(static_cast<unsigned char>(root[0])) - 'A';
    if (letter >= 0 && letter < 26 && root[1] == ':' && root[2] == '\\' && root[3] == '\0' &&
        (set->rootDrives & (1u << letter)))
        return false;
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

namespace {

// Everything the set holds but the program folder's part.
ProtectedFolderSet* GatherSystemFolders()
{
    ProtectedFolderSet* set =
        static_cast<ProtectedFolderSet*>(calloc(1, sizeof(ProtectedFolderSet)));
    if (!set)
        return nullptr;
    SetBuilder builder = {set, nullptr, 0, 0};
    // Without room to note the paths every folder is only opened once more.
    builder.seen = static_cast<char(*)[DM_MAX_PATH]>(calloc(kSeenCapacity, DM_MAX_PATH));
    builder.seenCapacity = builder.seen ? kSeenCapacity : 0;
    set->isComplete = 1;
    if (!AddSystemFolder(&builder, GetWindowsDirectoryA, set->windowsDir) ||
        !AddSystemFolder(&builder, GetSystemDirectoryA, set->systemDir))
        set->isComplete = 0;
    AddShellFolders(&builder);
    AddKnownFolders(&builder);
    AddTempFolder(&builder);
    AddDriveRoots(set);
    set->systemCount = set->count;
    free(builder.seen);
    return set;
}

// The system's folders gathered ahead on a thread of their own, readable once the
// thread has ended.
struct GatheredAhead {
    HANDLE thread;
    ProtectedFolderSet* set;
};
GatheredAhead g_ahead;

unsigned __stdcall GatherAheadThread(void*)
{
    g_ahead.set = GatherSystemFolders();
    return 0;
}

void WaitForGatheringAhead()
{
    if (g_ahead.thread) {
        WaitForSingleObject(g_ahead.thread, INFINITE);
        CloseHandle(g_ahead.thread);
        g_ahead.thread = nullptr;
    }
}

// A new set holding the system's folders: a copy of those gathered ahead when there
// are such, otherwise gathered now.
ProtectedFolderSet* NewSetOfSystemFolders()
{
    WaitForGatheringAhead();
    if (!g_ahead.set)
        return GatherSystemFolders();
    auto* set = static_cast<ProtectedFolderSet*>(malloc(sizeof(ProtectedFolderSet)));
    if (set)
        memcpy(set, g_ahead.set, sizeof *set);
    return set;
}

}  // namespace

void ProtectedFolderSet_GatherAhead(void)
{
    ProtectedFolderSet_DropGatheredAhead();
    g_ahead.thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, GatherAheadThread, nullptr, 0, nullptr));
}

void ProtectedFolderSet_DropGatheredAhead(void)
{
    WaitForGatheringAhead();
    ProtectedFolderSet_Free(&g_ahead.set);
}

ProtectedFolderSet* ProtectedFolderSet_Create(const char* programFolder, unsigned flags)
{
    ProtectedFolderSet* set = NewSetOfSystemFolders();
    if (!set || !programFolder)
        return set;
    // An empty or relative program folder ("C:x" too) would stand for some other folder.
    // One climb needs no note of the paths it looked at.
    SetBuilder builder = {set, nullptr, 0, 0};
    const char* rest = GetDriveFromPath(programFolder, nullptr);
    if (rest == programFolder || *rest != '\\' ||
        !AddFolderAndAncestors(&builder, programFolder, !(flags & DM_GUARD_ALLOW_PROGRAM_FOLDER)))
        set->isComplete = 0;
    return set;
}

void ProtectedFolderSet_Free(ProtectedFolderSet** setRef)
{
    free(*setRef);
    *setRef = nullptr;
}

namespace {

// The guard's answer, against the first count folders of the set; target receives the
// folder's identity, which is known whenever the answer is 0.
int HoldsAmongFirst(const ProtectedFolderSet* set, const char* folder, int count,
                    FolderIdentity* target)
{
    if (!set || !set->isComplete || !folder || folder[0] == '\0')
        return 1;
    char full[DM_MAX_PATH];
    // The cheap layer first: the usual spellings of the system's folders and of roots.
    if (!GetAbsolutePath(folder, full) ||
        IsProtectedFolderPath(full, set->windowsDir, set->systemDir) ||
        !GetFolderIdentity(full, target))
        return 1;
    if (IsRootOfItsVolume(set, full, *target))
        return 1;
    for (int i = 0; i < count; ++i) {
        if (FolderIdentity_IsSame(&set->folders[i], target))
            return 1;
    }
    return 0;
}

}  // namespace

int ProtectedFolderSet_Holds(const ProtectedFolderSet* set, const char* folder)
{
    FolderIdentity identity;
    return HoldsAmongFirst(set, folder, set ? set->count : 0, &identity);
}

int ProtectedFolderSet_HoldsFolder(const ProtectedFolderSet* set, const char* folder,
                                   FolderIdentity* identity)
{
    return HoldsAmongFirst(set, folder, set ? set->count : 0, identity);
}

int ProtectedFolderSet_HoldsSystemFolder(const ProtectedFolderSet* set, const char* folder)
{
    FolderIdentity identity;
    return HoldsAmongFirst(set, folder, set ? set->systemCount : 0, &identity);
}

namespace {

// FindEnclosingFolders, with the identity of path itself already known when self is
// given.
unsigned FindEnclosing(const char* path, const FolderIdentity* self, const FolderIdentity* outers,
                       int count)
{
    char full[DM_MAX_PATH];
    char root[DM_MAX_PATH];
    if (!GetAbsolutePath(path, full) || !GetRootOfPath(full, root))
        return 0;
    char plain[DM_MAX_PATH];
    CopyPathWithoutDevicePrefix(full, plain);
    const size_t rootLength = strlen(root);
    unsigned found = 0;
    auto compareIdentity = [&](const FolderIdentity& identity) {
        for (int i = 0; i < count; ++i) {
            if (FolderIdentity_IsSame(&identity, &outers[i]))
                found |= 1u << i;
        }
    };
    auto compare = [&](const char* folder) {
        FolderIdentity identity;
        if (GetFolderIdentity(folder, &identity))
            compareIdentity(identity);
    };
    if (self)
        compareIdentity(*self);
    else
        compare(plain);
    while (CutLastComponent(plain, rootLength))
        compare(plain);
    compare(root);
    return found;
}

}  // namespace

unsigned FindEnclosingFolders(const char* path, const FolderIdentity* outers, int count)
{
    return FindEnclosing(path, nullptr, outers, count);
}

unsigned FindFoldersEnclosing(const char* path, const FolderIdentity* identity,
                              const FolderIdentity* outers, int count)
{
    return FindEnclosing(path, identity, outers, count);
}

int IsSameOrInsideFolder(const char* path, const char* outer)
{
    FolderIdentity target;
    return GetFolderIdentity(outer, &target) && FindEnclosingFolders(path, &target, 1) != 0;
}

int IsProtectedFolder(const char* folder, const char* programFolder, unsigned flags)
{
    ProtectedFolderSet* set = ProtectedFolderSet_Create(programFolder, flags);
    int isProtected = ProtectedFolderSet_Holds(set, folder);
    ProtectedFolderSet_Free(&set);
    return isProtected;
}
