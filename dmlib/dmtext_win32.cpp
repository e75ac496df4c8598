// The platform text services over the Win32 calls of the active ANSI code page.
#include <windows.h>

#include "dmtext.h"

int DmText_IsLeadByte(unsigned char c)
{
    return IsDBCSLeadByte(c) ? 1 : 0;
}

const char* DmText_Next(const char* p)
{
    return CharNextA(p);
}

char* DmText_Next(char* p)
{
    return CharNextA(p);
}

int DmText_CompareNoCase(const char* a, const char* b)
{
    return lstrcmpiA(a, b);
}

int DmText_SameNoCaseInSystemLocale(const char* a, const char* b, size_t length)
{
    if (length > 0x7FFFFFFF)
        return 0;
    const int count = static_cast<int>(length);
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, count, b, count) == CSTR_EQUAL
        ? 1
        : 0;
}

int DmText_SetCodePage(unsigned codePage)
{
    // Windows takes the code page from the user's locale; a program cannot switch it.
    return codePage == GetACP() ? 1 : 0;
}
