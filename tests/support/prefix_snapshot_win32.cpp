#include "prefix_snapshot_win32.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <tuple>

namespace {

using SnapshotItems = std::map<std::string, std::string, SnapshotItemOrder>;

// What the platform changes on its own, whatever the program under test does: a
// comparison passes over these changes (written as UnexplainedChanges reads them).
const char* const kVolatileChanges[] = {
    // Wine records the host's fonts when a program of a new session first draws text; a
    // font of the prefix that goes is still a change.
    "+ HKCU\\Software\\Wine\\Fonts\\External Fonts\\*",
    "+ HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|*",
    "+ HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts|*",
    // Wine's shell records where the users' profiles are the first time a program asks
    // for one of the folders it knows.
    "+ HKLM\\Software\\Microsoft\\Windows\\CurrentVersion|Users",
    // Wine keeps there the settings a program changed for the session only.
    "? HKCU\\Software\\Wine\\Temporary System Parameters\\*",
    // Wine records its display driver under a new id each time a session's desktop
    // starts.
    "+ HKLM\\System\\CurrentControlSet\\Control\\Video\\*",
    // Rebuilt from the hardware at every start of the system.
    "? HKLM\\HARDWARE\\*",
    // The session's own variables, made anew at every logon.
    "? HKCU\\Volatile Environment\\*",
};

// A folder linked below itself would otherwise be walked without end.
const int kMaxFolderDepth = 40;

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(),
                          int(b.size())) == CSTR_EQUAL;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// "X\*" names X and everything below it; "X*" everything that begins with X.
bool Matches(const std::string& item, const std::string& pattern)
{
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "\\*") == 0) {
        const std::string named = pattern.substr(0, pattern.size() - 2);
        return EqualNoCase(item, named) || StartsWithNoCase(item, named + "\\") ||
            StartsWithNoCase(item, named + "|");
    }
    if (!pattern.empty() && pattern.back() == '*')
        return StartsWithNoCase(item, pattern.substr(0, pattern.size() - 1));
    return EqualNoCase(item, pattern);
}

bool MatchesEntry(const SnapshotChange& change, const std::string& entry)
{
    return entry.size() > 2 && (entry[0] == char(change.kind) || entry[0] == '?') &&
        Matches(change.item, entry.substr(2));
}

bool IsVolatile(const SnapshotChange& change)
{
    for (const char* entry : kVolatileChanges) {
        if (MatchesEntry(change, entry))
            return true;
    }
    return false;
}

