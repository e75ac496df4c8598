// The system edits a package recorded: parsing their entries, finding duplicates, and
// the registry keys that undoing an edit must never take with it.
#include <string.h>

#include "package.h"

namespace {

const char* const kKindWords[] = {"WinIni", "SystemIni", "IniFile", "RegKey", "Invalid"};

bool IsIniSectionKind(uint32_t kind)
{
    return kind == SystemEdit_WinIni || kind == SystemEdit_SystemIni;
}

bool SameText(const char* a, const char* b)
{
    return DmText_CompareNoCase(a, b) == 0;
}

// ---------------------------------------------------------------------------------
// Registry keys that stay

// A key path cut into its components, each terminated in place.
struct KeyPath {
    enum { MAX_PARTS = 512 };
    char text[SYSTEM_EDIT_TEXT_SIZE];
    const char* parts[MAX_PARTS];
    int count;
};

bool SplitKeyPath(const char* subKey, KeyPath* path)
{
    path->count = 0;
    if (DmText_Copy(path->text, subKey, sizeof path->text) != static_cast<int>(strlen(subKey)))
        return false;
    char* part = path->text;
    for (char* p = path->text;;) {
        if (*p != '\\' && *p != '\0') {
            p = DmText_Next(p);
            continue;
        }
        const bool atEnd = *p == '\0';
        *p = '\0';
        if (*part != '\0') {
            if (path->count == KeyPath::MAX_PARTS)
                return false;
            path->parts[path->count++] = part;
        }
        if (atEnd)
            return true;
        part = ++p;
    }
}

bool PartsEqual(const char* const* parts, int count, const char* pattern)
{
    KeyPath wanted;
    if (!SplitKeyPath(pattern, &wanted) || wanted.count != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!SameText(parts[i], wanted.parts[i]))
            return false;
    }
    return true;
}

bool IsOneOf(const char* const* parts, int count, const char* const* patterns, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (PartsEqual(parts, count, patterns[i]))
            return true;
    }
    return false;
}

// Keys of HKEY_CLASSES_ROOT (and of the hives' "Software\Classes", which it merges) that
// every program's registrations live under; the registrations themselves may go.
bool IsKeptClassesKey(const char* const* parts, int count)
{
    static const char* const kKept[] = {"CLSID", "Interface", "TypeLib", "AppID",
                                        "*",     "Directory", "Folder",  "Drive"};
    return count == 0 || IsOneOf(parts, count, kKept, sizeof kKept / sizeof kKept[0]);
}

// Keys of a machine or user hive that the platform owns.  Their values and sub-keys may
// be the suite's, and go; the keys themselves hold everyone else's.
bool IsKeptHiveKey(const char* const* parts, int count)
{
    static const char* const kKept[] = {
        "Software\\Microsoft",
        "Software\\Microsoft\\Windows",
        "Software\\Microsoft\\Windows\\CurrentVersion",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
        "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
        "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
        "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
        "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
        "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
        "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Policies",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
        "Software\\Microsoft\\Windows NT",
        "Software\\Microsoft\\Windows NT\\CurrentVersion",
        "Software\\Policies",
    };
    // A root's direct children: Software, System, Control Panel, Environment, ...
    if (count <= 1)
        return true;
    if (SameText(parts[0], "Software") && SameText(parts[1], "Classes"))
        return IsKeptClassesKey(parts + 2, count - 2);
    // The 32-bit view of the same keys on a 64-bit system.
    if (SameText(parts[0], "Software") && SameText(parts[1], "Wow6432Node")) {
        if (count == 2)
            return true;
        // Without "Wow6432Node" the path is the one the same table knows.
        const char* view[KeyPath::MAX_PARTS];
        view[0] = parts[0];
        for (int i = 1; i < count - 1; ++i)
            view[i] = parts[i + 1];
        return IsKeptHiveKey(view, count - 1);
    }
    // The children of "System" (the control sets) and of "Control Panel" (the user's
    // desktop, colours, mouse, ...) are the platform's too.
    if (count == 2 && (SameText(parts[0], "System") || SameText(parts[0], "Control Panel")))
        return true;
    return IsOneOf(parts, count, kKept, sizeof kKept / sizeof kKept[0]);
}

}  // namespace

