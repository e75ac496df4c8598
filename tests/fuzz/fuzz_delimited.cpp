// The field splitter (and the trims it uses) over arbitrary text, with outputs of
// random small sizes: every field is terminated inside its own buffer.
#include "dmlib.h"
#include "fuzz_input.h"

enum { MAX_FIELDS = 6 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const char delimiter = static_cast<char>(input.TakeByte());
    const int count = input.TakeByte() % (MAX_FIELDS + 1);
    char* fields[MAX_FIELDS];
    int sizes[MAX_FIELDS];
    for (int i = 0; i < MAX_FIELDS; ++i) {
        sizes[i] = 1 + input.TakeByte() % 24;
        fields[i] = NewOutput(static_cast<size_t>(sizes[i]));
        fields[i][0] = '\0';
    }
    char* text = input.TakeText();

    ParseDelimitedString(text, delimiter, count, fields, sizes);
    for (int i = 0; i < MAX_FIELDS; ++i) {
        FUZZ_CHECK(strnlen(fields[i], static_cast<size_t>(sizes[i])) <
                   static_cast<size_t>(sizes[i]));
        // A written field is trimmed.
        const size_t len = strlen(fields[i]);
        FUZZ_CHECK(len == 0 || (fields[i][0] != ' ' && fields[i][0] != '\t'));
        free(fields[i]);
    }
    return 0;
}
