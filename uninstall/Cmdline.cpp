// The run mode from the command line.  It reads the arguments as the start-up code
// split them, so a quoted folder with blanks arrives as one argument.
#include <string.h>

#include "dmlib.h"
#include "uninstall.h"

namespace {

// What an option argument is copied into before it is looked at.
const int kOptionSize = 264;

int IsOptionStart(char c)
{
    return c == '/' || c == '-';
}

// Copies arg, trimmed of blanks and tabs, into out.  Returns 0 when arg did not fit,
// so that a cut folder is never taken for the one the caller named.
int CopyTrimmed(const char* arg, char* out, int outSize)
{
    out[0] = '\0';
    lstrcatn(out, arg, outSize);
    int whole = strlen(arg) < (size_t)outSize;
    TrimString(out);
    return whole;
}

}  // namespace

UninstallRunMode Uninstall_ParseCommandLine(int argc, char* const* argv, char* folder,
                                            int folderSize)
{
    if (!folder || folderSize <= 0) {
        return UninstallMode_Default;
    }
    folder[0] = '\0';
    if (argc < 2 || !argv[1]) {
        return UninstallMode_Default;
    }

    char option[kOptionSize];
    int optionWhole = CopyTrimmed(argv[1], option, sizeof option);
    if (!IsOptionStart(option[0])) {
        return UninstallMode_Default;
    }
    char letter = option[1];
    if (letter == '\0' || !FindCharacter("RrSs", letter)) {
        return UninstallMode_Default;
    }
    if (letter == 'S' || letter == 's') {
        return UninstallMode_Kill;
    }

    // The folder follows the letter directly, or comes as the next argument.
    char* rest = option + 2;
    int restWhole = optionWhole;
    TrimString(rest);
    char next[kOptionSize];
    if (rest[0] == '\0' && argc > 2 && argv[2]) {
        restWhole = CopyTrimmed(argv[2], next, sizeof next);
        rest = next;
    }
    if (rest[0] == '\0' || IsOptionStart(rest[0])) {
        return UninstallMode_Default;
    }
    // A folder longer than a path can be would be cut into the name of some other
    // folder; the restart work must never run there.
    size_t capacity = (size_t)(folderSize < DM_MAX_PATH ? folderSize : DM_MAX_PATH) - 1;
    if (!restWhole || strlen(rest) > capacity) {
        return UninstallMode_Default;
    }
    lstrcatn(folder, rest, folderSize);
    return UninstallMode_CopyOnRestart;
}
