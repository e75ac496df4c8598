#!/usr/bin/env bash
# The screen saver as a user meets it, without a person, in a sandboxed prefix of its own:
# its settings dialog in English and in German, with the live preview playing, and the
# full screen, each saved as a picture into DIR (settings-en.png, settings-de.png,
# screen-en.png).  The saver's own tests drive it, against the deliverables of dist/.
#   saver-demo.sh DIR
# Needs the build (scripts/build.sh): dist/ and the saver's test program.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
build=${DM_BUILD_ROOT:-$root/build}
shots=${1:?usage: saver-demo.sh SCREENSHOT_DIR}
mkdir -p "$shots"
shots=$(cd "$shots" && pwd -P)

scratch=$build/saver-demo
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cp "$root/dist/Duskmere.scr" "$root/dist/Towerlight.dm" "$build/win32/bin/saver_tests_win32.exe" \
  "$scratch/bin/"

# shellcheck source=wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch"
cd "$scratch/bin"
status=0
wine 'T:\saver_tests_win32.exe' \
  --gtest_filter='SaverTest.TheSettingsPreviewShowsTowerlightsSkyline:SaverTest.ScreenRunPlaysTowerlight' ||
  status=$?
LC_ALL=de_DE.UTF-8 wine 'T:\saver_tests_win32.exe' \
  --gtest_filter='SaverTest.TheSettingsPreviewShowsTowerlightsSkyline' || status=$?
for shot in settings-en settings-de screen-en; do
  cp "$scratch/bin/screenshots/saver/$shot.png" "$shots/" || status=1
done
exit "$status"
