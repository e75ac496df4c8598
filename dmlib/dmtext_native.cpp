// The platform text services for the host build, from tables of our own for the two
// code pages the tests need: Windows-1252 and the double-byte Shift-JIS page 932.
#include <string.h>

#include "dmtext.h"

namespace {

unsigned g_codePage = 1252;

bool IsLeadByte932(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Case folding of the single-byte characters; double-byte characters are compared as
// they stand.
unsigned char FoldCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    if (g_codePage != 1252)
        return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A:
        return 0x9A;  // S with caron
    case 0x8C:
        return 0x9C;  // OE ligature
    case 0x8E:
        return 0x9E;  // Z with caron
    case 0x9F:
        return 0xFF;  // Y with diaeresis
    default:
        return c;
    }
}

// Compares [a, aEnd) with [b, bEnd); each end counts as a terminator.
int CompareNoCase(const char* a, const char* aEnd, const char* b, const char* bEnd)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* xEnd = reinterpret_cast<const unsigned char*>(aEnd);
    const unsigned char* yEnd = reinterpret_cast<const unsigned char*>(bEnd);
    for (;;) {
        const unsigned char bx = x < xEnd ? *x : 0;
        const unsigned char by = y < yEnd ? *y : 0;
        const bool dbcs = DmText_IsLeadByte(bx) && x + 1 < xEnd && x[1] != '\0';
        const unsigned char cx = dbcs ? bx : FoldCase(bx);
        const unsigned char cy = (dbcs || DmText_IsLeadByte(by)) ? by : FoldCase(by);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (cx == '\0')
            return 0;
        if (dbcs) {
            const unsigned char tx = x[1];
            const unsigned char ty = y + 1 < yEnd ? y[1] : 0;
            if (tx != ty)
                return tx < ty ? -1 : 1;
            x += 2;
            y += 2;
        } else {
            ++x;
            ++y;
        }
    }
}

}  // namespace

int DmText_IsLeadByte(unsigned char c)
{
    return g_codePage == 932 && IsLeadByte932(c) ? 1 : 0;
}

const char* DmText_Next(const char* p)
{
    if (*p == '\0')
        return p;
    if (DmText_IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

char* DmText_Next(char* p)
{
    return const_cast<char*>(DmText_Next(static_cast<const char*>(p)));
}

int DmText_CompareNoCase(const char* a, const char* b)
{
    return CompareNoCase(a, a + strlen(a), b, b + strlen(b));
}

// The host has one locale: the system's and the user's are the same tables.
int DmText_SameNoCaseInSystemLocale(const char* a, const char* b, size_t length)
{
    return CompareNoCase(a, a + length, b, b + length) == 0 ? 1 : 0;
}

int DmText_SetCodePage(unsigned codePage)
{
    if (codePage != 1252 && codePage != 932)
        return 0;
    g_codePage = codePage;
    return 1;
}
