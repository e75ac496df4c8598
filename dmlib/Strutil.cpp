// Appending with a bound given as the size of the whole buffer.
#include "dmlib.h"

char* lstrcatn(char* dst, const char* src, int size)
{
    if (dst == nullptr || src == nullptr || size <= 0)
        return dst;
    // Bounded: dst may hold no terminator within size, and then nothing is appended.
    int len = 0;
    while (len < size && dst[len] != '\0')
        ++len;
    if (len < size)
        DmText_Copy(dst + len, src, size - len);
    return dst;
}
