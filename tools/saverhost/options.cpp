/*
 * Turns the saver host's argument list into one SaverOptions record, or into a one-line reason why
 * it cannot. SaverOptions_Parse fills a local record with defaults, walks the arguments once and
 * hands each option's value to a small parser that checks syntax and range together. The caller's
 * record is written only when the whole line has passed, so after a failure it holds nothing new.
 * Exactly one mode must be named, while the other options may come in any order and the last of a
 * repeated one counts.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char SaverOptions_Usage[] =
    "usage: saverhost MODULE --list\n"
    "       saverhost MODULE --play [--size WxH] [--fps N] [--seconds N] [--value ID=V]...\n"
    "       saverhost MODULE --render OUT.png [--frames N] [--size WxH] [--value ID=V]...\n";

namespace {

constexpr int kMaxSide = 8192;

// A whole decimal number from low to high, nothing after it but the stop character.
bool ParseNumber(const char* text, char stop, long low, long high, long* value,
                 const char** rest = nullptr)
{
    // A null text stands for a missing value after the last option.
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || *end != stop || v < low || v > high)
        return false;
    *value = v;
    // rest points past the stop character, so the second half can be parsed from there: "640x480"
    // with stop 'x' leaves "480". With a stop of zero it stays on the terminator.
    if (rest)
        *rest = end + (stop ? 1 : 0);
    return true;
}

bool ParseSize(const char* text, SaverOptions* out)
{
    long width, height;
    const char* rest;
    if (!ParseNumber(text, 'x', 1, kMaxSide, &width, &rest) ||
        !ParseNumber(rest, '\0', 1, kMaxSide, &height))
        return false;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    return true;
}

bool ParseValue(const char* text, SaverOptions* out)
{
    long id, value;
    const char* rest;
    if (!ParseNumber(text, '=', 1, HostRecord_ControlValueCount, &id, &rest) ||
        !ParseNumber(rest, '\0', INT32_MIN, INT32_MAX, &value))
        return false;
    // Ids count from 1 and the arrays from 0: "3=50" sets values[2] to 50. valueGiven is needed
    // because 0 is a value that can be given.
    out->values[id - 1] = static_cast<int32_t>(value);
    out->valueGiven[id - 1] = true;
    return true;
}

bool CopyPath(char* dest, const char* text)
{
    // Equal length is refused too, since strcpy also needs room for the terminating zero.
    if (!text || !*text || strlen(text) >= SaverOptions_PathSize)
        return false;
    strcpy(dest, text);
    return true;
}

int Fail(char* error, size_t errorSize, const char* what, const char* arg)
{
    snprintf(error, errorSize, "%s%s%s", what, arg ? ": " : "", arg ? arg : "");
    return 0;
}

}  // namespace

int SaverOptions_Parse(int argc, const char* const* argv, SaverOptions* out, char* error,
                       size_t errorSize)
{
    SaverOptions o;
    memset(&o, 0, sizeof o);
    o.width = 640;
    o.height = 480;
    o.frames = 1000;
    o.fps = 30;
    if (argc < 3)
        return Fail(error, errorSize, "a module and a mode are needed", nullptr);
    if (!CopyPath(o.modulePath, argv[1]))
        return Fail(error, errorSize, "module path missing or too long", argv[1]);

    bool modeSeen = false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        bool takesNext = true;
        bool ok;
        if (!strcmp(arg, "--list") || !strcmp(arg, "--play")) {
            takesNext = false;
            // A second mode is an error, even the same one again.
            ok = !modeSeen;
            o.mode = arg[2] == 'l' ? SaverMode_List : SaverMode_Play;
            modeSeen = true;
        } else if (!strcmp(arg, "--render")) {
            ok = !modeSeen && CopyPath(o.outputPath, next);
            o.mode = SaverMode_Render;
            modeSeen = true;
        } else if (!strcmp(arg, "--size")) {
            ok = ParseSize(next, &o);
        } else if (!strcmp(arg, "--frames")) {
            ok = ParseNumber(next, '\0', 0, 10000000, &number);
            o.frames = static_cast<int>(number);
        } else if (!strcmp(arg, "--fps")) {
            ok = ParseNumber(next, '\0', 1, 1000, &number);
            o.fps = static_cast<int>(number);
        } else if (!strcmp(arg, "--seconds")) {
            ok = ParseNumber(next, '\0', 0, 86400, &number);
            o.seconds = static_cast<int>(number);
        } else if (!strcmp(arg, "--value")) {
            ok = ParseValue(next, &o);
        } else {
            return Fail(error, errorSize, "unknown argument", arg);
        }
        if (!ok)
            return Fail(error, errorSize, "bad or repeated argument",
                        next && takesNext ? next : arg);
        // Steps over the value just used, so it is not read as an option.
        if (takesNext)
            ++i;
    }
    if (!modeSeen)
        return Fail(error, errorSize, "one of --list, --play or --render is needed", nullptr);
    *out = o;
    return 1;
}