// Control characters written as %XX, so that an item stays on its line in a message;
// in a saved snapshot the escape character itself too, so that it reads back exactly.
std::string Printable(const std::string& text, bool forFile = false)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || (forFile && c == '%')) {
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string FromPrintable(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------
// Files

std::string FileTimeText(const FILETIME& time)
{
    SYSTEMTIME utc;
    FileTimeToSystemTime(&time, &utc);
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%07u", utc.wYear, utc.wMonth,
             utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, unsigned(ticks.QuadPart % 10000000));
    return text;
}

std::string AttributeText(DWORD attributes)
{
    std::string text;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        text += " read-only";
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        text += " hidden";
    if (attributes & FILE_ATTRIBUTE_SYSTEM)
        text += " system";
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        text += " link";
    return text;
}

// A folder's own write time moves with every entry added or removed in it, which the
// entries themselves already show, so a folder is known by its attributes only.
std::string FileState(const WIN32_FIND_DATAA& found)
{
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return "folder" + AttributeText(found.dwFileAttributes);
    ULARGE_INTEGER size;
    size.LowPart = found.nFileSizeLow;
    size.HighPart = found.nFileSizeHigh;
    return "file " + std::to_string(size.QuadPart) + " bytes, written " +
        FileTimeText(found.ftLastWriteTime) + AttributeText(found.dwFileAttributes);
}

// A folder's identity: the volume and the file index, whatever path reached it.
using FolderIdentity = std::tuple<DWORD, DWORD, DWORD>;

bool IdentityOf(const std::string& folder, FolderIdentity* identity)
{
    HANDLE handle =
        CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    *identity = FolderIdentity(information.dwVolumeSerialNumber, information.nFileIndexHigh,
                               information.nFileIndexLow);
    return known;
}

// The entries of one folder; its sub-folders appended to NEXT.
void AddEntries(const std::string& folder, SnapshotItems* items, std::vector<std::string>* next)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        (*items)[path] = FileState(found);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            next->push_back(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Everything below ROOT. Wine links shell folders into the sandbox's home, and one of
// them (My Videos) to the home itself, so one folder can be reached by several paths: it
// is walked once, by its shortest path (level by level, in name order), and its other
// paths say which folder they reach.
void AddTree(const std::string& root, SnapshotItems* items)
{
    std::map<FolderIdentity, std::string> walked;
    std::vector<std::string> level = {root};
    for (int depth = 0; !level.empty() && depth < kMaxFolderDepth; ++depth) {
        std::sort(level.begin(), level.end(), SnapshotItemOrder());
        std::vector<std::string> next;
        for (const std::string& folder : level) {
            FolderIdentity identity;
            if (IdentityOf(folder + "\\", &identity)) {
                auto first = walked.emplace(identity, folder);
                if (!first.second) {
                    (*items)[folder] += ", the folder " + first.first->second;
                    continue;
                }
            }
            AddEntries(folder, items, &next);
        }
        level.swap(next);
    }
}

// ---------------------------------------------------------------------------------
// Registry

std::string HexBytes(const BYTE* data, DWORD size)
{
    std::string text;
    char byte[4];
    for (DWORD i = 0; i < size; ++i) {
        snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        text += byte;
    }
    return text;
}

// A string value's text, without the terminator the data usually carries.
std::string StringData(const BYTE* data, DWORD size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::string ValueState(DWORD type, const BYTE* data, DWORD size)
{
    switch (type) {
    case REG_SZ:
        return "REG_SZ \"" + StringData(data, size) + "\"";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ \"" + StringData(data, size) + "\"";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ \"" + StringData(data, size) + "\"";
    case REG_DWORD:
        if (size == sizeof(DWORD)) {
            char text[32];
            snprintf(text, sizeof text, "REG_DWORD 0x%08lx",
                     static_cast<unsigned long>(*reinterpret_cast<const DWORD*>(data)));
            return text;
        }
        break;
    }
    return "type " + std::to_string(type) + " hex " + HexBytes(data, size);
}

void AddValues(HKEY key, const std::string& path, DWORD maxNameLength, DWORD maxDataSize,
               SnapshotItems* items)
{
    std::vector<char> name(maxNameLength + 2);
    std::vector<BYTE> data(maxDataSize + 2);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = DWORD(name.size());
        DWORD dataSize = DWORD(data.size());
        DWORD type = 0;
        LONG result = RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type,
                                    data.data(), &dataSize);
        if (result == ERROR_MORE_DATA) {
            // Grown since the key was asked for its sizes: ask again with room for it.
            name.resize(name.size() * 2 + 256);
            data.resize(data.size() * 2 + 256);
            --index;
            continue;
        }
        if (result != ERROR_SUCCESS)
            break;
        const std::string valueName(name.data(), nameLength);
        (*items)[path + "|" + (valueName.empty() ? "@" : valueName)] =
            ValueState(type, data.data(), dataSize);
    }
}

void AddKey(HKEY key, const std::string& path, SnapshotItems* items)
{
    (*items)[path] = "key";
    DWORD subKeys = 0, maxSubKeyLength = 0, values = 0, maxValueName = 0, maxValueData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLength, nullptr,
                         &values, &maxValueName, &maxValueData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    if (values)
        AddValues(key, path, maxValueName, maxValueData, items);
    std::vector<char> name(maxSubKeyLength + 2 > 258 ? maxSubKeyLength + 2 : 258);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = DWORD(name.size());
        if (RegEnumKeyExA(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        const std::string subKeyName(name.data(), nameLength);
        HKEY subKey;
        if (RegOpenKeyExA(key, subKeyName.c_str(), 0, KEY_READ, &subKey) != ERROR_SUCCESS) {
            (*items)[path + "\\" + subKeyName] = "key (cannot be opened)";
            continue;
        }
        AddKey(subKey, path + "\\" + subKeyName, items);
        RegCloseKey(subKey);
    }
}

// ---------------------------------------------------------------------------------
// Profile values

const char kIniFileMappingKey[] =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\";

// The sections the file holds and those the platform keeps in the registry for it.
std::set<std::string> ProfileSections(const std::string& iniFile)
{
    std::set<std::string> sections;
    std::vector<char> names(65536);
    DWORD length =
        GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()), iniFile.c_str());
    for (const char* name = names.data(); name < names.data() + length && *name;
         name += strlen(name) + 1)
        sections.insert(name);
    HKEY mapping;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kIniFileMappingKey + iniFile).c_str(), 0, KEY_READ,
                      &mapping) == ERROR_SUCCESS) {
        // A section mapped whole is a value; one mapped key by key, a sub-key.
        char name[512];
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = sizeof name;
            if (RegEnumValueA(mapping, index, name, &nameLength, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS)
                break;
            if (nameLength)
                sections.insert(name);
        }
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = sizeof name;
            if (RegEnumKeyExA(mapping, index, name, &nameLength, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS)
                break;
            sections.insert(name);
        }
        RegCloseKey(mapping);
    }
    return sections;
}

