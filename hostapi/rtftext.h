// Plain text of a Rich Text Format document, as the saver host shows a module's about
// text on a console: paragraphs become line breaks, hex escapes their bytes (in the
// document's code page), and font tables, colour tables and other destinations vanish.
#pragma once

#include <cstddef>

// Writes the text into out, cut to outSize - 1 bytes and always terminated; returns the
// number of bytes written.  Unbalanced braces end the text where they stop making sense.
size_t RtfText_Extract(const char* rtf, size_t rtfSize, char* out, size_t outSize);
