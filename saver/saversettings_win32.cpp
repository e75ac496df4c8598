/*
 * Moves settings between plain structs and the current user's registry, with one key for the saver
 * and a subkey for each module. The loaders fill in defaults first and then overlay what reads
 * back with the right type and size, so a missing key or value still gives usable results. The
 * savers create the key if needed, try each value even after one fails, and report success only
 * when all were written. No state is kept between calls, and each function closes the key it
 * opened.
 */
#include "saversettings_win32.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSaverKey[] = "Software\\Duskmere\\Saver";

// The subkey of a module: its file name, so that the settings follow the module when the
// suite's folder moves.
bool ModuleKey(const char* modulePath, char* key, size_t keySize)
{
    // A path without a backslash is used whole; one that ends in a backslash leaves no name and is
    // refused, since the key would otherwise be the saver's own.
    const char* name = strrchr(modulePath, '\\');
    name = name ? name + 1 : modulePath;
    if (!*name)
        return false;
    // snprintf returns the length it needed, so a result of keySize or more means the key was cut
    // and could belong to another module. "C:\Mods\a.dll" gives "Software\Duskmere\Saver\a.dll".
    int n = snprintf(key, keySize, "%s\\%s", kSaverKey, name);
    return n > 0 && static_cast<size_t>(n) < keySize;
}

// Leaves *value untouched on failure, so a caller's default set beforehand survives.
bool ReadDword(HKEY key, const char* name, int32_t* value)
{
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    *value = static_cast<int32_t>(data);
    return true;
}

// A cut path names another file, so a string that does not fit counts as missing.
bool ReadString(HKEY key, const char* name, char* out, DWORD outSize)
{
    DWORD type = 0, size = outSize;
    out[0] = '\0';
    // The registry does not guarantee a terminator on stored strings, hence the look at the last
    // byte; testing size for 0 first keeps that index in range.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || size == 0 || out[size - 1] != '\0') {
        // A failed read may have left bytes in the buffer, and SaverSettings_Load ignores the
        // result for some values, so out must end up a valid empty string.
        out[0] = '\0';
        return false;
    }
    return true;
}

bool WriteDword(HKEY key, const char* name, int32_t value)
{
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool WriteString(HKEY key, const char* name, const char* text)
{
    // The length includes the terminator, which ReadString insists on when reading back.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(strlen(text) + 1)) == ERROR_SUCCESS;
}

HKEY OpenForReading(const char* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Creates missing parent keys too, so a module's values can be saved before the saver's own. The
// caller closes the handle.
HKEY OpenForWriting(const char* subKey)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

void ValueName(int index, char* name, size_t nameSize)
{
    snprintf(name, nameSize, "Control%d", index + 1);
}

}  // namespace

void SaverSettings_Load(SaverSettings* settings)
{
    memset(settings, 0, sizeof *settings);
    settings->stepsPerSecond = SaverSettings_DefaultSteps;
    HKEY key = OpenForReading(kSaverKey);
    if (!key)
        return;
    ReadString(key, "Module", settings->module, sizeof settings->module);
    // The fallback depends on the read failing, not on the text being empty: a stored empty
    // ModuleFolder stays empty.
    if (!ReadString(key, "ModuleFolder", settings->moduleFolder, sizeof settings->moduleFolder))
        ReadString(key, "OldModuleFolder", settings->moduleFolder, sizeof settings->moduleFolder);
    int32_t value;
    // StartClock divides by this number, so it must not be 0: a stored 0 becomes 1, and 250
    // becomes 100.
    if (ReadDword(key, "StepsPerSecond", &value))
        settings->stepsPerSecond = value < SaverSettings_MinSteps ? SaverSettings_MinSteps
            : value > SaverSettings_MaxSteps                      ? SaverSettings_MaxSteps
                                                                  : value;
    RegCloseKey(key);
}

int SaverSettings_Save(const SaverSettings& settings)
{
    HKEY key = OpenForWriting(kSaverKey);
    if (!key)
        return 0;
    bool ok = WriteString(key, "Module", settings.module);
    // The write stands left of && so that it runs even when ok is already false.
    ok = WriteString(key, "ModuleFolder", settings.moduleFolder) && ok;
    // The kind of module is read from the module itself now; the old marker would only
    // mislead.  The old folder's name is ModuleFolder from here on.
    RegDeleteValueA(key, "OldModule");
    RegDeleteValueA(key, "OldModuleFolder");
    ok = WriteDword(key, "StepsPerSecond", settings.stepsPerSecond) && ok;
    RegCloseKey(key);
    return ok;
}

void ModuleValues_Load(const char* modulePath, int32_t* values, bool* present, int count)
{
    for (int i = 0; i < count; ++i) {
        values[i] = 0;
        present[i] = false;
    }
    // sizeof kSaverKey counts its terminator, which leaves MAX_PATH characters for the backslash
    // and the file name.
    char subKey[MAX_PATH + sizeof kSaverKey];
    HKEY key = ModuleKey(modulePath, subKey, sizeof subKey) ? OpenForReading(subKey) : nullptr;
    if (!key)
        return;
    for (int i = 0; i < count; ++i) {
        char name[16];
        ValueName(i, name, sizeof name);
        // A stored 0 and a missing value both leave 0 in values[i]; only present[i] tells them
        // apart.
        present[i] = ReadDword(key, name, &values[i]);
    }
    RegCloseKey(key);
}

int ModuleValues_Save(const char* modulePath, const int32_t* values, int count)
{
    char subKey[MAX_PATH + sizeof kSaverKey];
    HKEY key = ModuleKey(modulePath, subKey, sizeof subKey) ? OpenForWriting(subKey) : nullptr;
    if (!key)
        return 0;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        char name[16];
        ValueName(i, name, sizeof name);
        ok = WriteDword(key, name, values[i]) && ok;
    }
    RegCloseKey(key);
    return ok;
}

LegacySound LegacySound_Load(const char* modulePath)
{
    // Full volume, sound on, until the user's own settings say otherwise.
    LegacySound sound = {100, 0};
    char subKey[MAX_PATH + sizeof kSaverKey];
    HKEY key = ModuleKey(modulePath, subKey, sizeof subKey) ? OpenForReading(subKey) : nullptr;
    if (!key)
        return sound;
    int32_t value;
    // A dword above INT32_MAX arrives negative and so becomes 0, while 150 becomes 100.
    if (ReadDword(key, "Volume", &value))
        sound.volume = value < 0 ? 0 : value > 100 ? 100 : value;
    if (ReadDword(key, "Mute", &value))
        sound.mute = value != 0;
    RegCloseKey(key);
    return sound;
}

// Shares the subkey with ModuleValues_Save; the value names differ, so neither overwrites the
// other's.
int LegacySound_Save(const char* modulePath, const LegacySound& sound)
{
    char subKey[MAX_PATH + sizeof kSaverKey];
    HKEY key = ModuleKey(modulePath, subKey, sizeof subKey) ? OpenForWriting(subKey) : nullptr;
    if (!key)
        return 0;
    bool ok = WriteDword(key, "Volume", sound.volume);
    ok = WriteDword(key, "Mute", sound.mute) && ok;
    RegCloseKey(key);
    return ok;
}
