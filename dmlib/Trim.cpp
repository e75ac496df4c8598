// Removal of blanks (space and tab) at either end of a string, in place.
#include <string.h>

#include "dmlib.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

void TrimLeadingSpaces(char* s)
{
    if (s == nullptr)
        return;
    // A lead byte is never a blank, so the scan stops at a double-byte character.
    const char* first = s;
    while (IsBlank(*first))
        ++first;
    if (first != s)
        memmove(s, first, strlen(first) + 1);
}

void TrimTrailingSpaces(char* s)
{
    if (s == nullptr)
        return;
    // Walking forward character by character keeps a trail byte that equals a blank
    // from being taken for one.
    char* end = s;
    for (char* p = s; *p != '\0'; p = DmText_Next(p)) {
        if (!IsBlank(*p))
            end = DmText_Next(p);
    }
    *end = '\0';
}

void TrimString(char* s)
{
    TrimLeadingSpaces(s);
    TrimTrailingSpaces(s);
}