void AddProfileSection(const std::string& iniFile, const std::string& section, SnapshotItems* items)
{
    std::vector<char> lines(65536);
    DWORD length;
    // A section that does not fit answers its size less two; try again with more room.
    while ((length = GetPrivateProfileSectionA(section.c_str(), lines.data(), DWORD(lines.size()),
                                               iniFile.c_str())) == lines.size() - 2)
        lines.resize(lines.size() * 2);
    std::map<std::string, int> seen;
    for (const char* line = lines.data(); line < lines.data() + length && *line;
         line += strlen(line) + 1) {
        const char* equals = strchr(line, '=');
        std::string key = equals ? std::string(line, equals) : std::string(line);
        std::string value = equals ? std::string(equals + 1) : std::string();
        std::string item = iniFile + " [" + section + "] " + key;
        // A key may stand twice in a section; the second is another item.
        int occurrence = ++seen[key];
        if (occurrence > 1)
            item += "#" + std::to_string(occurrence);
        (*items)[item] = "\"" + value + "\"";
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Snapshots

namespace {

// The separators sort before every character of a name; letters without their case.
unsigned char OrderOf(unsigned char c)
{
    if (c == '\\')
        return 1;
    if (c == '|')
        return 2;
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace

bool SnapshotItemOrder::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return OrderOf(x) < OrderOf(y); });
}

PrefixSnapshot PrefixSnapshot::Take()
{
    PrefixSnapshot snapshot;
    AddTree("C:", &snapshot.items);
    AddKey(HKEY_LOCAL_MACHINE, "HKLM", &snapshot.items);
    AddKey(HKEY_CURRENT_USER, "HKCU", &snapshot.items);
    for (const char* iniFile : {"win.ini", "system.ini"}) {
        // The profile functions keep a file they have read; read it anew.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniFile);
        for (const std::string& section : ProfileSections(iniFile))
            AddProfileSection(iniFile, section, &snapshot.items);
    }
    return snapshot;
}

bool PrefixSnapshot::Save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& item : items)
        out << Printable(item.first, true) << '\t' << Printable(item.second, true) << '\n';
    return bool(out);
}

bool PrefixSnapshot::Load(const std::string& path, PrefixSnapshot* snapshot)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    snapshot->items.clear();
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        snapshot->items[FromPrintable(line.substr(0, tab))] = FromPrintable(line.substr(tab + 1));
    }
    return true;
}

std::vector<SnapshotChange> CompareSnapshots(const PrefixSnapshot& before,
                                             const PrefixSnapshot& after)
{
    std::vector<SnapshotChange> changes;
    auto old = before.items.begin();
    auto now = after.items.begin();
    while (old != before.items.end() || now != after.items.end()) {
        SnapshotChange change;
        if (now == after.items.end() ||
            (old != before.items.end() && SnapshotItemOrder()(old->first, now->first))) {
            change = {SnapshotChange::Removed, old->first, old->second, ""};
            ++old;
        } else if (old == before.items.end() || SnapshotItemOrder()(now->first, old->first)) {
            change = {SnapshotChange::Added, now->first, "", now->second};
            ++now;
        } else {
            change = {SnapshotChange::Changed, old->first, old->second, now->second};
            bool same = old->second == now->second;
            ++old;
            ++now;
            if (same)
                continue;
        }
        if (!IsVolatile(change))
            changes.push_back(change);
    }
    return changes;
}

std::string DescribeChanges(const std::vector<SnapshotChange>& changes)
{
    std::string text;
    for (const SnapshotChange& change : changes) {
        text += char(change.kind);
        text += " " + Printable(change.item) + "  ";
        switch (change.kind) {
        case SnapshotChange::Added:
            text += Printable(change.after);
            break;
        case SnapshotChange::Removed:
            text += Printable(change.before);
            break;
        case SnapshotChange::Changed:
            text += Printable(change.before) + " -> " + Printable(change.after);
            break;
        }
        text += "\n";
    }
    return text;
}

std::string UnexplainedChanges(const std::vector<SnapshotChange>& changes,
                               const std::vector<std::string>& expected)
{
    std::string text;
    for (const std::string& entry : expected) {
        if (entry.size() < 3 || entry[1] != ' ' || !strchr("+-~?", entry[0]))
            text +=
                "not an expected change (\"KIND PATTERN\", KIND one of + - ~ ?): " + entry + "\n";
    }
    std::vector<bool> happened(expected.size(), false);
    std::vector<SnapshotChange> unexplained;
    for (const SnapshotChange& change : changes) {
        bool explained = false;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (MatchesEntry(change, expected[i])) {
                explained = true;
                happened[i] = true;
            }
        }
        if (!explained)
            unexplained.push_back(change);
    }
    if (!unexplained.empty())
        text += "changed, but not expected to:\n" + DescribeChanges(unexplained);
    std::string missing;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!happened[i] && expected[i].compare(0, 1, "?") != 0)
            missing += expected[i] + "\n";
    }
    if (!missing.empty())
        text += "expected, but did not happen:\n" + missing;
    return text;
}
