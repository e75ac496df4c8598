// The in-place tokenizer over arbitrary text: tokens and their cuts stay inside the
// string, and the tokens with their delimiters give back the original text.
#include <string>

#include "dmlib.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const char delimiter = static_cast<char>(input.TakeByte());
    char* text = input.TakeText();
    const size_t len = strlen(text);
    const std::string original(text, len);

    std::string joined;
    TokenState state;
    for (char* t = GetFirstToken(text, delimiter, &state); t != nullptr; t = GetNextToken(&state)) {
        FUZZ_CHECK(t >= text && t <= text + len);
        FUZZ_CHECK(state.next >= t && state.next <= text + len);
        FUZZ_CHECK(state.remaining == (state.remaining ? strlen(state.next + 1) : 0));
        joined += t;
        if (state.next != text + len)
            joined += delimiter;
    }
    // A delimiter at the very end gives no empty last token but is still consumed.
    FUZZ_CHECK(joined == original);
    return 0;
}
