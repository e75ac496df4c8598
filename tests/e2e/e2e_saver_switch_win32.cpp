// Sets or reads the screen saver's activation from a process of its own, as a user's
// settings program would: the platform keeps a copy of the setting in each process, so a
// test process that has seen another program change it cannot judge or set it itself.
//   e2e_saver_switch on|off   sets it; exit code 0
//   e2e_saver_switch get      exit code 1 when active, 0 when not
#include <windows.h>

#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    // The display driver keeps the setting where a program with windows reads it; a
    // program without any would only see and change the saved value.
    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
    (void)window;
    if (strcmp(commandLine, "on") == 0 || strcmp(commandLine, "off") == 0) {
        BOOL active = strcmp(commandLine, "on") == 0;
        return SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active, NULL,
                                     SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
            ? 0
            : 2;
    }
    BOOL active = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    return active ? 1 : 0;
}
