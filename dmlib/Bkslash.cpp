// The final backslash of a path, found character by character so that a trail byte of
// 0x5C is never taken for one.
#include <string.h>

#include "dmlib.h"

const char* FindLastChar(const char* s)
{
    const char* last = s;
    for (const char* p = s; *p != '\0'; p = DmText_Next(p))
        last = p;
    return last;
}

char* FindLastChar(char* s)
{
    return const_cast<char*>(FindLastChar(static_cast<const char*>(s)));
}

namespace {

// The first byte of a character is a backslash only for the single-byte one: no lead
// byte has that value.
bool EndsWithBackslash(const char* path)
{
    return *FindLastChar(path) == '\\';
}

}  // namespace

void AddTrailingBackslash(char* path)
{
    if (EndsWithBackslash(path))
        return;
    const size_t len = strlen(path);
    path[len] = '\\';
    path[len + 1] = '\0';
}

int AddTrailingBackslashBounded(char* path, int size)
{
    if (EndsWithBackslash(path))
        return 1;
    if (size <= 0 || strlen(path) + 2 > static_cast<size_t>(size))
        return 0;
    AddTrailingBackslash(path);
    return 1;
}

void RemoveTrailingBackslash(char* path)
{
    char* last = FindLastChar(path);
    if (*last == '\\')
        *last = '\0';
}
