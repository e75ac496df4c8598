// A section of an INI file as a list of entries: the conversion from and to the block
// form the profile functions use, and the entry and word edits.
#include <stdlib.h>
#include <string.h>

#include "dmlib.h"

namespace {

// A trimmed heap copy of text[0..length); null when memory ran out.
char* CopyTrimmed(const char* text, size_t length)
{
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy)
        return nullptr;
    memcpy(copy, text, length);
    copy[length] = '\0';
    TrimString(copy);
    return copy;
}

char* CopyWhole(const char* text)
{
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

void ReleaseEntry(IniFileEntry* entry)
{
    IniFileEntry_SetEmpty(entry);
    free(entry);
}

// A line is verbatim when it has no "=", or a ";" comes before its first "=".
IniFileEntry* EntryFromLine(const char* line)
{
    IniFileEntry* entry = static_cast<IniFileEntry*>(calloc(1, sizeof(IniFileEntry)));
    if (!entry)
        return nullptr;
    const char* semicolon = FindCharacter(line, ';');
    const char* equals = FindCharacter(line, '=');
    if (!equals || (semicolon && semicolon < equals)) {
        entry->isVerbatim = 1;
        entry->key = CopyTrimmed(line, strlen(line));
        if (entry->key)
            return entry;
    } else {
        entry->key = CopyTrimmed(line, static_cast<size_t>(equals - line));
        entry->value = CopyTrimmed(equals + 1, strlen(equals + 1));
        if (entry->key && entry->value)
            return entry;
    }
    ReleaseEntry(entry);
    return nullptr;
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

IniFileEntry* FirstEntry(const IniSectionList* list)
{
    return reinterpret_cast<IniFileEntry*>(list->first);
}

IniFileEntry* NextEntry(const IniFileEntry* entry)
{
    return reinterpret_cast<IniFileEntry*>(entry->link.next);
}

// A verbatim line that was only blanks.  In the block an empty line would end the
// section, and every line after it would be lost, so such a line is not written.
bool IsBlankLine(const IniFileEntry* entry)
{
    return entry->isVerbatim && OrEmpty(entry->key)[0] == '\0';
}

}  // namespace

IniSectionList* IniFile_ListFromBlock(const char* block, size_t blockSize)
{
    IniSectionList* list = static_cast<IniSectionList*>(calloc(1, sizeof(IniSectionList)));
    if (!list)
        return nullptr;
    const char* end = block + blockSize;
    ListNode* last = nullptr;
    for (const char* line = block; line < end && *line != '\0';) {
        const char* lineEnd = static_cast<const char*>(memchr(line, '\0', end - line));
        size_t length =
            lineEnd ? static_cast<size_t>(lineEnd - line) : static_cast<size_t>(end - line);
        // A terminated copy, so that the scans of the line stop inside the block.
        char* text = static_cast<char*>(malloc(length + 1));
        IniFileEntry* entry = nullptr;
        if (text) {
            memcpy(text, line, length);
            text[length] = '\0';
            entry = EntryFromLine(text);
            free(text);
        }
        if (!entry) {
            IniFile_FreeSectionList(&list);
            return nullptr;
        }
        ListNode_AddAfterLast(&list->first, last, &entry->link);
        last = &entry->link;
        line += length + 1;
    }
    return list;
}

char* IniFile_BlockFromList(const IniSectionList* list, size_t* blockSize)
{
    size_t size = 1;
    for (const IniFileEntry* e = FirstEntry(list); e; e = NextEntry(e)) {
        if (IsBlankLine(e))
            continue;
        size += strlen(OrEmpty(e->key)) + 1;
        if (!e->isVerbatim)
            size += 1 + strlen(OrEmpty(e->value));
    }
    char* block = static_cast<char*>(calloc(size, 1));
    if (!block)
        return nullptr;
    // Lines are joined by hand rather than through a formatted print, so that a line
    // of any length reaches the file whole.
    char* out = block;
    for (const IniFileEntry* e = FirstEntry(list); e; e = NextEntry(e)) {
        if (IsBlankLine(e))
            continue;
        size_t keyLength = strlen(OrEmpty(e->key));
        memcpy(out, OrEmpty(e->key), keyLength);
        out += keyLength;
        if (!e->isVerbatim) {
            size_t valueLength = strlen(OrEmpty(e->value));
            *out++ = '=';
            memcpy(out, OrEmpty(e->value), valueLength);
            out += valueLength;
        }
        *out++ = '\0';
    }
    *out = '\0';
    *blockSize = size;
    return block;
}

char* IniFile_FindValueWord(char* value, const char* word)
{
    if (!value || !word || *value == '\0')
        return nullptr;
    // Only the space separates words; a tab belongs to the word it stands in.
    size_t wordLength = strlen(word);
    char* p = value;
    while (*p != '\0') {
        while (*p == ' ')
            ++p;
        char* start = p;
        while (*p != '\0' && *p != ' ')
            p = DmText_Next(p);
        size_t length = static_cast<size_t>(p - start);
        if (length > 0 && length == wordLength &&
            DmText_SameNoCaseInSystemLocale(start, word, length))
            return start;
    }
    return nullptr;
}

IniFileEntry* IniFile_FindEntry(IniSectionList* list, const char* key, const char* word,
                                int anyValue)
{
    if (!list)
        return nullptr;
    for (IniFileEntry* e = FirstEntry(list); e; e = NextEntry(e)) {
        if (e->isVerbatim || DmText_CompareNoCase(OrEmpty(e->key), OrEmpty(key)) != 0)
            continue;
        if (anyValue || IniFile_FindValueWord(e->value, word))
            return e;
    }
    return nullptr;
}

void IniFile_RemoveOneValue(IniSectionList* list, IniFileEntry* entry, const char* word)
{
    if (!list || !entry)
        return;
    char* found = IniFile_FindValueWord(entry->value, word);
    if (!found)
        return;
    // Only the word goes: the blanks on either side of it stay, and the trim takes
    // those at the ends.
    char* after = found + strlen(word);
    memmove(found, after, strlen(after) + 1);
    TrimString(entry->value);
    if (entry->value[0] == '\0')
        IniFile_RemoveEntry(list, &entry);
}

int IniFile_AddEntry(IniSectionList* list, const char* key, const char* value, int anyValue,
                     int replace)
{
    if (!list)
        return 0;
    IniFileEntry* found = IniFile_FindEntry(list, key, value, anyValue);
    if (!found) {
        IniFileEntry* entry = IniFileEntry_Create(key, value);
        if (!entry)
            return 0;
        ListNode_AddToList(&list->first, &entry->link);
        return 1;
    }
    const char* added = OrEmpty(value);
    char* newValue = nullptr;
    if (replace) {
        newValue = CopyWhole(added);
    } else {
        const char* old = OrEmpty(found->value);
        size_t oldLength = strlen(old);
        size_t addedLength = strlen(added);
        newValue = static_cast<char*>(malloc(oldLength + 1 + addedLength + 1));
        if (newValue) {
            memcpy(newValue, old, oldLength);
            newValue[oldLength] = ' ';
            memcpy(newValue + oldLength + 1, added, addedLength + 1);
        }
    }
    if (!newValue)
        return 0;
    free(found->value);
    found->value = newValue;
    return 1;
}

void IniFile_RemoveEntry(IniSectionList* list, IniFileEntry** entryRef)
{
    if (!list || !entryRef || !*entryRef)
        return;
    ListNode_RemoveFromList(&list->first, &(*entryRef)->link);
    ReleaseEntry(*entryRef);
    *entryRef = nullptr;
}

void IniFile_FreeSectionList(IniSectionList** listRef)
{
    if (!listRef || !*listRef)
        return;
    IniSectionList* list = *listRef;
    for (IniFileEntry* e = FirstEntry(list); e; e = NextEntry(e))
        IniFileEntry_SetEmpty(e);
    ListNode_FreeList(&list->first);
    free(list);
    *listRef = nullptr;
}

IniFileEntry* IniFileEntry_Create(const char* key, const char* value)
{
    IniFileEntry* entry = static_cast<IniFileEntry*>(calloc(1, sizeof(IniFileEntry)));
    if (!entry)
        return nullptr;
    if (key)
        entry->key = CopyTrimmed(key, strlen(key));
    if (value)
        entry->value = CopyTrimmed(value, strlen(value));
    if ((key && !entry->key) || (value && !entry->value)) {
        ReleaseEntry(entry);
        return nullptr;
    }
    return entry;
}

void IniFileEntry_SetEmpty(IniFileEntry* entry)
{
    if (!entry)
        return;
    free(entry->key);
    free(entry->value);
    entry->key = nullptr;
    entry->value = nullptr;
}
