/*
 * Finds the folders to search, collects the module files in them and looks up the stored setting
 * in the result. Folders and full paths are compared by the identity the file system reports, not
 * by their spelling; file names decide when no such match exists. ModulePlaces_Find comes first,
 * its places feed ModuleList_Find, and ModuleList_FindStored then searches that list and may
 * append one choice to it. A folder or choice whose path does not fit its buffer is left out,
 * since a shortened path would name something else.
 */
#include "modulelist_win32.h"

#include "displaymodule_win32.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kSuiteKey[] = "Software\\Duskmere";
const char kSuiteUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Duskmere";

// Joins folder and name and notes where the name starts. "C:\Dm" and "a.dm" need 5 + 1 + 4 = 10
// characters; the last backslash is at 5, so nameAt is 6. A length equal to the buffer's size is
// refused because the ending zero needs a place too. An empty folder lets name be a whole path.
bool SetChoice(ModuleChoice* choice, const char* folder, const char* name, int place)
{
    size_t folderLength = strlen(folder);
    bool needsSeparator = folderLength > 0 && folder[folderLength - 1] != '\\';
    size_t length = folderLength + (needsSeparator ? 1 : 0) + strlen(name);
    if (length >= sizeof choice->path)
        return false;
    strcpy(choice->path, folder);
    if (needsSeparator)
        strcat(choice->path, "\\");
    strcat(choice->path, name);
    const char* slash = strrchr(choice->path, '\\');
    choice->nameAt = slash ? static_cast<size_t>(slash + 1 - choice->path) : 0;
    choice->place = place;
    choice->old = 0;
    return true;
}

// A choice whose file is a module of either kind.
bool IsModule(ModuleChoice* choice)
{
    ModuleKind kind = DisplayModule_KindOf(choice->path);
    choice->old = kind == ModuleKind_Legacy;
    return kind != ModuleKind_None;
}

