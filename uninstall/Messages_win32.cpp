// Program state and the message services: every text the uninstaller shows comes from
// its string table, formatted with the platform's wsprintf conventions.
#include <windows.h>
#include <shlwapi.h>

#include <stdarg.h>

#include "dmlib_win32.h"
#include "uninstall_win32.h"

namespace {

const int kFormatSize = 500;    // a message string, 499 characters
const int kMessageSize = 1000;  // a formatted message or a caption, 999 characters

// Used when string 1 itself cannot be loaded, so that a missing string never shows
// an empty box.
const char kBuiltInFallback[] = "Couldn't load string %d.  Memory is extremely low.";

HINSTANCE g_instance;
char g_fallbackFormat[DM_MAX_PATH];
char g_programFolder[DM_MAX_PATH];
UninstallMessageBoxFn g_showMessageBox = MessageBoxA;

void FormatFallback(int id, char* out, int outSize)
{
    wnsprintfA(out, outSize, g_fallbackFormat, id);
    out[outSize - 1] = '\0';
}

void FormatMessageText(int id, va_list args, char* out, int outSize)
{
    char format[kFormatSize];
    if (AppLoadString(id, format, sizeof format)) {
        wvnsprintfA(out, outSize, format, args);
        out[outSize - 1] = '\0';
    } else {
        FormatFallback(id, out, outSize);
    }
}

// A box for an owner that has gone away would not appear at all; it is shown without
// one instead.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return g_showMessageBox(IsWindow(owner) ? owner : NULL, text, caption, type);
}

}  // namespace

void Uninstall_InitProgramState(HINSTANCE instance)
{
    g_instance = instance;
    if (!AppLoadString(IDS_CANT_LOAD_STRING, g_fallbackFormat, sizeof g_fallbackFormat)) {
        lstrcpynA(g_fallbackFormat, kBuiltInFallback, sizeof g_fallbackFormat);
    }
    GetSourcePath(instance, g_programFolder, sizeof g_programFolder);
    RemoveTrailingBackslash(g_programFolder);
}

HINSTANCE Uninstall_GetInstance(void)
{
    return g_instance;
}

const char* Uninstall_GetProgramFolder(void)
{
    return g_programFolder;
}

UninstallMessageBoxFn Uninstall_SetMessageBoxFunction(UninstallMessageBoxFn show)
{
    UninstallMessageBoxFn previous = g_showMessageBox;
    g_showMessageBox = show ? show : MessageBoxA;
    return previous;
}

int AppLoadString(int id, char* buffer, int size)
{
    if (!buffer || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    return LoadStringA(g_instance, (UINT)id, buffer, size) > 0;
}

void Uninstall_LoadStringOrFallback(int id, char* buffer, int size)
{
    if (!AppLoadString(id, buffer, size) && buffer && size > 0) {
        FormatFallback(id, buffer, size);
    }
}

void ErrMsg(HWND owner, int id, ...)
{
    if (id <= 0) {
        return;
    }
    char text[kMessageSize];
    va_list args;
    va_start(args, id);
    FormatMessageText(id, args, text, sizeof text);
    va_end(args);

    // Without a window of its own the box keeps the system's default error caption.
    char caption[kMessageSize];
    const char* shownCaption = NULL;
    if (IsWindow(owner)) {
        caption[0] = '\0';
        GetWindowTextA(owner, caption, sizeof caption);
        shownCaption = caption;
    }
    ShowMessageBox(owner, text, shownCaption, MB_ICONERROR);
}

int MsgBox(HWND owner, int id, const char* caption, UINT type, ...)
{
    char text[kMessageSize];
    va_list args;
    va_start(args, type);
    FormatMessageText(id, args, text, sizeof text);
    va_end(args);
    return ShowMessageBox(owner, text, caption, type);
}

int Uninstall_ConfirmCompleteUninstall(HWND owner)
{
    char caption[200];
    AppLoadString(IDS_CONFIRM_CAPTION, caption, sizeof caption);
    return MsgBox(owner, IDS_CONFIRM_COMPLETE, caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}
