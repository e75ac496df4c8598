#!/usr/bin/env bash
# A complete uninstall whose restart question is answered Yes: the program enables its
# shutdown right and asks the system to restart, which ends every program of the session,
# so it runs in a sandboxed prefix of its own.  The restart must delete the file left for
# it and run the RunOnce value, whose self-deletion removes the program and its folder;
# the sample's list of items then says whether everything went and everything else stayed.
# Usage: test_e2e_restart_yes.sh WIN32_BUILD_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd -P)
build=$(cd "${1:?usage: test_e2e_restart_yes.sh WIN32_BUILD_DIR}" && pwd -P)
scratch=$build/e2e-restart-yes
rm -rf "$scratch"
mkdir -p "$scratch/bin/screenshots"
cp "$build/bin/dist/uninstall.exe" "$build/bin/sample_suite.exe" "$scratch/bin/" || exit 1

# shellcheck source=../../scripts/wine-sandbox.sh
. "$here/../../scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch" >/dev/null || exit 1
cd "$scratch/bin"
wine 'T:\sample_suite.exe' lay-out 'T:\uninstall.exe' || exit 1
if ! timeout 120 wine 'T:\sample_suite.exe' uninstall-restarting 'T:\screenshots'; then
  echo "the uninstaller was not driven to its restart question"
  exit 1
fi
# The restart and the self-deletion it starts run on after the driver has ended.
timeout 120 wineserver -w
status=0
wine 'T:\sample_suite.exe' report || status=1
if grep -a -q 'Duskmere Uninstall' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"; then
  echo "the RunOnce value is still there after the restart"
  status=1
fi
exit "$status"
