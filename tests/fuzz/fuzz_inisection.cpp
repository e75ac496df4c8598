// A section block of any bytes: parsing must stay inside the block, the edits must keep
// the list sound, and a block built from a list must read back into a block that stays.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "dmlib.h"

namespace {

std::string BlockText(const IniSectionList* list)
{
    size_t size = 0;
    char* block = IniFile_BlockFromList(list, &size);
    if (!block)
        abort();
    // Every line ends in a NUL and one more NUL ends the block, at its stated size.
    if (size == 0 || block[size - 1] != '\0' || (size >= 2 && block[size - 2] != '\0'))
        abort();
    std::string text(block, size);
    free(block);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the edit, the next ones up to a NUL make the word.
    uint8_t op = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    size_t restSize = size - 1;
    size_t wordLength = strnlen(rest, restSize < 32 ? restSize : 32);
    std::string word(rest, wordLength);
    const char* blockStart = rest + wordLength;
    size_t blockSize = restSize - wordLength;
    char* block = static_cast<char*>(malloc(blockSize ? blockSize : 1));
    memcpy(block, blockStart, blockSize);

    IniSectionList* list = IniFile_ListFromBlock(block, blockSize);
    free(block);
    if (!list)
        return 0;
    IniFileEntry* entry = IniFile_FindEntry(list, word.c_str(), word.c_str(), op & 1);
    switch ((op >> 1) % 4) {
    case 0:
        if (entry)
            IniFile_RemoveOneValue(list, entry, word.c_str());
        break;
    case 1:
        IniFile_RemoveEntry(list, &entry);
        break;
    case 2:
        IniFile_AddEntry(list, word.c_str(), word.c_str(), op & 1, op & 8);
        break;
    default:
        break;
    }
    // The list must still be walkable both ways.
    const ListNode* previous = nullptr;
    for (const ListNode* node = list->first; node; node = node->next) {
        if (node->prev != previous)
            abort();
        previous = node;
    }

    // An added key may hold "=" and an added value blanks at its ends, which read back
    // otherwise; from the first reading on, the block must stay as it is.
    std::string text = BlockText(list);
    IniSectionList* again = IniFile_ListFromBlock(text.data(), text.size());
    if (!again)
        abort();
    std::string read = BlockText(again);
    IniSectionList* third = IniFile_ListFromBlock(read.data(), read.size());
    if (!third || BlockText(third) != read)
        abort();
    IniFile_FreeSectionList(&third);
    IniFile_FreeSectionList(&again);
    IniFile_FreeSectionList(&list);
    return 0;
}
