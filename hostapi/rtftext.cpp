/*
 * Turns RTF into plain text in one forward pass, without building a document tree. Run splits the
 * input into group braces, backslash sequences and plain characters, and hands the sequences to
 * ControlWord or ControlSymbol. All output goes through Put, which drops it while the current
 * group is skipped. Skipping is kept per depth, so closing a group brings back its parent's state.
 */
#include "rtftext.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kMaxDepth = 64;

// Groups whose content is not part of the visible text.
bool IsDestination(const char* word, size_t length)
{
    static const char* const kDestinations[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "object",
    };
    for (const char* d : kDestinations)
        if (strlen(d) == length && memcmp(d, word, length) == 0)
            return true;
    return false;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

struct Reader {
    const char* p;
    const char* end;
    char* out;
    size_t outSize;
    size_t length;
    // Per group depth: 1 while the group's text is skipped.
    bool skip[kMaxDepth];
    int depth;

    // Leaves one byte of out for the terminator; once out is full, further text is dropped while
    // parsing goes on.
    void Put(char c)
    {
        if (!skip[depth] && length + 1 < outSize)
            out[length++] = c;
    }

    void ControlWord()
    {
        const char* word = p;
        while (p < end && isalpha(static_cast<unsigned char>(*p)))
            ++p;
        size_t wordLength = static_cast<size_t>(p - word);
        // A numeric parameter is stepped over unread, so \fs24 leaves no digits in the text.
        if (p < end && (*p == '-' || isdigit(static_cast<unsigned char>(*p)))) {
            ++p;
            while (p < end && isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (p < end && *p == ' ')
            ++p;  // the delimiter belongs to the word
        if (IsDestination(word, wordLength))
            skip[depth] = true;
        else if ((wordLength == 3 && memcmp(word, "par", 3) == 0) ||
                 (wordLength == 4 && memcmp(word, "line", 4) == 0))
            Put('\n');
        else if (wordLength == 3 && memcmp(word, "tab", 3) == 0)
            Put('\t');
    }

    void ControlSymbol()
    {
        char c = *p++;
        if (c == '\'' && end - p >= 2 && HexValue(p[0]) >= 0 && HexValue(p[1]) >= 0) {
            // \'e9 gives 14 * 16 + 9 = 233, stored as that byte.
            Put(static_cast<char>(HexValue(p[0]) * 16 + HexValue(p[1])));
            p += 2;
        } else if (c == '\\' || c == '{' || c == '}') {
            Put(c);
        } else if (c == '~') {
            Put(' ');
        } else if (c == '*') {
            // \* marks a destination that a reader may ignore if it does not know it, so the rest
            // of the group is dropped.
            skip[depth] = true;
        }
    }

    void Run()
    {
        while (p < end && *p) {
            char c = *p++;
            if (c == '{') {
                // Stops before skip would be indexed past its end: the deepest usable depth is 63.
                if (depth + 1 >= kMaxDepth)
                    return;
                ++depth;
                // A group inside a skipped one is skipped too.
                skip[depth] = skip[depth - 1];
            } else if (c == '}') {
                // The document ends with the group it opened.
                if (depth <= 1)
                    return;
                --depth;
            } else if (c == '\\') {
                if (p >= end)
                    return;
                if (isalpha(static_cast<unsigned char>(*p)))
                    ControlWord();
                else
                    ControlSymbol();
            } else if (c != '\r' && c != '\n') {
                Put(c);
            }
        }
    }
};

}  // namespace

size_t RtfText_Extract(const char* rtf, size_t rtfSize, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return 0;
    Reader reader = {};
    reader.p = rtf;
    // A null rtf gives an empty range and so an empty text.
    reader.end = rtf ? rtf + rtfSize : rtf;
    reader.out = out;
    reader.outSize = outSize;
    reader.Run();
    out[reader.length] = '\0';
    return reader.length;
}
