// Deleting a key together with every key below it, bottom up.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dmlib_win32.h"

namespace {

// An empty subkey path (or one of backslashes alone) names the root itself; deleting
// its tree would empty a whole hive, so such a path is never taken for a key.
bool NamesRootItself(const char* subKey)
{
    if (!subKey)
        return true;
    while (*subKey == '\\')
        ++subKey;
    return *subKey == '\0';
}

// Deletes every subkey of the open key (subKey below rootKey), highest index first so
// that the indexes still to come stay valid.  1 when all of them went.
int DeleteSubKeys(HKEY rootKey, const char* subKey, HKEY key, DWORD subKeyCount,
                  DWORD maxNameLength)
{
    // The longest name is counted in characters, and in a double-byte code page each of
    // them may take two bytes of the ANSI name.
    DWORD nameSize = 2 * maxNameLength + 1;
    size_t pathSize = strlen(subKey) + 1 + nameSize;
    char* name = static_cast<char*>(calloc(nameSize, 1));
    char* path = static_cast<char*>(calloc(pathSize, 1));
    int result = name && path ? 1 : 0;
    for (DWORD index = subKeyCount; result && index-- > 0;) {
        LONG status = RegEnumKeyA(key, index, name, nameSize);
        if (status == ERROR_NO_MORE_ITEMS)
            continue;
        if (status != ERROR_SUCCESS) {
            result = 0;
            break;
        }
        snprintf(path, pathSize, "%s\\%s", subKey, name);
        result = DeleteRegKeyTree(rootKey, path);
    }
    free(path);
    free(name);
    return result;
}

}  // namespace

int DeleteRegKeyTree(HKEY rootKey, const char* subKey)
{
    if (NamesRootItself(subKey))
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    enum { CLASS_SIZE = 260 };
    char className[CLASS_SIZE];
    DWORD classSize = CLASS_SIZE;
    DWORD subKeyCount = 0;
    DWORD maxNameLength = 0;
    if (RegQueryInfoKeyA(key, className, &classSize, nullptr, &subKeyCount, &maxNameLength, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return 0;
    }
    int result = 1;
    if (subKeyCount > 0)
        result = DeleteSubKeys(rootKey, subKey, key, subKeyCount, maxNameLength);
    RegCloseKey(key);
    // Submitted even after a failure below it, so that whatever could go is gone; the
    // key stays only while something under it does.
    RegDeleteKeyA(rootKey, subKey);
    return result;
}

int DeleteRegKeyEx(HKEY rootKey, const char* subKey)
{
    if (NamesRootItself(subKey))
        return 0;
    if (!DoesRegKeyExistEx(rootKey, subKey))
        return 1;
    return DeleteRegKeyTree(rootKey, subKey);
}
