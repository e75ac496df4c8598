// Which platform the Win32 tests run on.  Where Wine does not behave as Windows does, a
// test says so and checks what Wine does, instead of passing over the case.
#pragma once

#include <windows.h>

inline bool RunsOnWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