uint32_t SystemEdit_GetKind(const char* word)
{
    for (uint32_t kind = 0; kind < sizeof kKindWords / sizeof kKindWords[0]; ++kind) {
        if (SameText(word, kKindWords[kind]))
            return kind;
    }
    return SystemEdit_Invalid;
}

int SystemEdit_ParseEntry(char* line, SystemEdit* edit)
{
    enum { FLAG_SIZE = UNINST_FLAG_FIELD_SIZE, KIND_SIZE = 64, TEXT_SIZE = SYSTEM_EDIT_TEXT_SIZE };
    char reserved[FLAG_SIZE];
    char anyValue[FLAG_SIZE];
    char removeLine[FLAG_SIZE];
    char kind[KIND_SIZE];
    // As long as the whole line, so that a name too long for the record is seen as such
    // instead of arriving cut.
    char file[TEXT_SIZE];
    memset(edit, 0, sizeof *edit);
    char* const fields[] = {reserved, anyValue,      removeLine, kind,
                            file,     edit->section, edit->key,  edit->value};
    const int sizes[] = {FLAG_SIZE, FLAG_SIZE, FLAG_SIZE, KIND_SIZE,
                         TEXT_SIZE, TEXT_SIZE, TEXT_SIZE, TEXT_SIZE};
    if (!ParseDelimitedString(line, ',', 8, fields, sizes))
        return SYSTEM_EDIT_MALFORMED;
    edit->kind = SystemEdit_GetKind(kind);
    if (edit->kind == SystemEdit_Invalid)
        return SYSTEM_EDIT_MALFORMED;
    edit->reservedFlag = UninstEntry_IsYes(reserved);
    edit->anyValue = UninstEntry_IsYes(anyValue);
    edit->removeLine = UninstEntry_IsYes(removeLine);
    return UninstEntry_CopyPath(edit->file, file) ? SYSTEM_EDIT_PARSED : SYSTEM_EDIT_TOO_LONG;
}

uint32_t SystemEdit_Hash(const SystemEdit* edit)
{
    uint32_t hash = UninstText_HashNoCase(edit->section, edit->kind);
    hash = UninstText_HashNoCase(edit->key, hash);
    hash = UninstText_HashNoCase(edit->value, hash);
    if (edit->kind == SystemEdit_IniFile)
        hash = UninstText_HashNoCase(edit->file, hash);
    return hash;
}

const SystemEdit* SystemEdit_Find(const SystemEdit* edits, const SystemEdit* edit, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const SystemEdit& other = edits[i];
        // Keys of two INI files are two edits, even under one section and key.
        if (other.kind == edit->kind && SameText(other.section, edit->section) &&
            SameText(other.key, edit->key) && SameText(other.value, edit->value) &&
            (edit->kind != SystemEdit_IniFile || SameText(other.file, edit->file)))
            return &other;
    }
    return nullptr;
}

int SystemEdit_IsSameIniSection(const SystemEdit* a, const SystemEdit* b)
{
    return IsIniSectionKind(a->kind) && a->kind == b->kind && SameText(a->section, b->section);
}

void SystemEdit_FreeList(SystemEdit** edits, uint32_t* editCount)
{
    UninstArray_Release(edits, editCount);
}

int SystemEdit_CanonicalRegistryKey(const char* subKey, char* out, int outSize)
{
    KeyPath path;
    if (outSize <= 0 || !SplitKeyPath(subKey, &path) || path.count == 0)
        return 0;
    out[0] = '\0';
    for (int i = 0; i < path.count; ++i) {
        size_t used = strlen(out);
        size_t needed = used + (i ? 1 : 0) + strlen(path.parts[i]);
        if (needed >= static_cast<size_t>(outSize))
            return 0;
        if (i)
            out[used++] = '\\';
        strcpy(out + used, path.parts[i]);
    }
    return 1;
}

int SystemEdit_IsKeptRegistryKey(const char* rootName, const char* subKey)
{
    KeyPath path;
    // A key that cannot be read whole is not judged: it stays.
    if (!SplitKeyPath(subKey, &path))
        return 1;
    if (SameText(rootName, "HKEY_CLASSES_ROOT"))
        return IsKeptClassesKey(path.parts, path.count);
    if (SameText(rootName, "HKEY_USERS")) {
        // Each child is a user's whole hive; below it the rules of a hive hold.
        return path.count <= 1 || IsKeptHiveKey(path.parts + 1, path.count - 1);
    }
    return IsKeptHiveKey(path.parts, path.count);
}
