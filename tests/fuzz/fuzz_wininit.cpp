// The text edit of "wininit.ini" on any bytes: it must never read past the input, and
// the old text must still be there, byte for byte, around the one inserted run.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "dmlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how long the entry line is; it comes from the bytes after it.
    size_t entryLength = data[0] % 64;
    if (entryLength > size - 1)
        entryLength = size - 1;
    std::string entry(reinterpret_cast<const char*>(data + 1), entryLength);
    for (char& c : entry) {
        if (c == '\0')
            c = 'x';
    }
    // The text in a block of its own, so that a read past its end is caught.
    size_t textSize = size - 1 - entryLength;
    char* text = static_cast<char*>(malloc(textSize ? textSize : 1));
    memcpy(text, data + 1 + entryLength, textSize);

    char* newText = nullptr;
    size_t newSize = 0;
    int result = WininitIni_AddEntryToText(text, textSize, entry.c_str(), &newText, &newSize);
    if (result == WININIT_EDIT_ADDED) {
        if (!newText || newText[newSize] != '\0')
            abort();
        size_t inserted = newSize - textSize;
        // The run is the entry and its line end, perhaps after a header and perhaps
        // after a line end that closes an unfinished line.
        const size_t allowed[] = {entryLength + 2, entryLength + 4, entryLength + 12,
                                  entryLength + 14};
        bool known = false;
        for (size_t length : allowed)
            known = known || inserted == length;
        if (newSize < textSize || !known)
            abort();
        size_t prefix = 0;
        while (prefix < textSize && newText[prefix] == text[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < textSize && newText[newSize - 1 - suffix] == text[textSize - 1 - suffix])
            ++suffix;
        if (prefix + suffix < textSize)
            abort();
        if (std::string(newText, newSize).find(entry + "\r\n") == std::string::npos)
            abort();
    } else if (result == WININIT_EDIT_ALREADY_THERE) {
        if (newText)
            abort();
    } else {
        abort();
    }
    free(newText);
    free(text);
    return 0;
}
