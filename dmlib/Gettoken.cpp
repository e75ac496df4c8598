// In-place tokenizer whose whole state lives in the caller's TokenState, so that
// several tokenisations can run at once.
#include <string.h>

#include "dmlib.h"

char* GetFirstToken(char* s, char delimiter, TokenState* state)
{
    state->next = nullptr;
    state->delimiter = delimiter;
    state->remaining = 0;
    if (s == nullptr || *s == '\0')
        return nullptr;

    char* end = FindCharacter(s, delimiter);
    if (end == nullptr) {
        state->next = s + strlen(s);
        return s;
    }
    *end = '\0';
    state->next = end;
    state->remaining = static_cast<uint32_t>(strlen(end + 1));
    return s;
}

char* GetNextToken(TokenState* state)
{
    // No further token also when the delimiter was the last byte: a delimiter at the
    // very end gives no empty last token.
    if (state->remaining == 0)
        return nullptr;
    return GetFirstToken(state->next + 1, state->delimiter, state);
}
