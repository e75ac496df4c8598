// Taking a path apart into drive, folder, name and extension.
#include <string.h>

#include "dmlib.h"

namespace {

// Longest name that still leaves room for an extension in a path buffer.
enum { MAX_NAME_BEFORE_EXTENSION = 255 };

// Where a network path's drive part ("\\server\share") ends: at the backslash after the
// share name, or at the terminator when the server or the share is not closed by one.
const char* EndOfNetworkDrive(const char* path)
{
    const char* endOfServer = FindCharacter(path + 2, '\\');
    const char* endOfShare = endOfServer ? FindCharacter(endOfServer + 1, '\\') : nullptr;
    return endOfShare ? endOfShare : path + strlen(path);
}

void CopyPart(char* out, const char* begin, const char* end, int maxChars)
{
    if (out != nullptr)
        DmText_CopyPart(out, begin, static_cast<size_t>(end - begin), maxChars + 1);
}

}  // namespace

const char* GetDriveFromPath(const char* path, char* drive)
{
    const char* rest = path;
    const char* second = DmText_Next(path);
    if (*path != '\0' && *second == ':')
        rest = DmText_Next(second);
    else if (path[0] == '\\' && path[1] == '\\')
        rest = EndOfNetworkDrive(path);
    CopyPart(drive, path, rest, DM_MAX_PATH - 1);
    return rest;
}

void SplitPath(const char* path, char* drive, char* folder, char* name, char* extension)
{
    const char* rest = GetDriveFromPath(path, drive);

    const char* component = rest;  // the final component begins after the last backslash
    const char* lastDot = nullptr;
    const char* end = rest;
    for (; *end != '\0'; end = DmText_Next(end)) {
        if (*end == '\\')
            component = end + 1;
        else if (*end == '.')
            lastDot = end;
    }

    CopyPart(folder, rest, component, DM_MAX_PATH - 1);
    // A dot in a folder name is no extension.
    if (lastDot != nullptr && lastDot >= component) {
        CopyPart(name, component, lastDot, MAX_NAME_BEFORE_EXTENSION);
        CopyPart(extension, lastDot, end, DM_MAX_PATH - 1);
    } else {
        CopyPart(name, component, end, DM_MAX_PATH - 1);
        CopyPart(extension, end, end, DM_MAX_PATH - 1);
    }
}
