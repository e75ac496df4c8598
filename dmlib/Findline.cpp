// Finding a line of text, compared trimmed and without regard to case.
#include "dmlib.h"

namespace {

// Only this much of a long line takes part in the comparison.
enum { LINE_BUFFER_SIZE = 1025 };

}  // namespace

const char* FindLineOfText(const char* text, const char* line)
{
    if (text == nullptr || line == nullptr)
        return nullptr;
    char copy[LINE_BUFFER_SIZE];
    for (const char* start = text; *start != '\0';) {
        const char* next = CopyLineOfText(start, copy, sizeof copy);
        TrimString(copy);
        if (DmText_CompareNoCase(copy, line) == 0)
            return start;
        start = next;
    }
    return nullptr;
}