void AddMatches(ModuleList* list, const char* folder, const char* pattern, int place)
{
    ModuleChoice probe;
    if (!SetChoice(&probe, folder, pattern, place))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(probe.path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (list->count == ModuleList_MaxChoices)
            break;
        // Each candidate is built in the first free slot and counts only once IsModule accepts it;
        // a rejected one is simply overwritten by the next.
        ModuleChoice* choice = &list->choices[list->count];
        if (SetChoice(choice, folder, found.cFileName, place) && IsModule(choice))
            ++list->count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int CompareNames(const void* a, const void* b)
{
    return lstrcmpiA(ModuleChoice_Name(*static_cast<const ModuleChoice*>(a)),
                     ModuleChoice_Name(*static_cast<const ModuleChoice*>(b)));
}

// A file's or folder's identity: the volume and the file index, the same whichever
// spelling (case, short name, another drive letter) reached it.  0 when it cannot be
// opened.
bool Identity(const char* path, BY_HANDLE_FILE_INFORMATION* identity)
{
    // Access 0 asks for attributes only, so a file that others hold open can still be identified.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(handle, identity) != 0;
    CloseHandle(handle);
    return ok;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
        a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// A folder with its trailing backslash, when that fits; a cut folder names another one.
bool WithBackslash(const char* folder, char* out, size_t outSize)
{
    size_t length = strlen(folder);
    // An empty folder must not become a lone backslash, which would name the root of the current
    // drive.
    if (length == 0)
        return false;
    bool add = folder[length - 1] != '\\';
    if (length + (add ? 1 : 0) >= outSize)
        return false;
    memcpy(out, folder, length);
    if (add)
        out[length++] = '\\';
    out[length] = '\0';
    return true;
}

bool IsPlatformFolder(const BY_HANDLE_FILE_INFORMATION& folder)
{
    char path[MAX_PATH];
    BY_HANDLE_FILE_INFORMATION platform;
    UINT(WINAPI* const kFolders[])(LPSTR, UINT) = {GetSystemDirectoryA, GetWindowsDirectoryA};
    for (auto folderOf : kFolders) {
        // When the buffer is too small these functions return the size they need, hence the test
        // against sizeof path as well as against 0.
        UINT length = folderOf(path, sizeof path);
        if (length > 0 && length < sizeof path && Identity(path, &platform) &&
            SameFile(platform, folder))
            return true;
    }
    return false;
}

// seen runs parallel to places->folders and holds the identity of each accepted folder. A folder
// that is already there is skipped, so the first caller's place stands for it.
void AddPlace(ModulePlaces* places, BY_HANDLE_FILE_INFORMATION* seen, const char* folder, int place)
{
    char withSlash[MAX_PATH];
    BY_HANDLE_FILE_INFORMATION identity;
    if (places->count == ModulePlaces_Max || !WithBackslash(folder, withSlash, sizeof withSlash) ||
        !Identity(withSlash, &identity) || !(identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    for (int i = 0; i < places->count; ++i)
        if (SameFile(seen[i], identity))
            return;
    seen[places->count] = identity;
    strcpy(places->folders[places->count], withSlash);
    places->place[places->count] = place;
    places->libraries[places->count++] = !IsPlatformFolder(identity);
}

// A REG_SZ value that fits whole; a cut one names another folder.
bool ReadFolderValue(const char* subKey, const char* name, char* out, DWORD outSize)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = outSize;
    // The registry does not promise an ending zero for a string, so the last byte is checked
    // before the text is used. size counts that zero, so a size of 1 is an empty string and is
    // refused. A value too long for the buffer fails in the query itself.
    bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ && size > 1 && out[size - 1] == '\0';
    RegCloseKey(key);
    return ok;
}

}  // namespace

int ModuleList_SaverFolder(char* folder, size_t folderSize)
{
    DWORD length = GetModuleFileNameA(nullptr, folder, static_cast<DWORD>(folderSize));
    // A path that was cut comes back with length equal to folderSize, so only a smaller length is
    // a whole path.
    char* slash = length > 0 && length < folderSize ? strrchr(folder, '\\') : nullptr;
    if (!slash) {
        if (folderSize > 0)
            folder[0] = '\0';
        return 0;
    }
    slash[1] = '\0';
    return 1;
}

int ModuleList_SuiteFolder(char* folder, size_t folderSize)
{
    char value[MAX_PATH];
    if ((ReadFolderValue(kSuiteKey, "InstallDir", value, sizeof value) ||
         ReadFolderValue(kSuiteUninstallKey, "InstallLocation", value, sizeof value)) &&
        WithBackslash(value, folder, folderSize))
        return 1;
    if (folderSize > 0)
        folder[0] = '\0';
    return 0;
}

void ModulePlaces_Find(const char* settingsFolder, ModulePlaces* places)
{
    places->count = 0;
    BY_HANDLE_FILE_INFORMATION seen[ModulePlaces_Max];
    char folder[MAX_PATH];
    // The order decides the label of a shared folder: when the saver lies in the suite's folder,
    // that folder is entered once, as ModulePlace_Saver.
    if (ModuleList_SaverFolder(folder, sizeof folder))
        AddPlace(places, seen, folder, ModulePlace_Saver);
    if (ModuleList_SuiteFolder(folder, sizeof folder))
        AddPlace(places, seen, folder, ModulePlace_Suite);
    if (settingsFolder && settingsFolder[0])
        AddPlace(places, seen, settingsFolder, ModulePlace_Folder);
}

void ModulePlaces_Describe(const ModulePlaces& places, char* out, size_t outSize)
{
    if (outSize == 0)
        return;
    out[0] = '\0';
    for (int i = 0; i < places.count; ++i) {
        size_t used = strlen(out);
        const char* separator = i > 0 ? ", " : "";
        // lstrcpynA counts the ending zero in its limit, so used stays below outSize and at least
        // one character of room remains; a long list is cut at the end.
        lstrcpynA(out + used, separator, static_cast<int>(outSize - used));
        used = strlen(out);
        lstrcpynA(out + used, places.folders[i], static_cast<int>(outSize - used));
    }
}

void ModuleList_Find(const ModulePlaces& places, ModuleList* list)
{
    list->count = 0;
    for (int i = 0; i < places.count; ++i) {
        int first = list->count;
        AddMatches(list, places.folders[i], "*.dm", places.place[i]);
        if (places.libraries[i])
            AddMatches(list, places.folders[i], "*.dll", places.place[i]);
        // Sorting starts at first, so that earlier places keep their order, and runs after both
        // patterns, so that *.dm and *.dll files of one place are mixed by name.
        qsort(list->choices + first, list->count - first, sizeof(ModuleChoice), CompareNames);
    }
}

int ModuleList_FindStored(ModuleList* list, const char* stored)
{
    if (!stored[0])
        return -1;
    const char* slash = strrchr(stored, '\\');
    BY_HANDLE_FILE_INFORMATION wanted, candidate;
    // An existing file is looked for by identity, so another spelling of its path still finds the
    // listed choice. If it is in no place, it is appended behind the sorted entries and its new
    // index returned. When the list is full or the file is no module, the search by name below
    // takes over.
    if (slash && Identity(stored, &wanted)) {
        for (int i = 0; i < list->count; ++i)
            if (Identity(list->choices[i].path, &candidate) && SameFile(wanted, candidate))
                return i;
        ModuleChoice* outside = &list->choices[list->count];
        if (list->count < ModuleList_MaxChoices &&
            SetChoice(outside, "", stored, ModulePlace_Elsewhere) && IsModule(outside))
            return list->count++;
    }
    // Gone from where it was, or stored by name: the first of that name in the places.
    const char* name = slash ? slash + 1 : stored;
    for (int i = 0; i < list->count; ++i)
        if (lstrcmpiA(ModuleChoice_Name(list->choices[i]), name) == 0)
            return i;
    return -1;
}

void ModuleList_StoredName(const ModuleChoice& choice, char* out, size_t outSize)
{
    // A bare name has no backslash, and that is how ModuleList_FindStored tells it from a full
    // path.
    bool byName = choice.place == ModulePlace_Saver || choice.place == ModulePlace_Suite;
    lstrcpynA(out, byName ? ModuleChoice_Name(choice) : choice.path, static_cast<int>(outSize));
}
