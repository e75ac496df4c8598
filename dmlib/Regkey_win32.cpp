// Root names, and reading and writing values below a root key.
#include <windows.h>

#include "dmlib_win32.h"

HKEY GetMasterKeyFromString(const char* name)
{
    static const struct {
        const char* name;
        HKEY key;
    } roots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
    };
    if (!name)
        return nullptr;
    for (const auto& root : roots) {
        if (lstrcmpiA(name, root.name) == 0)
            return root.key;
    }
    return nullptr;
}

namespace {

void SetValue(HKEY rootKey, const char* subKey, const char* valueName, DWORD type, const void* data,
              DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(rootKey, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

}  // namespace

void SetRegistryDWordValue(HKEY rootKey, const char* subKey, const char* valueName, DWORD value)
{
    SetValue(rootKey, subKey, valueName, REG_DWORD, &value, sizeof value);
}

void SetRegistryStringValue(HKEY rootKey, const char* subKey, const char* valueName,
                            const char* text)
{
    if (!text)
        text = "";
    SetValue(rootKey, subKey, valueName, REG_SZ, text, lstrlenA(text) + 1);
}

int GetRegistryStringValue(HKEY rootKey, const char* subKey, const char* valueName, char* buffer,
                           int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD read = static_cast<DWORD>(size);
    LONG status =
        RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &read);
    RegCloseKey(key);
    // A string stored with its terminator may fill the buffer exactly; a value stored
    // without one, or one of another type, needs a byte more for the terminator the
    // caller is promised, and does not fit when that byte is not there.
    bool terminated = status == ERROR_SUCCESS && read > 0 && buffer[read - 1] == '\0';
    if (status != ERROR_SUCCESS || (!terminated && read >= static_cast<DWORD>(size))) {
        buffer[0] = '\0';
        return 0;
    }
    if (!terminated)
        buffer[read] = '\0';
    return 1;
}

int IsRegKeyEmpty(HKEY rootKey, const char* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD subKeys = 0;
    DWORD values = 0;
    LONG status = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                   &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && subKeys == 0 && values == 0 ? 1 : 0;
}

int DoesRegKeyExistEx(HKEY rootKey, const char* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyA(rootKey, subKey, &key) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(key);
    return 1;
}

void DeleteRegValue(HKEY rootKey, const char* subKey, const char* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey, subKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    // A lone "@" is how the data files write the default value, which has no name.
    bool isDefault = valueName && valueName[0] == '@' && valueName[1] == '\0';
    RegDeleteValueA(key, isDefault ? nullptr : valueName);
    RegCloseKey(key);
}
