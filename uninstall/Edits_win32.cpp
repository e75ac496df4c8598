// The system edits a package recorded: loaded from the data file, and undone in
// "win.ini", "system.ini", other INI files and the registry.  Undoing reports nothing:
// an edit that finds nothing to undo is passed over.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "entries_win32.h"
#include "package_win32.h"
#include "uninstall_win32.h"

namespace {

// ---------------------------------------------------------------------------------
// Loading

// Entry index + 1 of section into edit; *keep is cleared for an entry whose needed fields
// or INI file name do not fit, since a cut one names another file or key.  Text after the
// last field's own comma may be cut: it is not read anyway.
int SystemEdit_Load(SystemEdit* edit, const char* section, const char* dataFile, uint32_t index,
                    bool* keep)
{
    char line[SYSTEM_EDIT_TEXT_SIZE];
    const int length =
        UninstData_ReadEntry(dataFile, section, "SystemEdit", index, line, sizeof line);
    *keep = false;
    // A cut line still names its edit when the last field's own comma came before the cut.
    const bool valueWasCut =
        length >= SYSTEM_EDIT_TEXT_SIZE && CountCharInString(line, ',') < SYSTEM_EDIT_FIELDS;
    const int parsed = length == 0 ? SYSTEM_EDIT_MALFORMED : SystemEdit_ParseEntry(line, edit);
    if (parsed == SYSTEM_EDIT_MALFORMED) {
        ErrMsg(ProgDlg_GetHandle(), UNINST_ERR_SYSTEM_EDIT, index, section);
        return UNINST_ALREADY_REPORTED;
    }
    *keep = parsed == SYSTEM_EDIT_PARSED && !valueWasCut;
    return UNINST_OK;
}

struct EditEntries {
    const char* section;
    const char* dataFile;

    uint32_t Hash(const SystemEdit& edit) const { return SystemEdit_Hash(&edit); }
    bool IsSame(const SystemEdit& a, const SystemEdit& b) const
    {
        return SystemEdit_Find(&a, &b, 1) != nullptr;
    }
    int Load(SystemEdit* edit, uint32_t index, bool* keep)
    {
        return SystemEdit_Load(edit, section, dataFile, index, keep);
    }
    // An edit listed again is undone once.
    void Merge(SystemEdit*, const SystemEdit&) const { }
    bool StopsOnCancel() const { return false; }
};

// ---------------------------------------------------------------------------------
// INI files

const char* IniFileOfKind(uint32_t kind)
{
    return kind == SystemEdit_WinIni ? "win.ini" : "system.ini";
}

// The word as the line holds it: the setup program wrote existing files and folders in
// their short form.  A longer value is no path and stays as recorded.
void GetWordToRemove(const SystemEdit* edit, char* word, int wordSize)
{
    DmText_Copy(word, edit->value, wordSize);
    if (strlen(edit->value) >= DM_MAX_PATH)
        return;
    char shortForm[SYSTEM_EDIT_TEXT_SIZE];
    DWORD length = GetShortPathNameA(edit->value, shortForm, sizeof shortForm);
    if (length > 0 && length < sizeof shortForm)
        DmText_Copy(word, shortForm, wordSize);
}

// An empty key names no line, and an empty section no section; the profile functions
// would take them for the whole section or file.
bool NamesIniLine(const SystemEdit* edit)
{
    return edit->section[0] != '\0' && edit->key[0] != '\0';
}

// The same for an INI key, which also needs its file.
bool NamesIniKey(const SystemEdit* edit)
{
    return edit->file[0] != '\0' && NamesIniLine(edit);
}

// The file's bytes whole, with a terminator after them; null when it cannot be read.
char* ReadIniFileText(const char* path, size_t* length)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD size = GetFileSize(file, nullptr);
    char* text = size == INVALID_FILE_SIZE ? nullptr : static_cast<char*>(malloc(size + 1));
    DWORD read = 0;
    if (text && (!ReadFile(file, text, size, &read, nullptr) || read != size)) {
        free(text);
        text = nullptr;
    }
    CloseHandle(file);
    if (text) {
        text[size] = '\0';
        *length = size;
    }
    return text;
}

bool WriteIniFileText(const char* path, const char* text, size_t length)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr) && written == length;
    CloseHandle(file);
    return ok != FALSE;
}

