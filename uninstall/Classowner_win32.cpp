// Whether a class of a classes root is the installation's: every file its registration
// names (the commands of its verbs, its icon, its servers, its type library) is one the
// installation put there, and it names at least one.  A class that names any other file
// (the command interpreter, a system library, another program) stays whole, whoever
// recorded it.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

enum {
    // Bounds of a registration that is read; one that is larger is no class of ours.
    MAX_CLASS_DEPTH = 8,
    MAX_CLASS_KEYS = 512,
    KEY_PATH_SIZE = 1000,
};

struct ClassVerdict {
    bool namesAny;    // a file-naming value was seen
    bool namesOther;  // one named a file that is not the installation's
    int keysRead;
};

// ---------------------------------------------------------------------------------
// The installation's files

// The program folder as the class check compares with it.  Asking the guard gathers
// every folder the shell can name, so the answer is kept for the folder last asked about.
struct ProgramFolderCheck {
    char folder[DM_MAX_PATH];
    bool vouches;  // it is no folder the guard protects (a drive root, the Windows folder)
    FolderIdentity identity;
};

bool GetVouchingProgramFolder(const char* programFolder, FolderIdentity* identity)
{
    static ProgramFolderCheck last;
    if (!programFolder || programFolder[0] == '\0' ||
        lstrlenA(programFolder) >= static_cast<int>(sizeof last.folder))
        return false;
    if (last.folder[0] == '\0' || lstrcmpiA(last.folder, programFolder) != 0) {
        lstrcpynA(last.folder, programFolder, sizeof last.folder);
        last.vouches = GetFolderIdentity(programFolder, &last.identity) &&
            !IsProtectedFolder(programFolder, nullptr, 0);
    }
    *identity = last.identity;
    return last.vouches;
}

// Inside the program folder, by identity of the folders above path; a path that is not
// there is judged by its text.  A program folder the guard protects vouches for nothing.
bool IsInProgramFolder(const char* path, const char* programFolder)
{
    FolderIdentity program;
    if (!GetVouchingProgramFolder(programFolder, &program))
        return false;
    char folder[DM_MAX_PATH];
    if (DmText_Copy(folder, path, sizeof folder) != lstrlenA(path))
        return false;
    FolderIdentity file;
    if (!GetFileIdentity(path, &file))
        return UninstPath_IsBelowFolder(path, programFolder) != 0;
    for (;;) {
        char* last = nullptr;
        for (char* p = folder; *p != '\0'; p = DmText_Next(p)) {
            if (*p == '\\' && p[1] != '\0')
                last = p;
        }
        if (!last)
            return false;
        *last = '\0';
        FolderIdentity identity;
        if (GetFolderIdentity(folder, &identity) && FolderIdentity_IsSame(&identity, &program))
            return true;
    }
}

// The names a file is looked for by in the tree's listing.  Their lengths tell the few
// listed files that may be it from the many that cannot without comparing each as text:
// names that differ only in case have the same length in bytes.
struct ListedName {
    const char* path;
    size_t pathLength;
    const FolderIdentity* identity;  // null when the file is not there
    const char* names[2];            // its last component, long and short
    size_t nameLengths[2];
};

// Whether listed ends in one of the names as its last component.  A trail byte that
// looks like a backslash may make a false candidate; the identity check settles it.
bool EndsInName(const ListedName& wanted, const char* listed, size_t listedLength)
{
    for (int i = 0; i < 2; ++i) {
        const size_t length = wanted.nameLengths[i];
        if (length == 0 || listedLength <= length || listed[listedLength - length - 1] != '\\')
            continue;
        if (DmText_CompareNoCase(listed + listedLength - length, wanted.names[i]) == 0)
            return true;
    }
    return false;
}

