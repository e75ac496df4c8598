// GetDriveFromPath over arbitrary text: the rest lies inside the path and, when the
// drive part fits its buffer, the drive part and the rest give back the path.
#include <string>

#include "dmlib.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const char* path = input.TakeText();
    const size_t len = strlen(path);
    char* drive = NewOutput(DM_MAX_PATH);

    const char* rest = GetDriveFromPath(path, drive);
    FUZZ_CHECK(rest >= path && rest <= path + len);
    FUZZ_CHECK(strnlen(drive, DM_MAX_PATH) < DM_MAX_PATH);
    if (static_cast<size_t>(rest - path) < DM_MAX_PATH)
        FUZZ_CHECK(std::string(drive) + rest == path);
    FUZZ_CHECK(GetDriveFromPath(path, nullptr) == rest);
    free(drive);
    return 0;
}
