#!/usr/bin/env bash
# Installs the suite from dist/media with setup.exe in a sandboxed prefix of its own and
# takes it off again, without a person: the pages are worked through the UI driver as
# the end-to-end test does it (install, "Add Components", "Remove Selected Components",
# complete uninstall, and a setup cancelled while it copies), with a screenshot of each
# page into DIR.
#   setup-demo.sh DIR
# Needs the build (scripts/build.sh): dist/media and the setup test program.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
build=${DM_BUILD_ROOT:-$root/build}
shots=${1:?usage: setup-demo.sh SCREENSHOT_DIR}
mkdir -p "$shots"
shots=$(cd "$shots" && pwd -P)

scratch=$build/setup-demo
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cp -r "$root/dist/media" "$scratch/bin/media"
cp "$build/win32/bin/setup_e2e_win32.exe" "$scratch/bin/"

# shellcheck source=wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch"
cd "$scratch/bin"
status=0
wine 'T:\setup_e2e_win32.exe' --gtest_filter='SetupPages.*:SetupCancel.*' || status=$?
cp "$scratch/bin/screenshots/setup/"*.png "$shots/" 2>/dev/null || true
exit "$status"
