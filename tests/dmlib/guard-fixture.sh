#!/usr/bin/env bash
# Other spellings of the prefix's own folders for the removal guard's tests, made from
# the Unix side because Wine makes neither links nor drive letters from a program:
#   W:                   a second drive letter for the prefix's drive C:
#   C:\dmlib-guard\      links to the Windows folder, the system folder and the root
#                        of the scratch drive S:, a tree that holds a link "x" to a
#                        folder beside the tree and a link "system32", and a link
#                        "lone-link" to that folder too, for the case that removes it
# Usage: guard-fixture.sh setup|cleanup   (inside the sandboxed prefix of the test run)
set -euo pipefail

if [ -z "${WINEPREFIX:-}" ] || [ ! -e "$WINEPREFIX/dosdevices/t:" ] ||
   [ -e "$WINEPREFIX/dosdevices/z:" ]; then
  echo "guard-fixture: no sandboxed prefix; run the tests through tests/support/run-wine-tests" >&2
  exit 2
fi
devices=$WINEPREFIX/dosdevices
folder=$WINEPREFIX/drive_c/dmlib-guard

cleanup() {
  # Only what setup made: the links are removed as links, never followed.
  [ -L "$devices/w:" ] && rm -f "$devices/w:"
  if [ -d "$folder" ]; then
    find "$folder" -type l -delete
    rm -rf "$folder"
  fi
}

case ${1:-} in
  setup)
    cleanup
    if [ -e "$devices/w:" ]; then
      echo "guard-fixture: drive W: is taken already" >&2
      exit 1
    fi
    ln -s ../drive_c "$devices/w:"
    mkdir -p "$folder/beside" "$folder/tree"
    ln -s ../windows "$folder/windows"
    ln -s ../windows/system32 "$folder/system32"
    ln -s "$(readlink -f "$devices/s:")" "$folder/scratch-root"
    ln -s ../beside "$folder/tree/x"
    ln -s beside "$folder/lone-link"
    ln -s ../../windows/system32 "$folder/tree/system32"
    ;;
  cleanup) cleanup ;;
  *) echo "usage: guard-fixture.sh setup|cleanup" >&2; exit 2 ;;
esac
