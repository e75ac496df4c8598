// An INI file held whole in memory: its sections and their key lines in file order.
// Setup reads the package description and an installation's data files through it and
// writes the data files from it, so that what it writes is exactly what it meant and a
// data file of an earlier run can be merged line by line.
#pragma once

#include <stddef.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct IniLine {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniLine> lines;
    // Where each key stands, by its folded name; rebuilt when lines were added without it.
    std::unordered_map<std::string, size_t> keyIndex;
    // The data-file entries the section lists, by kind and folded text (DataFile_AddEntry
    // keeps it, so that an installation of many files is not checked line by line).
    std::unordered_set<std::string> entryIndex;
    bool entriesIndexed = false;
};

// name with its ASCII letters in lower case, the second byte of a double-byte character
// left as it is: the key of the indexes above.
std::string FoldName(const std::string& name);

struct IniDoc {
    std::vector<IniSection> sections;
};

// Lines are "key=value" with blanks around both trimmed; a line without "=" and a line
// that begins with ";" are comments and dropped, as the profile functions drop them.
// Line ends may be "\r\n" or "\n".
IniDoc IniDoc_Parse(const char* text, size_t size);
// "[name]" and "key=value" lines, each ended by "\r\n".
std::string IniDoc_Format(const IniDoc& doc);

// Section and key names match without regard to case.  Null when missing.
IniSection* IniDoc_Find(IniDoc& doc, const std::string& name);
const IniSection* IniDoc_Find(const IniDoc& doc, const std::string& name);
IniSection& IniDoc_Add(IniDoc& doc, const std::string& name);
const char* IniSection_Get(const IniSection& section, const std::string& key);
std::string IniSection_GetText(const IniSection& section, const std::string& key);
unsigned IniSection_GetCount(const IniSection& section, const std::string& key);
// Replaces the first line with the key, or appends one.
void IniSection_Set(IniSection& section, const std::string& key, const std::string& value);

// The comma-separated names of a list value, each trimmed; empty names are dropped.
std::vector<std::string> SplitList(const std::string& list);
std::string JoinList(const std::vector<std::string>& names);
bool SameName(const std::string& a, const std::string& b);