// A later line of a repeated key, which the profile functions cannot address, edited in
// the file's text.  Only a file holds a repeated key: a section that the platform keeps
// in the registry holds each key once.
void WriteLaterKeyLine(const char* fileName, const char* section, const char* key,
                       unsigned occurrence, const char* value)
{
    char path[DM_MAX_PATH];
    if (!GetPlatformFolder(GetWindowsDirectoryA, path) ||
        lstrlenA(path) + 1 + lstrlenA(fileName) >= static_cast<int>(sizeof path))
        return;
    lstrcatA(path, "\\");
    lstrcatA(path, fileName);
    // What the profile functions hold of the file reaches it first, and is read anew after.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName);
    size_t textLength = 0;
    char* text = ReadIniFileText(path, &textLength);
    size_t editedLength = 0;
    char* edited = text
        ? IniText_SetKeyLine(text, textLength, section, key, occurrence, value, &editedLength)
        : nullptr;
    if (edited)
        WriteIniFileText(path, edited, editedLength);
    free(edited);
    free(text);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName);
}

// The one key write of an edit: the value of the occurrence-th line of key, or the
// line's deletion when value is null.  The first line of a key is the one the profile
// functions address, and in a section the platform keeps in the registry the key write
// is what reaches the value; the rest of the section stays as it is.
void WriteKeyLine(const char* fileName, const char* section, const char* key, unsigned occurrence,
                  const char* value)
{
    if (occurrence == 0)
        WritePrivateProfileStringA(section, key, value, fileName);
    else
        WriteLaterKeyLine(fileName, section, key, occurrence, value);
}

// How many lines of the same key stand before entry.
unsigned OccurrenceOf(IniSectionList* list, const IniFileEntry* entry)
{
    unsigned before = 0;
    for (ListNode* node = list->first; node && node != &entry->link; node = node->next) {
        const IniFileEntry* other = reinterpret_cast<const IniFileEntry*>(node);
        if (!other->isVerbatim && lstrcmpiA(other->key, entry->key) == 0)
            ++before;
    }
    return before;
}

bool IsInList(IniSectionList* list, const IniFileEntry* entry)
{
    for (ListNode* node = list->first; node; node = node->next) {
        if (node == &entry->link)
            return true;
    }
    return false;
}

// The lines of system.ini's [boot] (shell=, drivers=) name the system's own programs
// beside the suite's: an edit that would take the whole line, or any line of its key,
// takes only the recorded word there, and the line stays.  A plain word edit goes as
// anywhere else, with a line it leaves empty.
bool KeepsItsLine(const SystemEdit* edit)
{
    return edit->kind == SystemEdit_SystemIni && lstrcmpiA(edit->section, "boot") == 0 &&
        (edit->removeLine || edit->anyValue);
}

// Undoes one edit in the file and in the section list that mirrors it; false when the
// list no longer mirrors the file and must be read again.
bool UndoIniEditInList(const char* fileName, IniSectionList* list, const SystemEdit* edit)
{
    if (!NamesIniLine(edit))
        return true;
    char word[SYSTEM_EDIT_TEXT_SIZE];
    GetWordToRemove(edit, word, sizeof word);
    const bool keepLine = KeepsItsLine(edit);
    IniFileEntry* entry = IniFile_FindEntry(list, edit->key, word, keepLine ? 0 : edit->anyValue);
    if (!entry)
        return true;
    char key[SYSTEM_EDIT_TEXT_SIZE];
    DmText_Copy(key, entry->key, sizeof key);
    const unsigned occurrence = OccurrenceOf(list, entry);
    if (edit->removeLine && !keepLine) {
        WriteKeyLine(fileName, edit->section, key, occurrence, nullptr);
        IniFile_RemoveEntry(list, &entry);
        return true;
    }
    if (!IniFile_FindValueWord(entry->value, word))
        return true;
    IniFile_RemoveOneValue(list, entry, word);
    if (IsInList(list, entry)) {
        WriteKeyLine(fileName, edit->section, key, occurrence, entry->value);
        return true;
    }
    // The value held nothing but the word.
    WriteKeyLine(fileName, edit->section, key, occurrence, keepLine ? "" : nullptr);
    return !keepLine;
}