// A file some package of the tree lists, under any of its names: the listing is
// compared by text, and where the last components agree, by identity.
bool IsListedIn(const UninstPkg* package, const ListedName& wanted)
{
    for (uint32_t i = 0; i < package->fileCount; ++i) {
        const char* listed = package->files[i].path;
        const size_t length = strlen(listed);
        if (length == wanted.pathLength && DmText_CompareNoCase(listed, wanted.path) == 0)
            return true;
        if (!wanted.identity || !EndsInName(wanted, listed, length))
            continue;
        FolderIdentity other;
        if (GetFileIdentity(listed, &other) && FolderIdentity_IsSame(&other, wanted.identity))
            return true;
    }
    for (uint32_t i = 0; i < package->childCount; ++i) {
        if (IsListedIn(&package->children[i], wanted))
            return true;
    }
    return false;
}

bool IsListedByTheInstallation(const char* path)
{
    const UninstRemoval* removal = UninstPkg_CurrentRemoval();
    if (!removal || !removal->root)
        return false;
    FolderIdentity identity;
    const bool there = GetFileIdentity(path, &identity) != 0;
    char longName[DM_MAX_PATH] = "";
    char shortName[DM_MAX_PATH] = "";
    if (there) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(path, &found);
        if (search != INVALID_HANDLE_VALUE) {
            lstrcpynA(longName, found.cFileName, sizeof longName);
            lstrcpynA(shortName, found.cAlternateFileName, sizeof shortName);
            FindClose(search);
        }
    }
    const ListedName wanted = {path,
                               strlen(path),
                               there ? &identity : nullptr,
                               {longName, shortName},
                               {strlen(longName), strlen(shortName)}};
    return IsListedIn(removal->root, wanted);
}

bool IsInstallationsFile(const char* path)
{
    const UninstRemoval* removal = UninstPkg_CurrentRemoval();
    const char* programFolder = removal ? removal->programFolder : Uninstall_GetProgramFolder();
    return IsInProgramFolder(path, programFolder) || IsListedByTheInstallation(path);
}

// ---------------------------------------------------------------------------------
// The files a value names

// The file at the start of a command line or an icon's "path,index": a quoted path, or
// the shortest run up to a blank that is an existing file, or, when none is, the text up
// to the first blank.
bool FileOfValue(const char* value, bool isIcon, char* file, int fileSize)
{
    char text[KEY_PATH_SIZE];
    DWORD length = ExpandEnvironmentStringsA(value, text, sizeof text);
    if (length == 0 || length > sizeof text)
        return false;
    char* start = text;
    while (*start == ' ' || *start == '\t')
        ++start;
    if (*start == '"') {
        char* end = strchr(start + 1, '"');
        if (!end)
            return false;
        *end = '\0';
        return DmText_Copy(file, start + 1, fileSize) == lstrlenA(start + 1);
    }
    if (isIcon) {
        char* comma = strrchr(start, ',');
        if (comma)
            *comma = '\0';
    }
    char* firstBlank = nullptr;
    for (char* p = start;; p = DmText_Next(p)) {
        if (*p != ' ' && *p != '\0')
            continue;
        const char saved = *p;
        *p = '\0';
        const bool isFile = IsFile(start) != 0;
        *p = saved;
        if (isFile || saved == '\0') {
            if (!isFile && firstBlank)
                *firstBlank = '\0';
            else
                *p = '\0';
            break;
        }
        if (!firstBlank)
            firstBlank = p;
    }
    if (*start == '\0')
        return false;
    return DmText_Copy(file, start, fileSize) == lstrlenA(start);
}

// The names of the keys whose default value names a file, and whether it is an icon.
bool IsFileNamingKey(const char* name, bool* isIcon)
{
    static const char* const kNaming[] = {"command",         "InprocServer32", "LocalServer32",
                                          "InprocHandler32", "win32",          "win64"};
    *isIcon = lstrcmpiA(name, "DefaultIcon") == 0;
    if (*isIcon)
        return true;
    for (const char* naming : kNaming) {
        if (lstrcmpiA(name, naming) == 0)
            return true;
    }
    return false;
}

