// Splitting of a line into a fixed number of trimmed fields, as the data files write
// their entries ("Y, N ,C:\x").
#include "dmlib.h"

int ParseDelimitedString(char* s, char delimiter, int count, char* const* fields, const int* sizes)
{
    char* field = s;
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        char* end = FindCharacter(field, delimiter);
        // Fields before the missing delimiter are kept: callers read what there was.
        if (end == nullptr && !last)
            return 0;
        if (end != nullptr)
            *end = '\0';
        TrimString(field);
        DmText_Copy(fields[i], field, sizes[i]);
        if (end == nullptr)
            break;
        field = end + 1;
    }
    return 1;
}
