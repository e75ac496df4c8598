/*
 * Writes, merges and reads the uninstaller's data held in an IniDoc, and converts paths to and
 * from their token form. A section's entries are numbered from 1 under a prefix, and a count key
 * tells readers how far to look. Packages form a tree through the comma lists under "Packages",
 * rooted at "Overall", which merging and collecting both walk by recursion. The merge writes
 * through DataFile_AddPackage and DataFile_AddEntry, which leave out what the target already
 * holds.
 */
#include "Datafile.h"

#include <stdio.h>
#include <string.h>

#include "dmlib.h"
#include "package.h"

namespace {

const size_t kMaxPath = DM_MAX_PATH - 1;
// A "Packages" list that names an ancestor would never end.
const int kMaxDepth = 16;

// The default case stands for DATA_SYSTEM_EDIT. A new kind needs its own case here and in
// EntryPrefix, and a place in the lists of kinds that the merge and the entry index loop over.
const char* CountKey(DataEntryKind kind)
{
    switch (kind) {
    case DATA_FILE:
        return "FileCount";
    case DATA_FOLDER:
        return "FolderCount";
    default:
        return "SystemEditCount";
    }
}

const char* EntryPrefix(DataEntryKind kind)
{
    switch (kind) {
    case DATA_FILE:
        return "File";
    case DATA_FOLDER:
        return "Folder";
    default:
        return "SystemEdit";
    }
}

std::string EntryKey(DataEntryKind kind, unsigned index)
{
    char key[32];
    snprintf(key, sizeof key, "%s%u", EntryPrefix(kind), index);
    return key;
}

// The rest of absolute below folder ("" for the folder itself, else from its backslash).
bool RestBelow(const std::string& absolute, const std::string& folder, std::string* rest)
{
    // An empty folder would count as a prefix of every path, so an unset one matches nothing.
    if (folder.empty() || absolute.size() < folder.size())
        return false;
    if (DmText_CompareNoCase(absolute.substr(0, folder.size()).c_str(), folder.c_str()) != 0)
        return false;
    // The match must end at a component: with folder "C:\App", "C:\App2\x" has '2' after the
    // prefix and is refused, while "C:\App\x" leaves "\x".
    if (absolute.size() > folder.size() && absolute[folder.size()] != '\\')
        return false;
    *rest = absolute.substr(folder.size());
    return true;
}

bool ExpandsTo(const std::string& text, const std::string& absolute, const SetupFolders& folders)
{
    // The length check keeps the strcpy inside the buffer, which the expansion then rewrites in
    // place.
    if (text.size() > kMaxPath)
        return false;
    char path[DM_MAX_PATH];
    strcpy(path, text.c_str());
    return Uninstall_ExpandPathToken(folders.base.c_str(), folders.windows.c_str(),
                                     folders.system.c_str(), path, sizeof path) &&
        DmText_CompareNoCase(absolute.c_str(), path) == 0;
}

std::vector<std::string> EntryValues(const IniSection& section, DataEntryKind kind)
{
    std::vector<std::string> values;
    unsigned count = IniSection_GetCount(section, CountKey(kind));
    // A missing number is skipped, not taken as the end: a count of 3 without File2 gives File1
    // and File3. Entries numbered above the count are not seen.
    for (unsigned i = 1; i <= count; ++i) {
        const char* value = IniSection_Get(section, EntryKey(kind, i));
        if (value)
            values.push_back(value);
    }
    return values;
}

// Lists each child before its own children. The search through out keeps the first mention of a
// name and also stops cycles. A child is listed even when doc has no section for it, so callers
// must expect IniDoc_Find to fail.
void CollectSections(const IniDoc& doc, const std::string& section, int depth,
                     std::vector<std::string>* out)
{
    const IniSection* found = IniDoc_Find(doc, section);
    if (!found || depth > kMaxDepth)
        return;
    for (const std::string& child : SplitList(IniSection_GetText(*found, "Packages"))) {
        bool seen = false;
        for (const std::string& name : *out)
            seen = seen || SameName(name, child);
        if (seen)
            continue;
        out->push_back(child);
        CollectSections(doc, child, depth + 1, out);
    }
}

// Unlike CollectSections this keeps no list of visited names, so the depth limit alone ends a
// cycle. A package under two parents is merged twice: it is linked to both, and DataFile_AddEntry
// drops the repeated entries. A name without a section in source is not linked at all.
void MergeSection(IniDoc& target, const IniDoc& source, const std::string& parent,
                  const std::string& name, int depth)
{
    const IniSection* from = IniDoc_Find(source, name);
    if (!from || depth > kMaxDepth)
        return;
    DataFile_AddPackage(target, parent, name, IniSection_GetText(*from, "Name"),
                        IniSection_GetText(*from, "Description"));
    for (DataEntryKind kind : {DATA_FILE, DATA_FOLDER, DATA_SYSTEM_EDIT}) {
        for (const std::string& value : EntryValues(*from, kind))
            DataFile_AddEntry(target, name, kind, value);
    }
    for (const std::string& child : SplitList(IniSection_GetText(*from, "Packages")))
        MergeSection(target, source, name, child, depth + 1);
}

IniSection& Section(IniDoc& doc, const std::string& name)
{
    IniSection* section = IniDoc_Find(doc, name);
    return section ? *section : IniDoc_Add(doc, name);
}

}  // namespace

