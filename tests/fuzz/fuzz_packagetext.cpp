// Path tokens and "Packages" lists over arbitrary text: an expansion either fits a path
// buffer or leaves the path as it was, and a list's names, put back together with their
// commas, give the list again.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "package.h"

namespace {

void CheckExpansion(const char* text, int size)
{
    const std::string original = text;
    char path[DM_MAX_PATH * 2];
    if (original.size() >= sizeof path)
        return;
    strcpy(path, text);
    const int fits =
        Uninstall_ExpandPathToken("C:\\Suite\\", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", path, size);
    if (!fits) {
        FUZZ_CHECK(original == path);
        return;
    }
    const size_t length = strlen(path);
    FUZZ_CHECK(original == path || (length < static_cast<size_t>(size) && length < DM_MAX_PATH));
    FUZZ_CHECK((original[0] == '@') == (path[0] == '@'));
}

void CheckPackageList(const char* text)
{
    const std::string original = text;
    std::string list = original;
    std::vector<char*> names(static_cast<size_t>(CountCharInString(text, ',')) + 1);
    const uint32_t promised = UninstPkg_SplitPackageList(&list[0], names.data());
    FUZZ_CHECK(original.empty() ? promised == 0 : promised == names.size());
    std::string joined;
    for (uint32_t i = 0; i < promised; ++i) {
        if (!names[i]) {
            // Only a list ending in a comma promises a name it does not hold.
            FUZZ_CHECK(i == promised - 1 && original.back() == ',');
            break;
        }
        FUZZ_CHECK(names[i] >= &list[0] && names[i] <= &list[0] + list.size());
        joined += names[i];
        if (i + 1 < promised)
            joined += ',';
    }
    FUZZ_CHECK(joined == original);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int bufferSize = 1 + input.TakeByte() * 2;
    const char* text = input.TakeText();
    CheckExpansion(text, bufferSize);
    CheckPackageList(text);
    return 0;
}
