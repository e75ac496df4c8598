// Key paths written as text: "ROOT\sub\key" split into the root name and the rest.
#include <string.h>

#include "dmlib.h"

int SplitRegistryKeyString(const char* keyPath, char* root, int rootSize, char* subKey,
                           int subKeySize)
{
    enum { WORK_SIZE = 1000 };
    DmText_Copy(root, "", rootSize);
    DmText_Copy(subKey, "", subKeySize);
    if (!keyPath)
        return 0;

    char work[WORK_SIZE];
    DmText_Copy(work, keyPath, WORK_SIZE);
    const char* backslash = FindCharacter(work, '\\');
    if (!backslash)
        return 0;
    DmText_CopyPart(root, work, static_cast<size_t>(backslash - work), rootSize);
    const char* rest = backslash + 1;
    if (*rest == '\0')
        return 0;
    DmText_Copy(subKey, rest, subKeySize);
    return 1;
}
