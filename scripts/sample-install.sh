#!/usr/bin/env bash
# A sample installation of the suite to uninstall: lays it out in a sandboxed prefix of
# its own (files, a read-only file, a file left for the restart, shared and unshared
# folders, registry values, win.ini words, shortcuts on the desktop, in Startup and in the
# Start-menu folder, both data files) and starts uninstall.exe from its program folder;
# at the end it lists what changed in the whole prefix.
#
#   scripts/sample-install.sh              on your display (DISPLAY): uninstall it by hand;
#                                          afterwards it lists what was removed and what
#                                          stayed, and the prefix is left to look at
#   scripts/sample-install.sh --demo DIR   without a person: a complete uninstall driven
#                                          on a virtual display, a screenshot of each
#                                          dialog into DIR, then the same list
#
# Needs the build (scripts/build.sh): dist/uninstall.exe and the sample_suite tool.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
build=${DM_BUILD_ROOT:-$root/build}
demo_dir=""
if [ "${1:-}" = "--demo" ]; then
  demo_dir=${2:?usage: sample-install.sh [--demo SCREENSHOT_DIR]}
  mkdir -p "$demo_dir"
  demo_dir=$(cd "$demo_dir" && pwd -P)
fi
user_display=${DISPLAY:-}
if [ -z "$demo_dir" ] && [ -z "$user_display" ]; then
  echo "sample-install: no display to show the uninstaller on; use --demo DIR" >&2
  exit 1
fi

scratch=$build/sample
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cp "$root/dist/uninstall.exe" "$build/win32/bin/sample_suite.exe" \
  "$build/win32/bin/prefix_snapshot.exe" "$scratch/bin/"

# shellcheck source=wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch"
cd "$scratch/bin"
wine 'T:\sample_suite.exe' lay-out 'T:\uninstall.exe'
# A snapshot of the whole prefix before and after the uninstall (on T:, outside what it
# records) says what the uninstall changed, the sample's items and anything else.
wine 'T:\prefix_snapshot.exe' take 'T:\before.snapshot'
list_changes() {
  wine 'T:\prefix_snapshot.exe' take 'T:\after.snapshot' &&
    echo "sample-install: what changed in the prefix (+ added, - removed, ~ changed):" &&
    wine 'T:\prefix_snapshot.exe' compare 'T:\before.snapshot' 'T:\after.snapshot'
}

if [ -n "$demo_dir" ]; then
  mkdir -p "$scratch/bin/screenshots"
  status=0
  wine 'T:\sample_suite.exe' uninstall 'T:\screenshots' || status=$?
  cp "$scratch/bin/screenshots/"*.png "$demo_dir/" 2>/dev/null || true
  list_changes || status=1
  exit "$status"
fi

echo "sample-install: the uninstaller is on $user_display; the suite is in"
echo "  C:\\Program Files\\Duskmere Sample  ($WINEPREFIX/drive_c/Program Files/Duskmere Sample)"
DISPLAY=$user_display wine 'C:\Program Files\Duskmere Sample\uninstall.exe' || true
# A complete uninstall that needed a restart waits for one: do it as the system would.
if [ -e "$WINEPREFIX/drive_c/Program Files/Duskmere Sample/uninstall.exe" ]; then
  echo "sample-install: restarting the prefix (wineboot -r) to finish what waits for it"
  DISPLAY=$user_display wineboot -r || true
  wineserver -w || true
fi
wine 'T:\sample_suite.exe' report || true
list_changes || true
echo "sample-install: the prefix stays in $WINEPREFIX to look at"
