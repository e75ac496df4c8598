// Which folders a tree removal must never take.  Data files and command lines can name
// any folder; this is what stops a damaged one from emptying a disk or the system.
#include <string.h>

#include "dmlib.h"

namespace {

void Normalize(const char* path, char* out)
{
    CopyPathWithoutDevicePrefix(path ? path : "", out);
    for (;;) {
        size_t length = strlen(out);
        RemoveTrailingBackslash(out);
        if (strlen(out) == length)
            break;
    }
}

// 1 when inner is outer itself or lies below it.  The cut must fall between two
// characters, or the byte after it could be the trail byte of a double-byte character.
bool IsSameOrInside(const char* inner, const char* outer)
{
    size_t outerLength = strlen(outer);
    if (outerLength == 0 || strlen(inner) < outerLength)
        return false;
    const char* p = inner;
    while (static_cast<size_t>(p - inner) < outerLength)
        p = DmText_Next(p);
    if (static_cast<size_t>(p - inner) != outerLength || (*p != '\0' && *p != '\\'))
        return false;
    char prefix[DM_MAX_PATH];
    DmText_CopyPart(prefix, inner, outerLength, DM_MAX_PATH);
    return DmText_CompareNoCase(prefix, outer) == 0;
}

}  // namespace

// "\\?\C:\x" and "\\.\C:\x" name the same folder as "C:\x", and "\\?\UNC\srv\shr" the
// same as "\\srv\shr"; comparing without the prefix keeps it from slipping past.
void CopyPathWithoutDevicePrefix(const char* path, char* out)
{
    if (strncmp(path, "\\\\?\\", 4) == 0 || strncmp(path, "\\\\.\\", 4) == 0) {
        const char* rest = path + 4;
        char marker[5];
        DmText_CopyPart(marker, rest, 4, sizeof marker);
        if (DmText_CompareNoCase(marker, "UNC\\") == 0) {
            out[0] = '\\';
            DmText_Copy(out + 1, rest + 3, DM_MAX_PATH - 1);
            return;
        }
        path = rest;
    }
    DmText_Copy(out, path, DM_MAX_PATH);
}

int IsProtectedFolderPath(const char* fullPath, const char* windowsDir, const char* systemDir)
{
    char path[DM_MAX_PATH];
    Normalize(fullPath, path);
    const char* rest = GetDriveFromPath(path, nullptr);
    // No drive part means the path is not absolute and cannot be judged; the rest empty
    // means a drive root or a share root ("\\srv\shr", or "\\srv" alone).
    if (rest == path || *rest == '\0')
        return 1;
    const char* systemFolders[] = {windowsDir, systemDir};
    for (const char* folder : systemFolders) {
        char normalized[DM_MAX_PATH];
        Normalize(folder, normalized);
        if (IsSameOrInside(normalized, path))
            return 1;
    }
    return 0;
}
