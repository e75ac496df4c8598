// The texts of the add and remove flows.  Both are command lines that another program
// reads later, so a path is quoted (a blank in it would split it) and a text that does
// not fit is not formed at all.
#include <string.h>

#include "Addrem.h"
#include "dmlib.h"

namespace {

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Appends the pieces in order; false (out emptied) when they do not fit whole.
bool JoinWhole(char* out, int outSize, const char* const* pieces, int count)
{
    if (!out || outSize <= 0)
        return false;
    size_t length = 0;
    for (int i = 0; i < count; ++i)
        length += strlen(pieces[i]);
    out[0] = '\0';
    if (length >= (size_t)outSize)
        return false;
    for (int i = 0; i < count; ++i)
        strcat(out, pieces[i]);
    return true;
}

}  // namespace

int Uninstall_IsAbsolutePath(const char* path)
{
    if (!path)
        return 0;
    if (IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\')
        return 1;
    if (path[0] != '\\' || path[1] != '\\')
        return 0;
    // A share path needs a server and a share name, each not empty.
    const char* server = path + 2;
    const char* separator = FindCharacter(server, '\\');
    return separator && separator != server && separator[1] != '\0' && separator[1] != '\\';
}

int Uninstall_GetAbsoluteFolder(const char* folder, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    out[0] = '\0';
    if (!folder || strlen(folder) >= (size_t)outSize)
        return 0;
    strcpy(out, folder);
    if (IsDriveLetter(out[0]) && out[1] == ':' && out[2] == '\0' &&
        !AddTrailingBackslashBounded(out, outSize)) {
        out[0] = '\0';
        return 0;
    }
    if (!Uninstall_IsAbsolutePath(out)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

int Uninstall_FormatRunOnceCommand(const char* programPath, char* out, int outSize)
{
    if (!programPath || !Uninstall_IsAbsolutePath(programPath)) {
        if (out && outSize > 0)
            out[0] = '\0';
        return 0;
    }
    const char* pieces[] = {"\"", programPath, "\" /S"};
    return JoinWhole(out, outSize, pieces, 3);
}

int Uninstall_FormatSetupCommand(const char* setupPath, const char* programFolder, char* out,
                                 int outSize)
{
    if (!setupPath || !programFolder || setupPath[0] == '\0') {
        if (out && outSize > 0)
            out[0] = '\0';
        return 0;
    }
    const char* pieces[] = {"\"", setupPath, "\" /A \"", programFolder, "\""};
    return JoinWhole(out, outSize, pieces, 5);
}
