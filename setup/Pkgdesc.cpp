/*
 * Turns the parsed package description into a tree of packages and offers a flat list and a byte
 * sum over it. PackageDescription_Parse reads the product's fields from section Overall, then
 * gives the same section to ParsePackage as the root, which recurses through each section's
 * Packages list. The first fault ends the parse, and its reason goes back up through the error
 * string. The flat list holds pointers into the tree, so the tree must outlive it and keep its
 * children in place.
 */
#include "Pkgdesc.h"

#include <stdio.h>

#include "dmtext.h"

namespace {

// A package tree deeper than this is a description that names its own ancestor.
const int kMaxDepth = 16;

bool IsYes(const std::string& field)
{
    return !field.empty() && (field[0] == 'Y' || field[0] == 'y');
}

// The comma-separated fields of an entry, each trimmed; the last one takes the rest of
// the line, so that nothing of a value is lost.
std::vector<std::string> SplitFields(const std::string& entry, size_t count)
{
    std::vector<std::string> fields;
    std::string current;
    // Whatever DmText_Next steps over is copied whole, so a comma is looked for only at the start
    // of a step.
    for (const char* p = entry.c_str();; p = DmText_Next(p)) {
        // With count 3, "Y,N,Base\a,b" gives "Y", "N" and "Base\a,b": two fields are stored by the
        // last comma, 2 + 1 < 3 fails, and the comma stays in the text.
        if (*p == '\0' || (*p == ',' && fields.size() + 1 < count)) {
            fields.push_back(current);
            current.clear();
            if (*p == '\0')
                break;
            continue;
        }
        current.append(p, static_cast<size_t>(DmText_Next(p) - p));
    }
    for (std::string& field : fields) {
        size_t begin = field.find_first_not_of(" \t");
        size_t end = field.find_last_not_of(" \t");
        field = begin == std::string::npos ? std::string() : field.substr(begin, end - begin + 1);
    }
    return fields;
}

std::string EntryKey(const char* prefix, unsigned index)
{
    char key[32];
    // The longest prefix used, "SystemEdit", with a ten-digit index takes 21 bytes with its end,
    // so the buffer cannot cut a key short.
    snprintf(key, sizeof key, "%s%u", prefix, index);
    return key;
}

bool Fail(std::string* error, const std::string& section, const std::string& what)
{
    if (error)
        *error = "package " + section + ": " + what;
    return false;
}

bool KindFromWord(const std::string& word, SetupEditKind* kind)
{
    // The order must match SetupEditKind, because the index is cast to it: "RegKey" at 3 becomes
    // EDITKIND_REGKEY.
    static const char* const kWords[] = {"WinIni", "SystemIni", "IniFile", "RegKey"};
    for (int i = 0; i < 4; ++i) {
        if (SameName(word, kWords[i])) {
            *kind = static_cast<SetupEditKind>(i);
            return true;
        }
    }
    return false;
}

// Entries "prefix1" to "prefixN" of the section, each split into count fields.
bool ReadEntries(const IniSection& section, const char* countKey, const char* prefix, size_t count,
                 std::vector<std::vector<std::string>>* entries, std::string* error)
{
    unsigned n = IniSection_GetCount(section, countKey);
    // Numbering starts at 1 and may have no gaps: a count of 3 needs entries 1, 2 and 3.
    for (unsigned i = 1; i <= n; ++i) {
        const char* value = IniSection_Get(section, EntryKey(prefix, i));
        if (!value)
            return Fail(error, section.name, EntryKey(prefix, i) + " is missing");
        std::vector<std::string> fields = SplitFields(value, count);
        // SplitFields never returns more than count fields, so past this test callers may index
        // all of them.
        if (fields.size() < count)
            return Fail(error, section.name, EntryKey(prefix, i) + " has too few fields");
        entries->push_back(fields);
    }
    return true;
}

bool ParsePackage(const IniDoc& doc, const std::string& sectionName, int depth, SetupPkg* package,
                  std::string* error)
{
    // The root has depth 0, so a section that lists itself under Packages is stopped at depth 17
    // instead of recursing without end.
    if (depth > kMaxDepth)
        return Fail(error, sectionName, "the package tree does not end");
    const IniSection* section = IniDoc_Find(doc, sectionName);
    if (!section)
        return Fail(error, sectionName, "no such section");
    package->section = section->name;
    package->name = IniSection_GetText(*section, "Name");
    if (package->name.empty())
        package->name = section->name;
    package->description = IniSection_GetText(*section, "Description");
    package->required = IsYes(IniSection_GetText(*section, "Required"));

    // Shared by the four reads below; ReadEntries appends, so it is cleared before each further
    // one.
    std::vector<std::vector<std::string>> entries;
    if (!ReadEntries(*section, "FileCount", "File", 5, &entries, error))
        return false;
    for (const auto& f : entries) {
        if (f[3].empty() || f[4].empty())
            return Fail(error, sectionName, "a file without source or destination");
        package->files.push_back(SetupFile{IsYes(f[0]), IsYes(f[1]), IsYes(f[2]), f[3], f[4], 0});
    }
    entries.clear();
    if (!ReadEntries(*section, "FolderCount", "Folder", 3, &entries, error))
        return false;
    for (const auto& f : entries)
        package->folders.push_back(SetupFolder{IsYes(f[0]), IsYes(f[1]), f[2]});
    entries.clear();
    if (!ReadEntries(*section, "SystemEditCount", "SystemEdit", EDIT_FIELD_COUNT, &entries, error))
        return false;
    for (const auto& f : entries) {
        SetupEdit edit;
        if (!KindFromWord(f[EDIT_KIND], &edit.kind))
            return Fail(error, sectionName, "a system edit of unknown kind " + f[EDIT_KIND]);
        // All the words are kept as written, the kind included, so fields can be indexed by
        // SetupEditField.
        for (int i = 0; i < EDIT_FIELD_COUNT; ++i)
            edit.fields[i] = f[i];
        package->edits.push_back(edit);
    }
    entries.clear();
    if (!ReadEntries(*section, "ShortcutCount", "Shortcut", 3, &entries, error))
        return false;
    for (const auto& f : entries) {
        ShortcutPlace place;
        if (SameName(f[0], "StartMenu"))
            place = SHORTCUT_START_MENU;
        else if (SameName(f[0], "Desktop"))
            place = SHORTCUT_DESKTOP;
        else
            return Fail(error, sectionName, "a shortcut in an unknown place " + f[0]);
        package->shortcuts.push_back(SetupShortcut{place, f[1], f[2]});
    }

    // The child is added first and parsed in place. The recursion grows only the child's own
    // vectors, so the reference to back() holds meanwhile; a later sibling may move it, so
    // pointers to packages are taken only after the parse.
    for (const std::string& child : SplitList(IniSection_GetText(*section, "Packages"))) {
        package->children.emplace_back();
        if (!ParsePackage(doc, child, depth + 1, &package->children.back(), error))
            return false;
    }
    return true;
}

void Flatten(SetupPkg& package, int depth, int parent, std::vector<PackageRef>* out)
{
    for (SetupPkg& child : package.children) {
        out->push_back(PackageRef{&child, depth, parent});
        // The child was just pushed, so size() - 1 is its index and becomes its children's parent.
        // A with B and C below it, then D, gives parents -1, 0, 0, -1; a parent always stands
        // before its children.
        Flatten(child, depth + 1, static_cast<int>(out->size()) - 1, out);
    }
}

}  // namespace

