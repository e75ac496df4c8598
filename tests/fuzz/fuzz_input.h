// The fuzzers' view of their input: a few leading bytes as parameters, then the rest as
// one string in the code page that the first byte chose.  The string lives in a heap
// block of exactly its length plus the terminator, so that AddressSanitizer catches
// any read past the terminator.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dmtext.h"

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size)
    {
        DmText_SetCodePage(TakeByte() & 1 ? 932 : 1252);
    }
    ~FuzzInput() { free(text_); }
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

    uint8_t TakeByte()
    {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }

    // The rest of the input up to its first NUL, terminated; taken once.
    char* TakeText()
    {
        const size_t len = strnlen(reinterpret_cast<const char*>(data_), size_);
        text_ = static_cast<char*>(malloc(len + 1));
        memcpy(text_, data_, len);
        text_[len] = '\0';
        size_ = 0;
        return text_;
    }

private:
    const uint8_t* data_;
    size_t size_;
    char* text_ = nullptr;
};

// A heap buffer of exactly size bytes for an output, so that a write past it is caught.
inline char* NewOutput(size_t size)
{
    return static_cast<char*>(malloc(size));
}

// Stops the run on a broken invariant: libFuzzer reports the abort with its input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            abort();                                                                               \
    } while (0)
