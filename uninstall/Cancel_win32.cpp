// The cancel flag: the only datum the progress thread and the worker share.  The
// question is asked while the lock is held, so the worker's next poll waits for the
// answer and nothing is removed while the user is still deciding.
#include <windows.h>

#include "uninstall_win32.h"

namespace {

CRITICAL_SECTION g_cancelLock;
bool g_cancelLockCreated;
LONG volatile g_cancelFlag;

}  // namespace

void Uninstall_CreateCancelLock(void)
{
    if (!g_cancelLockCreated) {
        InitializeCriticalSection(&g_cancelLock);
        g_cancelLockCreated = true;
    }
}

void Uninstall_SetCancelFlag(int value)
{
    InterlockedExchange(&g_cancelFlag, value);
}

int Uninstall_VerifyUserCancel(HWND owner, const char* caption)
{
    EnterCriticalSection(&g_cancelLock);
    int answer = MsgBox(owner, IDS_CONFIRM_CANCEL, caption, MB_ICONERROR | MB_YESNO);
    g_cancelFlag = answer == IDYES ? 1 : 0;
    int flag = g_cancelFlag;
    LeaveCriticalSection(&g_cancelLock);
    return flag;
}

int Uninstall_HasUserCancelled(void)
{
    EnterCriticalSection(&g_cancelLock);
    int flag = g_cancelFlag;
    LeaveCriticalSection(&g_cancelLock);
    return flag ? UNINST_USER_CANCELLED : UNINST_OK;
}