void JudgeValue(HKEY key, bool isIcon, ClassVerdict* verdict)
{
    char value[KEY_PATH_SIZE];
    DWORD type = 0;
    DWORD size = sizeof value - 1;
    LONG result =
        RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (result == ERROR_FILE_NOT_FOUND)
        return;
    verdict->namesAny = true;
    char file[DM_MAX_PATH];
    // A value that cannot be read whole, or names no file, is not known to be ours.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        verdict->namesOther = true;
        return;
    }
    value[size] = '\0';
    if (!FileOfValue(value, isIcon, file, sizeof file) || !IsInstallationsFile(file))
        verdict->namesOther = true;
}

void JudgeKey(HKEY rootKey, const char* path, const char* name, int depth, ClassVerdict* verdict)
{
    if (verdict->namesOther)
        return;
    if (depth > MAX_CLASS_DEPTH || ++verdict->keysRead > MAX_CLASS_KEYS) {
        verdict->namesOther = true;
        return;
    }
    HKEY key;
    if (RegOpenKeyExA(rootKey, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        verdict->namesOther = true;
        return;
    }
    bool isIcon = false;
    if (depth > 0 && IsFileNamingKey(name, &isIcon))
        JudgeValue(key, isIcon, verdict);
    char child[256];
    for (DWORD i = 0; !verdict->namesOther; ++i) {
        DWORD childSize = sizeof child;
        LONG result = RegEnumKeyExA(key, i, child, &childSize, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        char childPath[KEY_PATH_SIZE];
        if (result != ERROR_SUCCESS ||
            lstrlenA(path) + 1 + lstrlenA(child) >= static_cast<int>(sizeof childPath)) {
            verdict->namesOther = true;
            break;
        }
        wsprintfA(childPath, "%s\\%s", path, child);
        JudgeKey(rootKey, childPath, child, depth + 1, verdict);
    }
    RegCloseKey(key);
}

bool IsInstallationsClassKey(HKEY rootKey, const char* classKey)
{
    ClassVerdict verdict = {};
    JudgeKey(rootKey, classKey, "", 0, &verdict);
    return verdict.namesAny && !verdict.namesOther;
}

// The class an extension key names with its default value, as a key path of the same
// classes root.
bool ClassOfExtension(HKEY rootKey, const char* extensionKey, int classesRootLength, char* classKey,
                      int classKeySize)
{
    char className[KEY_PATH_SIZE];
    if (!GetRegistryStringValue(rootKey, extensionKey, "", className, sizeof className) ||
        className[0] == '\0' || FindCharacter(className, '\\') || lstrcmpA(className, "..") == 0)
        return false;
    const int length = classesRootLength + (classesRootLength ? 1 : 0) + lstrlenA(className);
    if (length >= classKeySize)
        return false;
    DmText_CopyPart(classKey, extensionKey, classesRootLength, classKeySize);
    if (classesRootLength)
        lstrcatA(classKey, "\\");
    lstrcatA(classKey, className);
    return true;
}

}  // namespace

int SystemEdit_IsInstallationsRegistryKey(HKEY rootKey, const char* rootName, const char* subKey)
{
    RegistryClassKey where;
    const int owner = SystemEdit_GetRegistryKeyOwner(rootName, subKey, &where);
    if (owner == REGISTRY_KEY_OWNED)
        return 1;
    if (owner != REGISTRY_KEY_CLASS && owner != REGISTRY_KEY_EXTENSION)
        return 0;
    char classKey[KEY_PATH_SIZE];
    DmText_CopyPart(classKey, subKey, where.classKeyLength, sizeof classKey);
    if (owner == REGISTRY_KEY_EXTENSION) {
        char extensionKey[KEY_PATH_SIZE];
        lstrcpynA(extensionKey, classKey, sizeof extensionKey);
        if (!ClassOfExtension(rootKey, extensionKey, where.classesRootLength, classKey,
                              sizeof classKey))
            return 0;
        RegistryClassKey named;
        if (SystemEdit_GetRegistryKeyOwner(rootName, classKey, &named) != REGISTRY_KEY_CLASS)
            return 0;
    }
    return IsInstallationsClassKey(rootKey, classKey);
}
