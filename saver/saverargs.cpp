#include "saverargs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// A window handle as Windows writes it, in decimal; 0 for anything else, which is never
// a window.
uintptr_t ParseWindow(const char* p, const char** rest)
{
    *rest = p;
    if (!isdigit(static_cast<unsigned char>(*p)))
        return 0;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = strtoull(p, &end, 10);
    if (errno == ERANGE || value > UINTPTR_MAX)
        return 0;
    *rest = end;
    return static_cast<uintptr_t>(value);
}

SaverRun RunOfLetter(char letter)
{
    switch (tolower(static_cast<unsigned char>(letter))) {
    case 's':
        return SaverRun_Screen;
    case 'p':
    case 'l':
        return SaverRun_Preview;
    case 'c':
        return SaverRun_Settings;
    case 'a':
        return SaverRun_Password;
    default:
        return SaverRun_Invalid;
    }
}

}  // namespace

SaverArgs SaverArgs_Parse(const char* commandLine)
{
    SaverArgs args = {SaverRun_Settings, 0};
    const char* p = SkipBlanks(commandLine ? commandLine : "");
    if (!*p)
        return args;
    if ((*p != '/' && *p != '-') || !p[1]) {
        args.run = SaverRun_Invalid;
        return args;
    }
    args.run = RunOfLetter(p[1]);
    p += 2;
    // "/s" and the others are one letter: "/save" is not "/s".
    if (*p && *p != ':' && *p != ' ' && *p != '\t')
        args.run = SaverRun_Invalid;
    if (args.run == SaverRun_Invalid)
        return args;
    if (*p == ':')
        ++p;
    p = SkipBlanks(p);
    const char* rest;
    args.window = ParseWindow(p, &rest);
    if (*SkipBlanks(rest))
        args.run = SaverRun_Invalid;
    // A preview and a password change are always for a window.
    if ((args.run == SaverRun_Preview || args.run == SaverRun_Password) && !args.window)
        args.run = SaverRun_Invalid;
    if (args.run == SaverRun_Screen && args.window)
        args.run = SaverRun_Invalid;
    return args;
}