bool ExpandSetupPath(const std::string& path, const SetupFolders& folders, std::string* out)
{
    const struct {
        const char* token;
        const std::string& folder;
    } tokens[] = {{"Base", folders.base}, {"Windows", folders.windows}, {"System", folders.system}};
    for (const auto& token : tokens) {
        const size_t length = strlen(token.token);
        // The token must be a whole first component, in this exact case: "Base\bin" with base
        // "C:\App" gives "C:\App\bin", but "Basement\bin" is passed over.
        if (path.compare(0, length, token.token) != 0 ||
            (path.size() > length && path[length] != '\\'))
            continue;
        // Without this, "Base\bin" would become "\bin", a path from the root of the current drive.
        if (token.folder.empty())
            return false;
        *out = token.folder + path.substr(length);
        return out->size() <= kMaxPath;
    }
    return false;
}

bool DataFile_EncodePath(const std::string& absolute, const SetupFolders& folders, std::string* out)
{
    if (absolute.empty() || absolute.size() > kMaxPath)
        return false;
    // System comes before Windows because it normally lies inside it: "C:\Windows\System32\a.dll"
    // becomes "System\a.dll" instead of "Windows\System32\a.dll". A token whose text does not
    // expand back to the same path gives way to the next one.
    const struct {
        const char* token;
        const std::string& folder;
    } tokens[] = {{"Base", folders.base}, {"System", folders.system}, {"Windows", folders.windows}};
    std::string rest;
    for (const auto& token : tokens) {
        if (RestBelow(absolute, token.folder, &rest) &&
            ExpandsTo(token.token + rest, absolute, folders)) {
            *out = token.token + rest;
            return true;
        }
    }
    if (!ExpandsTo(absolute, absolute, folders))
        return false;
    *out = absolute;
    return true;
}

void DataFile_AddPackage(IniDoc& doc, const std::string& parent, const std::string& section,
                         const std::string& name, const std::string& description)
{
    IniSection& parentSection = Section(doc, parent);
    std::vector<std::string> children = SplitList(IniSection_GetText(parentSection, "Packages"));
    bool listed = false;
    for (const std::string& child : children)
        listed = listed || SameName(child, section);
    if (!listed) {
        children.push_back(section);
        IniSection_Set(parentSection, "Packages", JoinList(children));
    }
    // The parent's list is finished before this call, which may append to doc.sections;
    // parentSection is not used after it.
    IniSection& own = Section(doc, section);
    if (!name.empty() && IniSection_GetText(own, "Name").empty())
        IniSection_Set(own, "Name", name);
    if (!description.empty() && IniSection_GetText(own, "Description").empty())
        IniSection_Set(own, "Description", description);
}

