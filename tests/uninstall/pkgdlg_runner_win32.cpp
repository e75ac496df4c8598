// The package dialog as its own program, for the tests that drive it: loads "Overall"
// from the data file it is given, marks every package as the flow does, runs the
// dialog and appends to the record file what came out.
//
//   pkgdlg_runner.exe DATAFILE RECORDFILE [--list-taken]
//
// --list-taken makes the dialog's list a check list before the dialog sets itself up,
// so that its own start of the check list fails.
//
// Record lines: "sync HWND" once the tree is loaded (a hidden window of the dialog's
// thread, below), then "result N", "figure N" and "flags Overall=1 A=0 ..." (every
// package's section name and remove flag, depth first) when the dialog has ended, or
// "load failed" instead.
// The sync window is described in pkgdlg_runner_win32.h.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Pkgdlg_win32.h"
#include "package_flags.h"
#include "pkgdlg_runner_win32.h"
#include "uninstall_win32.h"

namespace {

LONG g_pings;

LRESULT CALLBACK SyncWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PKGDLG_RUNNER_PING) {
        ++g_pings;
        return 0;
    }
    if (message == PKGDLG_RUNNER_GET_PINGS) {
        return g_pings;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateSyncWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = SyncWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "PkgDlgRunnerSync";
    RegisterClassA(&windowClass);
    return CreateWindowA("PkgDlgRunnerSync", "", WS_POPUP, 0, 0, 0, 0, NULL, NULL, instance, NULL);
}

HHOOK g_initHook;

LRESULT CALLBACK TakeListAtInit(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        CheckList_Init(GetDlgItem(call->hwnd, IDC_PKGDLG_LIST));
    }
    return CallNextHookEx(g_initHook, code, wParam, lParam);
}

void Record(const char* recordPath, const std::string& line)
{
    FILE* record = fopen(recordPath, "a");
    if (record) {
        fprintf(record, "%s\n", line.c_str());
        fclose(record);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (__argc < 3 || __argc > 4) {
        return 2;
    }
    const char* dataFile = __argv[1];
    const char* recordPath = __argv[2];
    Uninstall_InitProgramState(instance);
    Uninstall_CreateCancelLock();

    UninstPkg root;
    memset(&root, 0, sizeof root);
    if (UninstPkg_Load(&root, "Overall", dataFile, NULL) != UNINST_OK) {
        Record(recordPath, "load failed");
        return 1;
    }
    UninstPkg_SetRemoveFlags(&root, 1);
    const uint32_t kept = UninstPkg_GetTotalPkgsSize(&root) - UninstPkg_GetRemovePkgsSize(&root);

    HWND sync = CreateSyncWindow(instance);
    Record(recordPath, "sync " + std::to_string(reinterpret_cast<uintptr_t>(sync)));

    if (__argc == 4 && strcmp(__argv[3], "--list-taken") == 0) {
        g_initHook = SetWindowsHookExA(WH_CALLWNDPROC, TakeListAtInit, NULL, GetCurrentThreadId());
    }
    uint32_t figure = 0;
    int result = PkgDlg_Run(instance, NULL, &root, kept, 0, &figure);
    Record(recordPath, "result " + std::to_string(result));
    Record(recordPath, "figure " + std::to_string(figure));
    Record(recordPath, "flags " + PackageFlags(&root));

    DestroyWindow(sync);
    UninstPkg_SetEmpty(&root);
    return 0;
}
