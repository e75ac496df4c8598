// Sections read and written through the platform's profile functions.
#include <windows.h>

#include <stdlib.h>

#include "dmlib_win32.h"

IniSectionList* IniFile_ReadSection(const char* fileName, const char* sectionName)
{
    // The platform cuts a section that does not fit and says so only by answering the
    // buffer's size less 2; the buffer grows until the whole section fits, so that no
    // line is lost when the section is written back.
    enum { FIRST_SIZE = 32767, LARGEST_SIZE = 0x40000000 };
    for (DWORD size = FIRST_SIZE; size <= LARGEST_SIZE; size *= 2) {
        char* block = static_cast<char*>(calloc(size, 1));
        if (!block)
            return nullptr;
        DWORD length = GetPrivateProfileSectionA(sectionName, block, size, fileName);
        if (length == 0) {
            free(block);
            return nullptr;
        }
        if (length >= size - 2) {
            free(block);
            continue;
        }
        IniSectionList* list = IniFile_ListFromBlock(block, length + 1);
        free(block);
        return list;
    }
    return nullptr;
}

int IniFile_WriteSection(const char* fileName, const char* sectionName, const IniSectionList* list)
{
    // No list means the section could not be read; writing would take it away.
    if (!list)
        return 0;
    if (!list->first) {
        // No text removes the section, header included.
        WritePrivateProfileSectionA(sectionName, nullptr, fileName);
        return 1;
    }
    size_t blockSize = 0;
    char* block = IniFile_BlockFromList(list, &blockSize);
    if (!block)
        return 0;
    WritePrivateProfileSectionA(sectionName, block, fileName);
    free(block);
    return 1;
}
