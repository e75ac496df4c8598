// System-edit entries and registry key paths over arbitrary text: a parsed edit has a
// kind of the table and an INI file name that fits, and no spelling of a key path (doubled,
// leading or trailing backslashes) decides differently whether the key is kept.
#include "fuzz_input.h"
#include "package.h"

namespace {

const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const char* root = kRoots[input.TakeByte() % 4];
    char* text = input.TakeText();
    const size_t length = strlen(text);

    char line[SYSTEM_EDIT_TEXT_SIZE];
    DmText_Copy(line, text, sizeof line);
    SystemEdit edit;
    const int parsed = SystemEdit_ParseEntry(line, &edit);
    if (parsed != SYSTEM_EDIT_MALFORMED) {
        FUZZ_CHECK(edit.kind < SystemEdit_Invalid);
        FUZZ_CHECK(strlen(edit.section) < sizeof edit.section);
        FUZZ_CHECK(strlen(edit.key) < sizeof edit.key);
        FUZZ_CHECK(strlen(edit.value) < sizeof edit.value);
    }
    if (parsed == SYSTEM_EDIT_PARSED)
        FUZZ_CHECK(strlen(edit.file) < sizeof edit.file);

    char* canonical = NewOutput(SYSTEM_EDIT_TEXT_SIZE);
    if (length < SYSTEM_EDIT_TEXT_SIZE &&
        SystemEdit_CanonicalRegistryKey(text, canonical, SYSTEM_EDIT_TEXT_SIZE)) {
        const size_t canonicalLength = strlen(canonical);
        FUZZ_CHECK(canonicalLength > 0 && canonicalLength <= length);
        FUZZ_CHECK(canonical[0] != '\\' && *FindLastChar(canonical) != '\\');
        // Canonical once is canonical for good, and decides as the spelling it came from.
        char* again = NewOutput(SYSTEM_EDIT_TEXT_SIZE);
        FUZZ_CHECK(SystemEdit_CanonicalRegistryKey(canonical, again, SYSTEM_EDIT_TEXT_SIZE));
        FUZZ_CHECK(strcmp(canonical, again) == 0);
        free(again);
        FUZZ_CHECK(SystemEdit_IsKeptRegistryKey(root, text) ==
                   SystemEdit_IsKeptRegistryKey(root, canonical));
        // Every key a root's direct child is kept.
        if (!FindCharacter(canonical, '\\') && strcmp(root, "HKEY_CLASSES_ROOT") != 0)
            FUZZ_CHECK(SystemEdit_IsKeptRegistryKey(root, canonical));
    }
    free(canonical);
    return 0;
}
