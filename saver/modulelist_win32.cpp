#include "modulelist_win32.h"

#include <cstdlib>
#include <cstring>

namespace {

// The bridge and the sound library live beside the old modules without being modules.
bool IsBridgeFile(const char* name)
{
    static const char* const kHelpers[] = {"relic32.dll", "relic16.dll", "dm_snd.dll"};
    for (const char* helper : kHelpers)
        if (lstrcmpiA(name, helper) == 0)
            return true;
    return false;
}

bool SetChoice(ModuleChoice* choice, const char* folder, const char* name, int old)
{
    size_t folderLength = strlen(folder);
    bool needsSeparator = folderLength > 0 && folder[folderLength - 1] != '\\';
    size_t length = folderLength + (needsSeparator ? 1 : 0) + strlen(name);
    if (length >= sizeof choice->path)
        return false;
    strcpy(choice->path, folder);
    if (needsSeparator)
        strcat(choice->path, "\\");
    strcat(choice->path, name);
    const char* slash = strrchr(choice->path, '\\');
    choice->nameAt = slash ? static_cast<size_t>(slash + 1 - choice->path) : 0;
    choice->old = old;
    return true;
}

void AddMatches(ModuleList* list, const char* folder, const char* pattern, int old)
{
    ModuleChoice probe;
    if (!folder[0] || !SetChoice(&probe, folder, pattern, old))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(probe.path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (old && IsBridgeFile(found.cFileName))
            continue;
        if (list->count == ModuleList_MaxChoices)
            break;
        if (SetChoice(&list->choices[list->count], folder, found.cFileName, old))
            ++list->count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int CompareNames(const void* a, const void* b)
{
    return lstrcmpiA(ModuleChoice_Name(*static_cast<const ModuleChoice*>(a)),
                     ModuleChoice_Name(*static_cast<const ModuleChoice*>(b)));
}

void SortFrom(ModuleList* list, int first)
{
    qsort(list->choices + first, list->count - first, sizeof(ModuleChoice), CompareNames);
}

}  // namespace

int ModuleList_SaverFolder(char* folder, size_t folderSize)
{
    DWORD length = GetModuleFileNameA(nullptr, folder, static_cast<DWORD>(folderSize));
    char* slash = length > 0 && length < folderSize ? strrchr(folder, '\\') : nullptr;
    if (!slash) {
        if (folderSize > 0)
            folder[0] = '\0';
        return 0;
    }
    slash[1] = '\0';
    return 1;
}

void ModuleList_Find(const char* saverFolder, const char* oldFolder, ModuleList* list)
{
    list->count = 0;
    AddMatches(list, saverFolder, "*.dm", 0);
    SortFrom(list, 0);
    int firstOld = list->count;
    AddMatches(list, oldFolder, "*.dm", 1);
    AddMatches(list, oldFolder, "*.dll", 1);
    SortFrom(list, firstOld);
}

int ModuleList_Chosen(const char* saverFolder, const char* settingsPath, int settingsOld,
                      ModuleChoice* chosen)
{
    if (settingsPath[0])
        return SetChoice(chosen, "", settingsPath, settingsOld ? 1 : 0);
    ModuleList list;
    ModuleList_Find(saverFolder, "", &list);
    if (list.count == 0)
        return 0;
    *chosen = list.choices[0];
    return 1;
}
