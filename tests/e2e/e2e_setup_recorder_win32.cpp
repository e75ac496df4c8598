// Plays the suite's setup program on a setup disk: writes the command line it was
// started with to "command.txt" beside itself, so that a test sees how the uninstaller
// started it.
#include <windows.h>

#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (length == 0 || length >= sizeof path || !slash)
        return 1;
    strcpy(slash + 1, "command.txt");
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const char* commandLine = GetCommandLineA();
    DWORD written = 0;
    WriteFile(file, commandLine, (DWORD)strlen(commandLine), &written, NULL);
    CloseHandle(file);
    return 0;
}
