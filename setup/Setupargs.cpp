/*
 * Reads the arguments in one pass and gives up at the first it cannot take, leaving args partly
 * filled. TakeValue moves the loop's index on when the value is the next argument.
 */
#include "Setupargs.h"

#include <string.h>

namespace {

bool TakeValue(const char* attached, int argc, const char* const* argv, int* i, std::string* out)
{
    // "/Dx", "/D=x", "/D:x" and "/D x" all give "x"; "/D=" with nothing after it also takes the
    // next argument.
    if (*attached == '=' || *attached == ':')
        ++attached;
    if (*attached != '\0') {
        *out = attached;
    } else {
        if (*i + 1 >= argc || !argv[*i + 1])
            return false;
        *out = argv[++*i];
    }
    return !out->empty();
}

}  // namespace

bool SetupArgs_Parse(int argc, const char* const* argv, SetupArgs* args)
{
    *args = SetupArgs();
    bool hasFolder = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || (arg[0] != '/' && arg[0] != '-') || arg[1] == '\0')
            return false;
        // Setting this bit turns an upper-case letter into lower case: 'S' (0x53) becomes 's'
        // (0x73).
        const char letter = static_cast<char>(arg[1] | 0x20);
        const char* rest = arg + 2;
        switch (letter) {
        case 's':
            if (*rest != '\0')
                return false;
            args->silent = true;
            break;
        case 'a':
        case 'd':
            // One flag serves both letters, so /A and /D exclude each other.
            if (hasFolder || !TakeValue(rest, argc, argv, &i, &args->folder))
                return false;
            hasFolder = true;
            args->add = letter == 'a';
            break;
        case 'p':
            if (args->hasPackages || !TakeValue(rest, argc, argv, &i, &args->packages))
                return false;
            args->hasPackages = true;
            break;
        default:
            return false;
        }
    }
    return true;
}
