/*
 * Opens a module file in one of three ways: as plain bytes to classify its exports, as a running
 * library with its entry, or as data for its resources alone. Both ways of loading fill a
 * DisplayModule whose language then steers each resource lookup. Control descriptors and the about
 * text go through the same lookup, and the pointers it gives point into the loaded module, so they
 * must be used before DisplayModule_Free.
 */
#include "displaymodule_win32.h"

#include "rtftext.h"

#include <cstdio>

namespace {

constexpr LANGID kEnglishUs = 0x409;

// Filled by NoteLanguage during one enumeration; the found flags tell an unset language from
// language 0, which is a valid id.
struct LanguageSearch {
    LANGID wantedPrimary;
    LANGID samePrimary;
    LANGID any;
    bool foundSame;
    bool foundAny;
};

BOOL CALLBACK NoteLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param)
{
    LanguageSearch* search = reinterpret_cast<LanguageSearch*>(param);
    if (!search->foundAny) {
        search->any = language;
        search->foundAny = true;
    }
    if (!search->foundSame && PRIMARYLANGID(language) == search->wantedPrimary) {
        search->samePrimary = language;
        search->foundSame = true;
    }
    // Goes on after a first hit, since a later language may share the wanted primary one.
    return TRUE;
}

}  // namespace

ModuleKind DisplayModule_KindOf(const char* path)
{
    // Modules are small; a file beyond this is no module, and is not read whole.
    constexpr DWORD kMaxModuleSize = 16 * 1024 * 1024;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ModuleKind_None;
    ModuleKind kind = ModuleKind_None;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    // A nonzero high part means 4 GB or more, whatever the low part says. An empty file still gets
    // one byte, reads zero bytes and is classified as no module.
    void* bytes = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxModuleSize
        ? HeapAlloc(GetProcessHeap(), 0, size ? size : 1)
        : nullptr;
    DWORD read = 0;
    if (bytes && ReadFile(file, bytes, size, &read, nullptr) && read == size)
        kind = ModuleExports_Kind(bytes, size);
    if (bytes)
        HeapFree(GetProcessHeap(), 0, bytes);
    CloseHandle(file);
    return kind;
}

int DisplayModule_Load(const char* path, DisplayModule* out, char* error, size_t errorSize)
{
    DisplayModule m = {};
    m.library = LoadLibraryA(path);
    if (!m.library) {
        snprintf(error, errorSize, "cannot load %s (error %lu)", path, GetLastError());
        return 0;
    }
    // Modules built by other tools may export the entry decorated or plain.
    static const char* const kEntryNames[] = {ModuleEntry_ExportName, "Module@4", "Module"};
    for (const char* name : kEntryNames) {
        FARPROC proc = GetProcAddress(m.library, name);
        if (proc) {
            m.entry = reinterpret_cast<ModuleEntry>(reinterpret_cast<void*>(proc));
            break;
        }
    }
    // The result is handed out only on success, so the library is released here and a failed load
    // leaves the caller nothing to free.
    if (!m.entry) {
        snprintf(error, errorSize, "%s is not a display module: it has no Module entry", path);
        FreeLibrary(m.library);
        return 0;
    }
    m.language = GetUserDefaultUILanguage();
    *out = m;
    return 1;
}

int DisplayModule_OpenResources(const char* path, DisplayModule* out)
{
    DisplayModule m = {};
    // Mapped as data, so no DllMain runs and imports are not resolved; entry stays null.
    m.library = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m.library)
        return 0;
    m.language = GetUserDefaultUILanguage();
    *out = m;
    return 1;
}

void DisplayModule_Free(DisplayModule* module)
{
    if (module->library)
        FreeLibrary(module->library);
    // Cleared so that a second call does nothing.
    module->library = nullptr;
    module->entry = nullptr;
}

int DisplayModule_FindResource(const DisplayModule& module, int type, int id, const void** data,
                               size_t* size, LANGID* found)
{
    LanguageSearch search = {};
    search.wantedPrimary = PRIMARYLANGID(module.language);
    EnumResourceLanguagesA(module.library, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id),
                           NoteLanguage, reinterpret_cast<LONG_PTR>(&search));
    if (!search.foundAny)
        return 0;
    // Tried in order. With module.language 0x0C07 and resources in 0x0409 and 0x0407, the primary
    // language is 0x07, so 0x0407 wins over US English. Without such a relative the second slot
    // merely repeats the first.
    const LANGID candidates[] = {
        module.language,
        search.foundSame ? search.samePrimary : module.language,
        kEnglishUs,
        search.any,
    };
    HRSRC resource = nullptr;
    LANGID language = 0;
    for (LANGID candidate : candidates) {
        resource = FindResourceExA(module.library, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id),
                                   candidate);
        if (resource) {
            language = candidate;
            break;
        }
    }
    HGLOBAL loaded = resource ? LoadResource(module.library, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return 0;
    *data = bytes;
    *size = SizeofResource(module.library, resource);
    if (found)
        *found = language;
    return 1;
}

int DisplayModule_ReadControls(const DisplayModule& module, ControlDesc* controls, int maxControls,
                               int* badId)
{
    int count = 0;
    // Ids run from 1 without gaps, so id 1 lands in controls[0] and a descriptor after a missing
    // id is not reached.
    for (int id = 1; count < maxControls; ++id) {
        const void* data;
        size_t size;
        if (!DisplayModule_FindResource(module, ControlDesc_ResourceType, id, &data, &size,
                                        nullptr))
            break;
        ControlDesc desc;
        if (!ControlDesc_Parse(data, size, &desc)) {
            if (badId)
                *badId = id;
            return -1;
        }
        if (desc.kind == ControlKind_End)
            break;
        controls[count++] = desc;
    }
    return count;
}

int DisplayModule_AboutRtf(const DisplayModule& module, const char** rtf, size_t* size)
{
    const void* data;
    if (!DisplayModule_FindResource(module, AboutText_ResourceType, AboutText_ResourceId, &data,
                                    size, nullptr))
        return 0;
    *rtf = static_cast<const char*>(data);
    return 1;
}

int DisplayModule_AboutText(const DisplayModule& module, char* out, size_t outSize)
{
    const char* rtf;
    size_t size;
    if (!DisplayModule_AboutRtf(module, &rtf, &size))
        return 0;
    // The resource's size bounds the read, because the document has no terminator to rely on; text
    // too long for out is cut and still counts as found.
    RtfText_Extract(rtf, size, out, outSize);
    return 1;
}