// A run of edits of one section of "win.ini" or "system.ini": the section is read once
// for all of them, and each edit writes the one line it changes.
void UndoIniEdits(const SystemEdit* edits, uint32_t count)
{
    if (edits[0].section[0] == '\0')
        return;
    const char* fileName = IniFileOfKind(edits[0].kind);
    IniSectionList* list = IniFile_ReadSection(fileName, edits[0].section);
    for (uint32_t i = 0; list && i < count; ++i) {
        if (!UndoIniEditInList(fileName, list, &edits[i])) {
            IniFile_FreeSectionList(&list);
            list = IniFile_ReadSection(fileName, edits[0].section);
        }
    }
    IniFile_FreeSectionList(&list);
}

void SystemEdit_DeleteIniKey(const SystemEdit* edit)
{
    if (!NamesIniKey(edit))
        return;
    WritePrivateProfileStringA(edit->section, edit->key, nullptr, edit->file);
}

// ---------------------------------------------------------------------------------
// Registry

enum { REGISTRY_ROOT_SIZE = 100, REGISTRY_SUBKEY_SIZE = 1000 };

// The key an edit names, as the removal acts on it.
struct RegistryTarget {
    char rootName[REGISTRY_ROOT_SIZE];
    HKEY rootKey;
    char key[REGISTRY_SUBKEY_SIZE];  // canonical
};

// A key goes with everything below it only when it is the installation's, and never
// when the platform keeps it whoever it seems to be.  A vendor's own key may hold other
// products: it goes only when it is empty.
enum KeyRemoval { KEY_STAYS, KEY_GOES_WHEN_EMPTY, KEY_GOES_WITH_TREE };

KeyRemoval JudgeKey(HKEY rootKey, const char* rootName, const char* subKey)
{
    if (SystemEdit_IsKeptRegistryKey(rootName, subKey))
        return KEY_STAYS;
    RegistryClassKey where;
    if (SystemEdit_GetRegistryKeyOwner(rootName, subKey, &where) == REGISTRY_KEY_VENDOR)
        return KEY_GOES_WHEN_EMPTY;
    return SystemEdit_IsInstallationsRegistryKey(rootKey, rootName, subKey) ? KEY_GOES_WITH_TREE
                                                                            : KEY_STAYS;
}

// A key left empty by an edit goes only where it could go with its tree.
void DeleteEmptyKeyIfOwned(HKEY rootKey, const char* rootName, const char* subKey)
{
    if (IsRegKeyEmpty(rootKey, subKey) && JudgeKey(rootKey, rootName, subKey) != KEY_STAYS)
        DeleteRegKeyEx(rootKey, subKey);
}

// The key path's parent, one level up; false when the key is a root's direct child.
bool GetParentKey(const char* subKey, char* parent, int parentSize)
{
    DmText_Copy(parent, subKey, parentSize);
    char* lastBackslash = nullptr;
    for (char* p = parent; *p; p = DmText_Next(p)) {
        if (*p == '\\')
            lastBackslash = p;
    }
    if (!lastBackslash)
        return false;
    *lastBackslash = '\0';
    return parent[0] != '\0';
}

// The key is taken as written: ".." is a key's name, never a step up.
bool ResolveRegistryKey(const char* keyPath, RegistryTarget* target)
{
    char subKey[REGISTRY_SUBKEY_SIZE];
    if (!SplitRegistryKeyString(keyPath, target->rootName, REGISTRY_ROOT_SIZE, subKey,
                                REGISTRY_SUBKEY_SIZE))
        return false;
    // A cut key is another key, often the one that holds it.
    if (strlen(target->rootName) + 1 + strlen(subKey) != strlen(keyPath))
        return false;
    target->rootKey = GetMasterKeyFromString(target->rootName);
    return target->rootKey &&
        SystemEdit_CanonicalRegistryKey(subKey, target->key, sizeof target->key);
}