int PackageDescription_Parse(const IniDoc& doc, PackageDescription* description, std::string* error)
{
    *description = PackageDescription();
    const IniSection* overall = IniDoc_Find(doc, "Overall");
    if (!overall) {
        if (error)
            *error = "no section Overall";
        return 0;
    }
    description->product = IniSection_GetText(*overall, "Name");
    description->version = IniSection_GetText(*overall, "Version");
    description->publisher = IniSection_GetText(*overall, "Publisher");
    description->folderName = IniSection_GetText(*overall, "Folder");
    if (description->folderName.empty())
        description->folderName = description->product;
    // A failure further down leaves the description partly filled, so it is usable only when 1 is
    // returned.
    return ParsePackage(doc, "Overall", 0, &description->root, error) ? 1 : 0;
}

std::vector<PackageRef> PackageDescription_Flatten(SetupPkg& root)
{
    std::vector<PackageRef> list;
    // The root itself is not listed; its children get depth 0 and parent -1.
    Flatten(root, 0, -1, &list);
    return list;
}

uint64_t SetupPkg_OwnSize(const SetupPkg& package)
{
    // The file sizes are 32-bit; the 64-bit sum does not wrap when they pass 4 GB together.
    // Sub-packages are not counted.
    uint64_t size = 0;
    for (const SetupFile& file : package.files)
        size += file.size;
    return size;
}
