// The least a program can do on the uninstaller's fixed steps, as the measure of what
// the platform costs there: it shows one message box at once, and when the box is
// answered has a batch delete the program and its folder, then ends.
//
//   bench_trivial.exe     (copied into a folder of its own; the driver starts it)
#include <windows.h>

#include <stdio.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    MessageBoxA(nullptr, "The least a program shows.", "Trivial", MB_OK);

    char program[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    if (length == 0 || length >= sizeof program)
        return 1;
    char folder[MAX_PATH];
    lstrcpynA(folder, program, sizeof folder);
    char* slash = strrchr(folder, '\\');
    if (!slash)
        return 1;
    *slash = '\0';
    // Beside the folder, so that the folder can go while the batch runs.
    char batch[MAX_PATH];
    snprintf(batch, sizeof batch, "%s.bat", folder);
    char text[4 * MAX_PATH + 100];
    int textLength = snprintf(text, sizeof text,
                              ":Repeat\r\ndel \"%s\"\r\nif exist \"%s\" goto Repeat\r\n"
                              "rmdir \"%s\"\r\ndel \"%s\"\r\n",
                              program, program, folder, batch);
    HANDLE file = CreateFileA(batch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, text, (DWORD)textLength, &written, nullptr);
    CloseHandle(file);
    char command[MAX_PATH + 2];
    snprintf(command, sizeof command, "\"%s\"", batch);
    // Started bare as the uninstaller starts its own batch, so that the measure costs the
    // same call; the test kit's ChildProcess would not do, as it ends a child that still
    // runs when it goes, and this batch must outlive the program.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &startup,
                        &process))
        return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
