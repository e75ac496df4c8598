// Chooses the code page of a test.  The host build switches its tables; under Wine the
// code page comes from the locale the test runs in, so a test for another page skips.
#pragma once

#include "dmtext.h"

class ScopedCodePage {
public:
    explicit ScopedCodePage(unsigned codePage) : active_(DmText_SetCodePage(codePage) != 0) { }
    ~ScopedCodePage() { DmText_SetCodePage(1252); }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;

    bool active() const { return active_; }

private:
    bool active_;
};
