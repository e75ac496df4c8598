// Reading text line by line, where a line ends only at the pair "\r\n".
#include "dmlib.h"

const char* CopyLineOfText(const char* text, char* buf, int size)
{
    const char* end = text;
    while (*end != '\0' && !(end[0] == '\r' && end[1] == '\n'))
        end = DmText_Next(end);
    DmText_CopyPart(buf, text, static_cast<size_t>(end - text), size);
    return *end == '\0' ? end : end + 2;
}
