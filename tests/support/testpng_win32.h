// Reading a PNG back in the Win32 tests, through the platform's own decoder, so that a
// test checks what any viewer would show of a file our code wrote.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

struct TestPicture {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first, no padding
};

// Decodes the first frame of the PNG at path (text in the ANSI code page).  False when the
// file is missing, is no PNG or cannot be decoded.  COM may or may not be initialised on
// the calling thread: the reader joins what is there and undoes only what it did itself.
bool TestPng_Read(const std::string& path, TestPicture* picture);
