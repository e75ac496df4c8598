// Bounded copies that respect character boundaries, over the text services of dmtext.h.
#include "dmtext.h"

#include <string.h>

int DmText_EqualsNoCase(const char* a, const char* b)
{
    return strcmp(a, b) == 0 || DmText_CompareNoCase(a, b) == 0 ? 1 : 0;
}

int DmText_CopyPart(char* dst, const char* src, size_t srcLen, int size)
{
    if (size <= 0)
        return 0;
    const size_t room = static_cast<size_t>(size) - 1;
    size_t len = 0;
    while (src[len] != '\0') {
        const size_t end = static_cast<size_t>(DmText_Next(src + len) - src);
        if (end > srcLen || end > room)
            break;
        len = end;
    }
    // memmove: a caller may copy inside one buffer, or hand in its input as the output.
    memmove(dst, src, len);
    dst[len] = '\0';
    return static_cast<int>(len);
}

int DmText_Copy(char* dst, const char* src, int size)
{
    return DmText_CopyPart(dst, src, static_cast<size_t>(-1), size);
}