void SystemEdit_DeleteRegistryEdit(const SystemEdit* edit, int action)
{
    RegistryTarget target;
    if (!ResolveRegistryKey(edit->section, &target))
        return;
    const char* rootName = target.rootName;
    const char* key = target.key;
    switch (action) {
    case SYSTEM_EDIT_REG_DELETE_TREE:
        DeleteRegKeyEx(target.rootKey, key);
        break;
    case SYSTEM_EDIT_REG_DELETE_IF_EMPTY:
        if (IsRegKeyEmpty(target.rootKey, key))
            DeleteRegKeyEx(target.rootKey, key);
        break;
    case SYSTEM_EDIT_REG_DELETE_VALUE:
        DeleteRegValue(target.rootKey, key, edit->key);
        DeleteEmptyKeyIfOwned(target.rootKey, rootName, key);
        break;
    default:
        return;
    }
    char parent[REGISTRY_SUBKEY_SIZE];
    if (GetParentKey(key, parent, sizeof parent))
        DeleteEmptyKeyIfOwned(target.rootKey, rootName, parent);
}

// Undoes edits[0], or the run of edits that begins there; the number undone.  judged
// holds the registry action of edits[0] as it was before the first edit was undone.
uint32_t UndoEdits(const SystemEdit* edits, uint32_t count, int judged)
{
    const SystemEdit& edit = edits[0];
    switch (edit.kind) {
    case SystemEdit_WinIni:
    case SystemEdit_SystemIni: {
        uint32_t run = 1;
        while (run < count && SystemEdit_IsSameIniSection(&edit, &edits[run]))
            ++run;
        UndoIniEdits(edits, run);
        return run;
    }
    case SystemEdit_IniFile:
        SystemEdit_DeleteIniKey(&edit);
        return 1;
    case SystemEdit_RegKey:
        SystemEdit_DeleteRegistryEdit(&edit, judged);
        return 1;
    default:
        return 1;
    }
}

}  // namespace

int SystemEdit_LoadAll(SystemEdit** edits, uint32_t* editCount, const char* section,
                       const char* dataFile)
{
    uint32_t entryCount = UninstData_ReadCount(dataFile, section, "SystemEditCount");
    if (entryCount == 0)
        return UNINST_OK;
    EditEntries entries = {section, dataFile};
    int code = UninstEntries_Load(edits, editCount, entryCount, entries);
    if (code != UNINST_OK)
        SystemEdit_FreeList(edits, editCount);
    return code;
}

int SystemEdit_GetRegistryAction(const SystemEdit* edit)
{
    RegistryTarget target;
    if (edit->kind != SystemEdit_RegKey || !ResolveRegistryKey(edit->section, &target))
        return SYSTEM_EDIT_REG_LEFT_ALONE;
    if (edit->key[0] != '\0')
        return SystemEdit_IsProtectedRegistryValue(target.rootName, target.key)
            ? SYSTEM_EDIT_REG_KEEP_SETTING
            : SYSTEM_EDIT_REG_DELETE_VALUE;
    switch (JudgeKey(target.rootKey, target.rootName, target.key)) {
    case KEY_GOES_WITH_TREE:
        return SYSTEM_EDIT_REG_DELETE_TREE;
    case KEY_GOES_WHEN_EMPTY:
        return SYSTEM_EDIT_REG_DELETE_IF_EMPTY;
    default:
        return SYSTEM_EDIT_REG_KEEP_NOT_OWNED;
    }
}

void SystemEdit_DeleteEdits(SystemEdit* edits, uint32_t editCount)
{
    // Every registry edit is judged before the first is undone: a file type's extension
    // is the installation's by its class, which an edit before it may take away.
    int* judged = static_cast<int*>(calloc(editCount ? editCount : 1, sizeof *judged));
    for (uint32_t i = 0; judged && i < editCount; ++i)
        judged[i] = SystemEdit_GetRegistryAction(&edits[i]);
    for (uint32_t i = 0; i < editCount;) {
        // Without room for the judgements each edit is judged as it comes.
        const int action = judged ? judged[i] : SystemEdit_GetRegistryAction(&edits[i]);
        i += UndoEdits(&edits[i], editCount - i, action);
    }
    free(judged);
}

int SystemEdit_WouldUndo(const SystemEdit* edit)
{
    switch (edit->kind) {
    case SystemEdit_WinIni:
    case SystemEdit_SystemIni:
        return NamesIniLine(edit);
    case SystemEdit_IniFile:
        return NamesIniKey(edit);
    case SystemEdit_RegKey:
        return SystemEdit_GetRegistryAction(edit) >= SYSTEM_EDIT_REG_DELETE_TREE;
    default:
        return 0;
    }
}
