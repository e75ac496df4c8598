// A display module for the saver's tests: it carries Towerlight's three control
// descriptors and writes what the host handed it to "<its own path>.log", one line per
// Initialize and one per End, so that a test reads back what a run of the saver passed.
#include "moduleentry.h"

#include <windows.h>

#include <cstdio>

namespace {

HINSTANCE g_instance;
int g_frames;

void Log(const char* line)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(g_instance, path, MAX_PATH - 8);
    if (length == 0 || length >= MAX_PATH - 8)
        return;
    lstrcatA(path, ".log");
    FILE* file = fopen(path, "a");
    if (!file)
        return;
    fputs(line, file);
    fclose(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_instance = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) int MODULE_ENTRY_CALL Module(const HostRecord* record)
{
    char line[160];
    switch (record->message) {
    case ModuleMessage_Initialize:
        g_frames = 0;
        snprintf(line, sizeof line, "initialize values %ld %ld %ld %ld size %ldx%ld\n",
                 static_cast<long>(record->controlValues[0]),
                 static_cast<long>(record->controlValues[1]),
                 static_cast<long>(record->controlValues[2]),
                 static_cast<long>(record->controlValues[3]),
                 static_cast<long>(record->drawRect.right - record->drawRect.left),
                 static_cast<long>(record->drawRect.bottom - record->drawRect.top));
        Log(line);
        break;
    case ModuleMessage_DrawFrame:
        ++g_frames;
        break;
    case ModuleMessage_End:
        snprintf(line, sizeof line, "end after %d frames\n", g_frames);
        Log(line);
        break;
    default:
        break;
    }
    return 0;
}