void DataFile_AddEntry(IniDoc& doc, const std::string& section, DataEntryKind kind,
                       const std::string& value)
{
    IniSection& own = Section(doc, section);
    // The index is built once, from the entries of all kinds, and kept up to date only here.
    // Entries set directly with IniSection_Set after that would not be recognised as present.
    if (!own.entriesIndexed) {
        for (DataEntryKind each : {DATA_FILE, DATA_FOLDER, DATA_SYSTEM_EDIT}) {
            for (const std::string& present : EntryValues(own, each))
                own.entryIndex.insert(EntryPrefix(each) + ("|" + FoldName(present)));
        }
        own.entriesIndexed = true;
    }
    // The prefix keeps the kinds apart, so the same text may stand once as a file and once as a
    // folder. An insert that finds the key already there means a duplicate.
    if (!own.entryIndex.insert(EntryPrefix(kind) + ("|" + FoldName(value))).second)
        return;
    // Numbering goes on from the stored count, not from the number of values found, so a gap in
    // the old entries cannot lead to overwriting a later one.
    unsigned count = IniSection_GetCount(own, CountKey(kind)) + 1;
    IniSection_Set(own, CountKey(kind), std::to_string(count));
    IniSection_Set(own, EntryKey(kind, count), value);
}

void DataFile_Merge(IniDoc& target, const IniDoc& source)
{
    const IniSection* overall = IniDoc_Find(source, "Overall");
    if (!overall)
        return;
    IniSection& targetOverall = Section(target, "Overall");
    for (const char* key : {"Name", "Description", "SourcePath", "StartMenu", "RegFile"}) {
        std::string value = IniSection_GetText(*overall, key);
        if (!value.empty() && IniSection_GetText(targetOverall, key).empty())
            IniSection_Set(targetOverall, key, value);
    }
    for (DataEntryKind kind : {DATA_FILE, DATA_FOLDER, DATA_SYSTEM_EDIT}) {
        for (const std::string& value : EntryValues(*overall, kind))
            DataFile_AddEntry(target, "Overall", kind, value);
    }
    for (const std::string& child : SplitList(IniSection_GetText(*overall, "Packages")))
        MergeSection(target, source, "Overall", child, 1);
}

std::vector<std::string> DataFile_PackageSections(const IniDoc& doc)
{
    std::vector<std::string> sections;
    CollectSections(doc, "Overall", 0, &sections);
    return sections;
}

std::vector<std::string> DataFile_FilePaths(const IniDoc& doc, const SetupFolders& folders)
{
    std::vector<std::string> sections = DataFile_PackageSections(doc);
    // "Overall" can hold file entries of its own, and DataFile_PackageSections starts below it.
    sections.insert(sections.begin(), "Overall");
    std::vector<std::string> paths;
    for (const std::string& name : sections) {
        const IniSection* section = IniDoc_Find(doc, name);
        if (!section)
            continue;
        for (const std::string& value : EntryValues(*section, DATA_FILE)) {
            // restart, shortcuts, path: the path is the text after the second comma.
            size_t first = value.find(',');
            // Only the first two commas separate fields: "0,1,Base\a,b.txt" gives the path
            // "Base\a,b.txt".
            size_t second = first == std::string::npos ? first : value.find(',', first + 1);
            if (second == std::string::npos)
                continue;
            std::string path = value.substr(second + 1);
            size_t begin = path.find_first_not_of(" \t");
            size_t end = path.find_last_not_of(" \t");
            if (begin == std::string::npos || end - begin + 1 > kMaxPath)
                continue;
            char expanded[DM_MAX_PATH];
            strcpy(expanded, path.substr(begin, end - begin + 1).c_str());
            if (Uninstall_ExpandPathToken(folders.base.c_str(), folders.windows.c_str(),
                                          folders.system.c_str(), expanded, sizeof expanded))
                paths.push_back(expanded);
        }
    }
    return paths;
}
