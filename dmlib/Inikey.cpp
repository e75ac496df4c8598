// The text edit of one key line of an INI file: the profile functions address the first
// line of a key, so a later line of a repeated key is edited in the file's text, where
// every other byte stays as it was.
#include <stdlib.h>
#include <string.h>

#include "dmlib.h"
#include "dmtext.h"

namespace {

struct Line {
    const char* start;
    const char* end;   // before the line break
    const char* next;  // after it
};

Line NextLine(const char* p, const char* limit)
{
    Line line = {p, p, p};
    while (line.end < limit && *line.end != '\n')
        ++line.end;
    line.next = line.end < limit ? line.end + 1 : line.end;
    if (line.end > line.start && line.end[-1] == '\r')
        --line.end;
    return line;
}

// The text of [from, to) without blanks and tabs at either end, into out (outSize).
bool TrimmedPart(const char* from, const char* to, char* out, size_t outSize)
{
    while (from < to && (*from == ' ' || *from == '\t'))
        ++from;
    while (to > from && (to[-1] == ' ' || to[-1] == '\t'))
        --to;
    const size_t length = static_cast<size_t>(to - from);
    if (length >= outSize)
        return false;
    memcpy(out, from, length);
    out[length] = '\0';
    return true;
}

bool IsSectionHeader(const Line& line, const char* section, bool* isHeader)
{
    const char* p = line.start;
    while (p < line.end && (*p == ' ' || *p == '\t'))
        ++p;
    *isHeader = p < line.end && *p == '[';
    if (!*isHeader)
        return false;
    const char* close = p + 1;
    while (close < line.end && *close != ']')
        ++close;
    char name[1024];
    return close < line.end && TrimmedPart(p + 1, close, name, sizeof name) &&
        DmText_CompareNoCase(name, section) == 0;
}

// The "=" of a key line of key; null for a comment, a line without "=" or another key.
const char* KeyLineEquals(const Line& line, const char* key)
{
    const char* p = line.start;
    while (p < line.end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == line.end || *p == ';')
        return nullptr;
    const char* equals = nullptr;
    for (const char* q = p; q < line.end; q = DmText_Next(q)) {
        if (*q == '=') {
            equals = q;
            break;
        }
    }
    char name[1024];
    if (!equals || !TrimmedPart(p, equals, name, sizeof name) ||
        DmText_CompareNoCase(name, key) != 0)
        return nullptr;
    return equals;
}

}  // namespace

char* IniText_SetKeyLine(const char* text, size_t textLength, const char* section, const char* key,
                         unsigned occurrence, const char* value, size_t* newLength)
{
    const char* const limit = text + textLength;
    bool inSection = false;
    unsigned seen = 0;
    for (const char* p = text; p < limit;) {
        const Line line = NextLine(p, limit);
        p = line.next;
        bool isHeader = false;
        const bool isOurs = IsSectionHeader(line, section, &isHeader);
        if (isHeader) {
            inSection = isOurs;
            continue;
        }
        const char* equals = inSection ? KeyLineEquals(line, key) : nullptr;
        if (!equals || seen++ != occurrence)
            continue;
        // The line keeps its key as written; a deleted line goes with its line break.
        const char* keep = value ? equals + 1 : line.start;
        const char* resume = value ? line.end : line.next;
        const size_t valueLength = value ? strlen(value) : 0;
        const size_t length =
            static_cast<size_t>(keep - text) + valueLength + static_cast<size_t>(limit - resume);
        char* out = static_cast<char*>(malloc(length + 1));
        if (!out)
            return nullptr;
        memcpy(out, text, static_cast<size_t>(keep - text));
        memcpy(out + (keep - text), value ? value : "", valueLength);
        memcpy(out + (keep - text) + valueLength, resume, static_cast<size_t>(limit - resume));
        out[length] = '\0';
        *newLength = length;
        return out;
    }
    return nullptr;
}
