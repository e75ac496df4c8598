// Reading the uninstall data files.  They are profile files; a profile read costs about
// as much as reading the whole section, and a package section holds thousands of keys,
// so while a load is open each section is read once, whole, and every key is answered
// from a map of it with the profile functions' rules.
#include <windows.h>

#include <string.h>

#include "package_win32.h"

namespace {

// A section larger than this is read key by key instead.
const DWORD kMaxSectionBytes = 64u * 1024u * 1024u;
const DWORD kSmallestSectionBytes = 2u * 1024u;
// The "Packages" list as the data files are meant to hold it: 2001 characters.
const int kPackageListSize = 2002;
// The profile functions read an integer from its first 19 characters.
const int kCountTextSize = 20;

struct SectionEntry {
    const char* key;
    const char* value;
    int valueLength;
};

// The one section most recently read whole.  Loading reads one section's keys, then its
// sub-packages' sections, and never returns to the parent's, so one is enough.
struct SectionMap {
    char dataFile[DM_MAX_PATH];
    char section[DM_MAX_PATH];
    char* block;
    SectionEntry* entries;
    uint32_t entryCount;
    UninstHashIndex index;
    bool filled;
};

int g_loadDepth;
SectionMap g_map;
// Most sections are small and the sections of sibling packages alike, so a read first
// asks for the room that the section before needed, not for room for the largest.
DWORD g_sectionBytesHint = kSmallestSectionBytes;

// The least buffer, doubling from the smallest, that holds a block of this length whole.
DWORD SectionBytesFor(DWORD length)
{
    DWORD size = kSmallestSectionBytes;
    while (length + 2 >= size && size < kMaxSectionBytes)
        size *= 2;
    return size;
}

void ClearMap()
{
    free(g_map.block);
    free(g_map.entries);
    UninstHashIndex_Free(&g_map.index);
    memset(&g_map, 0, sizeof g_map);
}

// The value as the profile functions give it: trimmed, and without one pair of enclosing
// quotes of either kind.
void TrimValue(char** value, int* length)
{
    char* text = *value;
    TrimString(text);
    int n = lstrlenA(text);
    if (n >= 2 && (text[0] == '"' || text[0] == '\'') && text[n - 1] == text[0]) {
        text[n - 1] = '\0';
        ++text;
        n -= 2;
    }
    *value = text;
    *length = n;
}

const SectionEntry* FindEntry(const char* key)
{
    const uint32_t hash = UninstText_HashNoCase(key, 0);
    uint32_t cursor = 0;
    for (uint32_t i = UninstHashIndex_Next(&g_map.index, hash, &cursor); i != UINT32_MAX;
         i = UninstHashIndex_Next(&g_map.index, hash, &cursor)) {
        if (DmText_EqualsNoCase(g_map.entries[i].key, key))
            return &g_map.entries[i];
    }
    return nullptr;
}

// Lines of the block ("key=value", each ended by a NUL, the block by one more) into the
// map.  A line without "=" is a key without a value, which reads as missing; of two
// equal keys the first wins.
bool IndexBlock(char* block, DWORD blockLength)
{
    uint32_t lineCount = 0;
    for (DWORD i = 0; i < blockLength; ++i) {
        if (block[i] == '\0')
            ++lineCount;
    }
    g_map.entries = static_cast<SectionEntry*>(calloc(lineCount + 1, sizeof(SectionEntry)));
    if (!g_map.entries || !UninstHashIndex_Init(&g_map.index, lineCount))
        return false;
    static char noValue[] = "";
    char* line = block;
    while (line < block + blockLength && *line != '\0') {
        // Trimming moves text within the line, so its end is taken first.
        char* next = line + lstrlenA(line) + 1;
        char* equals = FindCharacter(line, '=');
        SectionEntry entry = {line, noValue, 0};
        if (equals) {
            *equals = '\0';
            char* value = equals + 1;
            TrimValue(&value, &entry.valueLength);
            entry.value = value;
        }
        TrimString(line);
        if (line[0] != '\0' && !FindEntry(line)) {
            UninstHashIndex_Add(&g_map.index, UninstText_HashNoCase(line, 0), g_map.entryCount);
            g_map.entries[g_map.entryCount++] = entry;
        }
        line = next;
    }
    return true;
}

// Reads the section whole; false when it cannot be (then every key is read on its own).
bool FillMap(const char* dataFile, const char* section)
{
    ClearMap();
    if (lstrlenA(dataFile) >= DM_MAX_PATH || lstrlenA(section) >= DM_MAX_PATH)
        return false;
    lstrcpynA(g_map.dataFile, dataFile, DM_MAX_PATH);
    lstrcpynA(g_map.section, section, DM_MAX_PATH);
    // A key is found in its section whatever blanks surround the section's name, but the
    // whole section only under the bare name.
    char bareSection[DM_MAX_PATH];
    lstrcpynA(bareSection, section, DM_MAX_PATH);
    TrimString(bareSection);
    for (DWORD size = g_sectionBytesHint; size <= kMaxSectionBytes; size *= 2) {
        char* block = static_cast<char*>(malloc(size));
        if (!block)
            return false;
        DWORD length = GetPrivateProfileSectionA(bareSection, block, size, dataFile);
        // An answer of size - 2 means the block was cut to fit.
        if (length + 2 < size) {
            g_sectionBytesHint = SectionBytesFor(length);
            block[length] = '\0';
            g_map.block = block;
            if (!IndexBlock(block, length)) {
                ClearMap();
                return false;
            }
            g_map.filled = true;
            return true;
        }
        free(block);
    }
    return false;
}

bool MapHolds(const char* dataFile, const char* section)
{
    return g_map.filled && DmText_EqualsNoCase(g_map.dataFile, dataFile) &&
        DmText_EqualsNoCase(g_map.section, section);
}

bool UseMap(const char* dataFile, const char* section)
{
    if (g_loadDepth == 0)
        return false;
    return MapHolds(dataFile, section) || FillMap(dataFile, section);
}

// One key through the profile functions, in a buffer that grows until the value fits.
int ReadKeyDirectly(const char* dataFile, const char* section, const char* key, char* out,
                    int outSize)
{
    DWORD size = outSize > 256 ? static_cast<DWORD>(outSize) + 1 : 256;
    for (;;) {
        char* value = static_cast<char*>(malloc(size));
        if (!value) {
            out[0] = '\0';
            return 0;
        }
        DWORD length = GetPrivateProfileStringA(section, key, "", value, size, dataFile);
        if (length + 1 < size || size >= kMaxSectionBytes) {
            DmText_Copy(out, value, outSize);
            free(value);
            return static_cast<int>(length);
        }
        free(value);
        size *= 2;
    }
}

}  // namespace

