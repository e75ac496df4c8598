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

// ---------------------------------------------------------------------------------
// Registry keys that are the installation's

// The length of the key path up to and including component i: the components of a
// canonical path stand at the offsets they have in its text.
int PrefixLength(const KeyPath& path, int i)
{
    return static_cast<int>(path.parts[i] - path.text + strlen(path.parts[i]));
}

// Keys of a classes root that hold every program's registrations by a key of their own
// below them: a class there is the key one level down.
bool IsClassContainer(const char* name)
{
    static const char* const kContainers[] = {"CLSID", "TypeLib", "Applications"};
    for (const char* container : kContainers) {
        if (SameText(name, container))
            return true;
    }
    return false;
}

// Keys of a classes root that are the platform's and name no class of their own.
bool IsPlatformClassesKey(const char* name)
{
    static const char* const kPlatform[] = {"Interface",
                                            "AppID",
                                            "*",
                                            "Directory",
                                            "Folder",
                                            "Drive",
                                            "AllFilesystemObjects",
                                            "MIME",
                                            "Unknown",
                                            "Network",
                                            "Printers",
                                            "SystemFileAssociations"};
    for (const char* key : kPlatform) {
        if (SameText(name, key))
            return true;
    }
    return false;
}

// A key of the classes root whose own path ends at component first - 1 (or that is a
// root itself when first is 0).
int ClassesKeyOwner(const KeyPath& path, int first, RegistryClassKey* classKey)
{
    if (path.count <= first)
        return REGISTRY_KEY_PLATFORM;
    const char* name = path.parts[first];
    // The 32-bit view of the same classes.
    if (SameText(name, "Wow6432Node"))
        return ClassesKeyOwner(path, first + 1, classKey);
    classKey->classesRootLength = first == 0 ? 0 : PrefixLength(path, first - 1);
    if (name[0] == '.') {
        classKey->classKeyLength = PrefixLength(path, first);
        return REGISTRY_KEY_EXTENSION;
    }
    if (IsClassContainer(name)) {
        if (path.count <= first + 1)
            return REGISTRY_KEY_PLATFORM;
        classKey->classKeyLength = PrefixLength(path, first + 1);
        return REGISTRY_KEY_CLASS;
    }
    if (IsPlatformClassesKey(name))
        return REGISTRY_KEY_PLATFORM;
    classKey->classKeyLength = PrefixLength(path, first);
    return REGISTRY_KEY_CLASS;
}

// "Software" of a hive, and its 32-bit view "Software\Wow6432Node": the index of the
// first component below it, or -1 when the path does not run through it.
int BelowSoftware(const KeyPath& path, int first)
{
    if (path.count <= first + 1 || !SameText(path.parts[first], "Software"))
        return -1;
    if (!SameText(path.parts[first + 1], "Wow6432Node"))
        return first + 1;
    return path.count > first + 2 ? first + 2 : -1;
}

bool IsPlatformVendor(const char* vendor)
{
    static const char* const kPlatform[] = {
        "Microsoft", "Classes", "Policies",   "Clients", "RegisteredApplications",
        "Wine",      "ODBC",    "Wow6432Node"};
    for (const char* name : kPlatform) {
        if (SameText(vendor, name))
            return true;
    }
    return false;
}

// Whether the components from first on match the pattern's, and the path goes on below
// them when below is set.
bool StartsWithParts(const KeyPath& path, int first, const char* pattern, bool below)
{
    KeyPath wanted;
    if (!SplitKeyPath(pattern, &wanted))
        return false;
    const int rest = path.count - first;
    if (rest < wanted.count + (below ? 1 : 0))
        return false;
    for (int i = 0; i < wanted.count; ++i) {
        if (!SameText(path.parts[first + i], wanted.parts[i]))
            return false;
    }
    return true;
}

// A key of a machine's or a user's hive whose path starts at component first.
int HiveKeyOwner(const KeyPath& path, int first, RegistryClassKey* classKey)
{
    const int vendor = BelowSoftware(path, first);
    if (vendor < 0)
        return REGISTRY_KEY_PLATFORM;
    const char* name = path.parts[vendor];
    if (SameText(name, "Classes"))
        return ClassesKeyOwner(path, vendor + 1, classKey);
    if (SameText(name, "Microsoft")) {
        // The entries a setup makes for its own program.
        return StartsWithParts(path, vendor, "Microsoft\\Windows\\CurrentVersion\\Uninstall",
                               true) ||
                StartsWithParts(path, vendor, "Microsoft\\Windows\\CurrentVersion\\App Paths", true)
            ? REGISTRY_KEY_OWNED
            : REGISTRY_KEY_PLATFORM;
    }
    if (IsPlatformVendor(name))
        return REGISTRY_KEY_PLATFORM;
    return path.count > vendor + 1 ? REGISTRY_KEY_OWNED : REGISTRY_KEY_VENDOR;
}

// The component where a hive's own path starts below a root: 0 for the machine's and
// the current user's, 1 below a user of HKEY_USERS; -1 for a classes root.
int HiveStart(const char* rootName, const KeyPath& path)
{
    if (SameText(rootName, "HKEY_CLASSES_ROOT"))
        return -1;
    if (!SameText(rootName, "HKEY_USERS"))
        return 0;
    // "S-1-5-21-..._Classes" is that user's classes root.
    const char* user = path.count > 0 ? path.parts[0] : "";
    const size_t length = strlen(user);
    const size_t suffix = sizeof "_Classes" - 1;
    if (length > suffix && SameText(user + length - suffix, "_Classes"))
        return -1;
    return 1;
}

}  // namespace

int SystemEdit_GetRegistryKeyOwner(const char* rootName, const char* subKey,
                                   RegistryClassKey* classKey)
{
    KeyPath path;
    classKey->classesRootLength = 0;
    classKey->classKeyLength = 0;
    // A key that cannot be read whole is not judged: it stays.
    if (!SplitKeyPath(subKey, &path) || path.count == 0)
        return REGISTRY_KEY_PLATFORM;
    const int hive = HiveStart(rootName, path);
    if (hive < 0) {
        const int first = SameText(rootName, "HKEY_USERS") ? 1 : 0;
        return ClassesKeyOwner(path, first, classKey);
    }
    return HiveKeyOwner(path, hive, classKey);
}

int SystemEdit_IsProtectedRegistryValue(const char* rootName, const char* subKey)
{
    KeyPath path;
    if (!SplitKeyPath(subKey, &path))
        return 1;
    if (SameText(rootName, "HKEY_LOCAL_MACHINE") && path.count > 0 &&
        SameText(path.parts[0], "System"))
        return 1;
    const int hive = HiveStart(rootName, path);
    const int below = hive < 0 ? -1 : BelowSoftware(path, hive);
    if (below < 0)
        return 0;
    static const char* const kProtected[] = {
        "Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
        "Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
        "Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    };
    for (const char* key : kProtected) {
        if (StartsWithParts(path, below, key, false))
            return 1;
    }
    return 0;
}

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
    if (!ParseDelimitedString(line, ',', SYSTEM_EDIT_FIELDS, fields, sizes))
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
