// The platform text services for the host build, from tables of our own for the two
// code pages the tests need: Windows-1252 and the double-byte Shift-JIS page 932.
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
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE ligature
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return c;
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
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        const bool dbcs = DmText_IsLeadByte(*x) && x[1] != '\0';
        const unsigned char cx = dbcs ? *x : FoldCase(*x);
        const unsigned char cy = (dbcs || DmText_IsLeadByte(*y)) ? *y : FoldCase(*y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (cx == '\0')
            return 0;
        if (dbcs) {
            if (x[1] != y[1])
                return x[1] < y[1] ? -1 : 1;
            x += 2;
            y += 2;
        } else {
            ++x;
            ++y;
        }
    }
}

int DmText_SetCodePage(unsigned codePage)
{
    if (codePage != 1252 && codePage != 932)
        return 0;
    g_codePage = codePage;
    return 1;
}
