// Joining a folder and a file name with exactly one backslash between them.
#include "dmlib.h"

void BuildPathFromDirAndFname(const char* dir, const char* fname, char* out, int outSize)
{
    if (outSize <= 0)
        return;
    char folder[DM_MAX_PATH];
    DmText_Copy(folder, dir != nullptr ? dir : "", sizeof folder);
    RemoveTrailingBackslash(folder);
    DmText_Copy(out, folder, outSize);
    lstrcatn(out, "\\", outSize);
    lstrcatn(out, fname != nullptr ? fname : "", outSize);
}
