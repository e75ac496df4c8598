// SplitPath over arbitrary text into outputs of exactly a path buffer each: the parts
// are terminated inside them and, when nothing had to be cut, give back the path.
#include <string>

#include "dmlib.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const char* path = input.TakeText();
    char* parts[4];
    for (char*& part : parts)
        part = NewOutput(DM_MAX_PATH);

    SplitPath(path, parts[0], parts[1], parts[2], parts[3]);
    std::string joined;
    for (char* part : parts) {
        FUZZ_CHECK(strnlen(part, DM_MAX_PATH) < DM_MAX_PATH);
        joined += part;
        free(part);
    }
    // Below the shortest limit (255 for a name before an extension) nothing is cut.
    if (strlen(path) < 255)
        FUZZ_CHECK(joined == path);
    return 0;
}