void UninstData_BeginLoad(void)
{
    ++g_loadDepth;
}

void UninstData_EndLoad(void)
{
    if (g_loadDepth > 0 && --g_loadDepth == 0)
        ClearMap();
}

int UninstData_ReadString(const char* dataFile, const char* section, const char* key, char* out,
                          int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    out[0] = '\0';
    if (!dataFile || !section || !key)
        return 0;
    if (!UseMap(dataFile, section))
        return ReadKeyDirectly(dataFile, section, key, out, outSize);
    const SectionEntry* entry = FindEntry(key);
    if (!entry)
        return 0;
    DmText_Copy(out, entry->value, outSize);
    return entry->valueLength;
}

uint32_t UninstData_ReadCount(const char* dataFile, const char* section, const char* key)
{
    char text[kCountTextSize];
    UninstData_ReadString(dataFile, section, key, text, sizeof text);
    return UninstEntry_ParseCount(text);
}

int UninstData_ReadEntry(const char* dataFile, const char* section, const char* kind,
                         uint32_t index, char* out, int outSize)
{
    char key[UNINST_ENTRY_KEY_SIZE];
    UninstEntry_FormKey(kind, index, key);
    return UninstData_ReadString(dataFile, section, key, out, outSize);
}

char* UninstData_ReadPackageList(const char* dataFile, const char* section)
{
    // A cut list would load a package of a cut name, or miss the comma that ends it, so
    // it is read again, larger, until it fits.
    int size = kPackageListSize;
    for (;;) {
        char* list = static_cast<char*>(malloc(static_cast<size_t>(size)));
        if (!list)
            return nullptr;
        const int length = UninstData_ReadString(dataFile, section, "Packages", list, size);
        if (length < size)
            return list;
        free(list);
        size = length + 1;
    }
}
