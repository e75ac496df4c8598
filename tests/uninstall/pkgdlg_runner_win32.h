// The package dialog runner (pkgdlg_runner_win32.cpp) and the tests that start it share
// these messages of its sync window: PKGDLG_RUNNER_PING, posted, is counted once the
// dialog's thread reaches it in its queue; PKGDLG_RUNNER_GET_PINGS, sent, answers the
// count.  Posted messages are handled in order, so a counted ping tells a test that what
// it posted before has been handled.
#pragma once

#include <windows.h>

#define PKGDLG_RUNNER_PING (WM_APP + 1)
#define PKGDLG_RUNNER_GET_PINGS (WM_APP + 2)
