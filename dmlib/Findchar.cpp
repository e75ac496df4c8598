// Search for a single-byte character that never matches inside a double-byte character.
#include "dmlib.h"

char* FindCharacter(const char* s, char ch)
{
    if (s == nullptr)
        return nullptr;
    for (const char* p = s; *p != '\0'; p = DmText_Next(p)) {
        if (*p == ch && !DmText_IsLeadByte(static_cast<unsigned char>(*p)))
            return const_cast<char*>(p);
    }
    return nullptr;
}
