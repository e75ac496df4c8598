#!/usr/bin/env bash
# The demonstration: shows what the deliverables do.  Runs after build.sh has built the
# trees and filled dist/:
#   - the skyline preview of a few thousand frames, drawn natively (PNG and animated GIF);
#   - the module as the saver host loads it under Wine: its controls and about text, and
#     a PNG of what it drew;
#   - with a display (DISPLAY set), the module playing in a window for a few seconds;
#   - the screen saver's settings dialog (English, German) with its live preview, and its
#     full screen, as pictures in dist/screenshots/saver/;
#   - the suite installed from dist/media by setup.exe, its pages worked without a person,
#     components added and removed through the uninstaller and everything taken off
#     again, with a screenshot of each page in dist/screenshots/setup/;
#   - a complete uninstall of the sample installation, driven without a person, with a
#     screenshot of each dialog in dist/screenshots/ and the list of what went and stayed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
build=${DM_BUILD_ROOT:-$root/build}
dist=$root/dist
user_display=${DISPLAY:-}

echo "== demo: deliverables in dist/"
ls "$dist"

echo "== demo: skyline preview, 3000 frames"
"$build/native/tools/preview/skyline-preview" "$dist/skyline-preview.png" \
  "$dist/skyline-preview.gif" --frames 3000

echo "== demo: Towerlight.dm in the saver host under Wine"
# A scratch prefix of its own, sandboxed as the tests' are; the module comes from dist/.
scratch=$build/demo
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cp "$dist/Towerlight.dm" "$build/win32/bin/saverhost.exe" "$scratch/bin/"
# shellcheck source=wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch"
cd "$scratch/bin"
wine 'T:\saverhost.exe' 'T:\Towerlight.dm' --list
wine 'T:\saverhost.exe' 'T:\Towerlight.dm' --render 'T:\skyline-saverhost.png' --frames 3000
cp "$scratch/bin/skyline-saverhost.png" "$dist/"

if [ -n "$user_display" ]; then
  echo "== demo: playing in a window on $user_display for 6 seconds"
  DISPLAY=$user_display wine 'T:\saverhost.exe' 'T:\Towerlight.dm' --play --seconds 6 ||
    echo "demo: could not open a window on $user_display"
fi
echo "== demo: Duskmere.scr: its settings dialog and its full screen"
bash "$root/scripts/saver-demo.sh" "$dist/screenshots/saver"

echo "== demo: setup.exe installs the suite from dist/media; the uninstaller takes it off"
bash "$root/scripts/setup-demo.sh" "$dist/screenshots/setup"

echo "== demo: uninstall.exe takes the sample installation off a sandboxed prefix"
bash "$root/scripts/sample-install.sh" --demo "$dist/screenshots"

echo "== demo: pictures in dist/: skyline-preview.png, skyline-preview.gif, skyline-saverhost.png"
echo "== demo: the uninstaller's dialogs on its way in dist/screenshots/, setup's pages in"
echo "   dist/screenshots/setup/, the saver's settings and full screen in dist/screenshots/saver/"
