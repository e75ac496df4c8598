// Recording stand-ins of the three flows, linked with the real entry into a program
// of the tests.  Each appends one line naming the flow and its arguments to the file
// that DM_FLOW_RECORD names, so the test sees which flow the entry chose and with what.
#include <windows.h>

#include <stdio.h>

#include "uninstall_win32.h"

namespace {

void Record(const char* flow, const char* argument)
{
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("DM_FLOW_RECORD", path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return;
    }
    FILE* record = fopen(path, "a");
    if (record) {
        fprintf(record, "%s|%s\n", flow, argument);
        fclose(record);
    }
}

}  // namespace

int Uninstall_DoAddOrRemove(HINSTANCE instance, const char* programFolder)
{
    Record(instance == GetModuleHandleA(NULL) ? "DoAddOrRemove" : "DoAddOrRemove(other module)",
           programFolder);
    return UNINST_OK;
}

int Uninstall_KillUninstall(const ProtectedFolderSet*)
{
    Record("KillUninstall", "");
    return UNINST_OK;
}

int Uninstall_DoCopyOnRestart(const char* folder)
{
    Record("DoCopyOnRestart", folder);
    return UNINST_OK;
}
