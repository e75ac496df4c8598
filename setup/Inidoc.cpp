/*
 * Parses profile-style text into sections of key and value lines, looks keys up and changes them,
 * and formats the result as text again. Lines keep their order, while each section carries an
 * index from folded key to line number that FindLine builds when needed and IniSection_Set
 * extends. Names and keys compare without regard to case. Text is stepped through with DmText_Next
 * where a byte could be part of a longer character.
 */
#include "Inidoc.h"

#include "dmtext.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The first "=" that is a character of its own, never the trail byte of one.
size_t FindEquals(const std::string& line)
{
    for (const char* p = line.c_str(); *p; p = DmText_Next(p)) {
        if (*p == '=')
            return static_cast<size_t>(p - line.c_str());
    }
    return std::string::npos;
}

void ParseLine(IniDoc& doc, const std::string& raw)
{
    std::string line = Trimmed(raw);
    if (line.empty() || line[0] == ';')
        return;
    if (line[0] == '[') {
        size_t close = line.find(']');
        if (close != std::string::npos) {
            IniSection section;
            section.name = Trimmed(line.substr(1, close - 1));
            doc.sections.push_back(section);
            return;
        }
    }
    // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c". Lines without one,
    // or ahead of the first section, are dropped, as is a "[" line that lacks both "]" and "=".
    size_t equals = FindEquals(line);
    if (equals == std::string::npos || doc.sections.empty())
        return;
    doc.sections.back().lines.push_back(
        IniLine{Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))});
}

}  // namespace

IniDoc IniDoc_Parse(const char* text, size_t size)
{
    IniDoc doc;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n' && text[end] != '\0')
            ++end;
        size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        ParseLine(doc, std::string(text + start, lineEnd - start));
        // A NUL ends the text even before size is reached; the line in front of it has been parsed
        // by then.
        if (end < size && text[end] == '\0')
            break;
        start = end + 1;
    }
    return doc;
}

// Comments and unparsed lines were not kept by IniDoc_Parse, so a file read and written back loses
// them.
std::string IniDoc_Format(const IniDoc& doc)
{
    std::string text;
    for (const IniSection& section : doc.sections) {
        text += "[" + section.name + "]\r\n";
        for (const IniLine& line : section.lines)
            text += line.key + "=" + line.value + "\r\n";
        text += "\r\n";
    }
    return text;
}

bool SameName(const std::string& a, const std::string& b)
{
    return DmText_CompareNoCase(a.c_str(), b.c_str()) == 0;
}

std::string FoldName(const std::string& name)
{
    std::string folded;
    folded.reserve(name.size());
    for (const char* p = name.c_str(); *p;) {
        const char* next = DmText_Next(p);
        // Only single-byte characters are lowered. A trail byte in the range of 'A' to 'Z' is
        // copied with its character, as changing it would make another character.
        if (next - p == 1 && *p >= 'A' && *p <= 'Z')
            folded += static_cast<char>(*p - 'A' + 'a');
        else
            folded.append(p, static_cast<size_t>(next - p));
        p = next;
    }
    return folded;
}

namespace {

// The first line of each key: a key given twice keeps its first line, as the profile
// functions read it.
void IndexKeys(IniSection& section)
{
    section.keyIndex.clear();
    for (size_t i = 0; i < section.lines.size(); ++i)
        section.keyIndex.emplace(FoldName(section.lines[i].key), i);
}

const IniLine* FindLine(const IniSection& section, const std::string& key)
{
    // The index is a cache, so even a lookup through a const reference may write to the section.
    IniSection& indexed = const_cast<IniSection&>(section);
    // Differing sizes show that lines were added without the index, as ParseLine does. A doubled
    // key also keeps them apart: keys A, B, A make three lines but two index entries, so each
    // lookup rebuilds.
    if (indexed.keyIndex.size() != section.lines.size())
        IndexKeys(indexed);
    auto found = indexed.keyIndex.find(FoldName(key));
    if (found == indexed.keyIndex.end() || found->second >= section.lines.size())
        return nullptr;
    const IniLine& line = section.lines[found->second];
    // A fold of ASCII letters alone is no full case-insensitive compare: confirm.
    return SameName(line.key, key) ? &line : nullptr;
}

}  // namespace

IniSection* IniDoc_Find(IniDoc& doc, const std::string& name)
{
    // When two sections share a name, the first one is found and the later one stays out of reach.
    for (IniSection& section : doc.sections) {
        if (SameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const IniSection* IniDoc_Find(const IniDoc& doc, const std::string& name)
{
    return IniDoc_Find(const_cast<IniDoc&>(doc), name);
}

IniSection& IniDoc_Add(IniDoc& doc, const std::string& name)
{
    IniSection section;
    section.name = name;
    doc.sections.push_back(section);
    return doc.sections.back();
}

const char* IniSection_Get(const IniSection& section, const std::string& key)
{
    const IniLine* line = FindLine(section, key);
    return line ? line->value.c_str() : nullptr;
}

std::string IniSection_GetText(const IniSection& section, const std::string& key)
{
    const char* value = IniSection_Get(section, key);
    return value ? value : "";
}

unsigned IniSection_GetCount(const IniSection& section, const std::string& key)
{
    const char* value = IniSection_Get(section, key);
    unsigned count = 0;
    for (const char* p = value; p && *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + static_cast<unsigned>(*p - '0');
        // Checked after each digit, so the number cannot overflow. Reading stops at the first
        // other character: "12x" counts as 12, "x" as 0.
        if (count > 100000)
            return 0;
    }
    return count;
}

void IniSection_Set(IniSection& section, const std::string& key, const std::string& value)
{
    IniLine* line = const_cast<IniLine*>(FindLine(section, key));
    if (line) {
        line->value = value;
        return;
    }
    // Must be taken before the push_back, which changes the line count. If the sizes already
    // differ, the index is left for FindLine to rebuild.
    const bool indexed = section.keyIndex.size() == section.lines.size();
    section.lines.push_back(IniLine{key, value});
    if (indexed)
        section.keyIndex.emplace(FoldName(key), section.lines.size() - 1);
}

std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> names;
    std::string current;
    for (const char* p = list.c_str();; p = DmText_Next(p)) {
        // The end of the text closes the last name just as a comma does. Blank names vanish: "a,,
        // b" gives "a" and "b".
        if (*p == ',' || *p == '\0') {
            std::string name = Trimmed(current);
            if (!name.empty())
                names.push_back(name);
            current.clear();
            if (*p == '\0')
                break;
            continue;
        }
        current.append(p, static_cast<size_t>(DmText_Next(p) - p));
    }
    return names;
}

std::string JoinList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ",";
        list += name;
    }
    return list;
}
