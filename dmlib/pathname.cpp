// Joining drive, folder, name and extension into one path.
#include "dmlib.h"

namespace {

bool IsEmpty(const char* s)
{
    return s == nullptr || *s == '\0';
}

}  // namespace

void MakePathName(char* out, const char* drive, const char* folder, const char* name,
                  const char* extension)
{
    out[0] = '\0';
    if (!IsEmpty(drive))
        lstrcatn(out, drive, DM_MAX_PATH);
    if (!IsEmpty(folder)) {
        // A folder is always joined with a backslash, even to an empty result, and
        // always ends the result with one.
        if (folder[0] != '\\')
            AddTrailingBackslashBounded(out, DM_MAX_PATH);
        lstrcatn(out, folder, DM_MAX_PATH);
        AddTrailingBackslashBounded(out, DM_MAX_PATH);
    }
    if (!IsEmpty(name))
        lstrcatn(out, name, DM_MAX_PATH);
    if (!IsEmpty(extension)) {
        if (extension[0] != '.')
            lstrcatn(out, ".", DM_MAX_PATH);
        lstrcatn(out, extension, DM_MAX_PATH);
    }
}
