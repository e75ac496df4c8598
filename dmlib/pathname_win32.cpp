// Checks and expansions of path names that ask the file system.
#include <windows.h>

#include <string.h>

#include "dmlib_win32.h"

namespace {

// Characters that no file or folder name may hold.  The colon counts too: the drive
// part, the only place for one, is never searched.
const char kForbiddenInNames[] = "<>:\"|*?";

bool HoldsAnyOf(const char* text, const char* characters)
{
    for (const char* c = characters; *c != '\0'; ++c) {
        if (FindCharacter(text, *c) != nullptr)
            return true;
    }
    return false;
}

// The name the file system stores for the entry at path, the long name; false when
// nothing is there.
bool FindStoredName(const char* path, char (&name)[MAX_PATH])
{
    WIN32_FIND_DATAA found;
    ZeroMemory(&found, sizeof found);
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    DmText_Copy(name, found.cFileName, sizeof name);
    return true;
}

// Appends one component of the walk under its stored name.  When the probe would not
// fit a path buffer, or the lookup finds nothing, the component is kept as written:
// leaving it out would make the result name another place.
void AppendLongComponent(char (&longPath)[DM_MAX_PATH], const char* component)
{
    char stored[MAX_PATH];
    if (strlen(longPath) + strlen(component) < DM_MAX_PATH) {
        char probe[DM_MAX_PATH];
        DmText_Copy(probe, longPath, sizeof probe);
        lstrcatn(probe, component, sizeof probe);
        if (FindStoredName(probe, stored))
            component = stored;
    }
    lstrcatn(longPath, component, DM_MAX_PATH);
}

struct PathParts {
    char drive[DM_MAX_PATH];
    char folder[DM_MAX_PATH];
    char name[DM_MAX_PATH];
    char extension[DM_MAX_PATH];
};

// path in its absolute form, taken apart; false when it has none that fits a path
// buffer, since a cut path would name something else.
bool SplitFullPath(const char* path, PathParts* parts)
{
    char full[DM_MAX_PATH];
    const DWORD len = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (len == 0 || len >= sizeof full)
        return false;
    SplitPath(full, parts->drive, parts->folder, parts->name, parts->extension);
    return true;
}

// The root folder of a drive part ("C:\\", "\\\\server\\share\\").
void CopyRoot(char (&root)[DM_MAX_PATH], const char* drive)
{
    DmText_Copy(root, drive, sizeof root);
    AddTrailingBackslashBounded(root, sizeof root);
}

// The path of parts with every folder and the file name under its stored name.
// *nameOffset tells where the file name begins; no file name leaves it at 0.
void BuildLongPath(PathParts* parts, char (&longPath)[DM_MAX_PATH], size_t* nameOffset)
{
    CopyRoot(longPath, parts->drive);
    // The root already ends with the backslash that begins the folder part.  Blanks
    // after it stay: the path was found as written, so they begin the folder's name.
    char* components = parts->folder;
    if (*components == '\\')
        ++components;
    TokenState state;
    for (char* c = GetFirstToken(components, '\\', &state); c != nullptr;
         c = GetNextToken(&state)) {
        AddTrailingBackslashBounded(longPath, sizeof longPath);
        AppendLongComponent(longPath, c);
    }

    *nameOffset = 0;
    char* fileName = parts->name;
    lstrcatn(fileName, parts->extension, DM_MAX_PATH);
    if (*fileName != '\0') {
        AddTrailingBackslashBounded(longPath, sizeof longPath);
        *nameOffset = strlen(longPath);
        AppendLongComponent(longPath, fileName);
    }
}

}  // namespace

int IsPathNameValid(const char* path)
{
    PathParts parts;
    if (path == nullptr || !SplitFullPath(path, &parts))
        return 0;

    // A root without a volume (type 1) passes: the name is well formed all the same.
    char root[DM_MAX_PATH];
    CopyRoot(root, parts.drive);
    if (GetDriveTypeA(root) == DRIVE_UNKNOWN)
        return 0;

    char names[DM_MAX_PATH];
    DmText_Copy(names, parts.folder, sizeof names);
    lstrcatn(names, parts.name, sizeof names);
    lstrcatn(names, parts.extension, sizeof names);
    return HoldsAnyOf(names, kForbiddenInNames) ? 0 : 1;
}

int GetLongPathName(const char* shortPath, char* out, int outSize, char** namePart)
{
    if (namePart != nullptr)
        *namePart = nullptr;
    if (shortPath == nullptr || outSize <= 0)
        return 0;

    // A wildcard would make every lookup answer with whatever entry matches it first,
    // and the result would name another file.
    char ignored[MAX_PATH];
    char work[DM_MAX_PATH];
    PathParts parts;
    DmText_Copy(work, shortPath, sizeof work);
    TrimString(work);
    if (FindCharacter(shortPath, '*') || FindCharacter(shortPath, '?') ||
        !FindStoredName(shortPath, ignored) || !SplitFullPath(work, &parts)) {
        DmText_Copy(out, shortPath, outSize);
        return 0;
    }

    // The walk runs in a full path buffer, so that every probe names the real place even
    // when out is smaller; out receives the result at the end.
    char longPath[DM_MAX_PATH];
    size_t nameOffset = 0;
    BuildLongPath(&parts, longPath, &nameOffset);
    const size_t len = static_cast<size_t>(DmText_Copy(out, longPath, outSize));
    // A name that out had no room for begins, empty, at its terminator.
    if (namePart != nullptr && nameOffset != 0)
        *namePart = out + (nameOffset < len ? nameOffset : len);
    return static_cast<int>(len);
}
