// The text edit of "wininit.ini": one entry line put directly below the "[rename]"
// header, every other byte of the file kept as it was.
#include <stdlib.h>
#include <string.h>

#include "dmlib.h"

namespace {

const char kHeader[] = "[rename]";
const char kLineEnd[] = "\r\n";
const size_t kLineEndLength = sizeof kLineEnd - 1;

bool EndsWithLineEnd(const char* text, size_t length)
{
    return length >= kLineEndLength &&
        memcmp(text + length - kLineEndLength, kLineEnd, kLineEndLength) == 0;
}

void Append(char* run, size_t* runLength, const char* piece)
{
    size_t length = strlen(piece);
    memcpy(run + *runLength, piece, length);
    *runLength += length;
}

}  // namespace

int WininitIni_AddEntryToText(const char* text, size_t textSize, const char* entryLine,
                              char** newText, size_t* newSize)
{
    *newText = nullptr;
    *newSize = 0;
    // Room for the worst case: a line end to close an unfinished last line, the header,
    // the entry, and the line ends of both.
    size_t entryLength = strlen(entryLine);
    size_t runRoom = 3 * kLineEndLength + (sizeof kHeader - 1) + entryLength;
    char* out = static_cast<char*>(malloc(textSize + runRoom + 1));
    char* run = static_cast<char*>(malloc(runRoom));
    if (!out || !run) {
        free(run);
        free(out);
        return WININIT_EDIT_NO_MEMORY;
    }
    memcpy(out, text, textSize);
    out[textSize] = '\0';

    // The searches see the text as lines ended by "\r\n": a file of line feeds alone is
    // one line, in which no header is found.
    const char* header = textSize > 0 ? FindLineOfText(out, kHeader) : nullptr;
    size_t insertAt = textSize;
    size_t runLength = 0;
    if (header) {
        if (FindLineOfText(header, entryLine)) {
            free(run);
            free(out);
            return WININIT_EDIT_ALREADY_THERE;
        }
        char ignored[1];
        const char* belowHeader = CopyLineOfText(header, ignored, sizeof ignored);
        insertAt = static_cast<size_t>(belowHeader - out);
        // A header on the last line without its line end gets one, or the entry would
        // be joined to it.
        if (!EndsWithLineEnd(out, insertAt))
            Append(run, &runLength, kLineEnd);
    } else {
        // The new header must start a line of its own, or it would not be found again.
        if (textSize > 0 && !EndsWithLineEnd(out, textSize))
            Append(run, &runLength, kLineEnd);
        Append(run, &runLength, kHeader);
        Append(run, &runLength, kLineEnd);
    }
    Append(run, &runLength, entryLine);
    Append(run, &runLength, kLineEnd);

    memmove(out + insertAt + runLength, out + insertAt, textSize - insertAt + 1);
    memcpy(out + insertAt, run, runLength);
    free(run);
    *newText = out;
    *newSize = textSize + runLength;
    return WININIT_EDIT_ADDED;
}
