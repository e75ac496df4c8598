#!/usr/bin/env bash
# Lays out the suite's setup media: setup.exe, the file "disk1" the uninstaller looks for
# before it starts setup, the package description and the payload, taken from a folder
# that holds the deliverables.
#   lay-out-media.sh DELIVERABLES_DIR MEDIA_DIR
set -euo pipefail

from=${1:?usage: lay-out-media.sh DELIVERABLES_DIR MEDIA_DIR}
media=${2:?usage: lay-out-media.sh DELIVERABLES_DIR MEDIA_DIR}
here=$(cd "$(dirname "$0")" && pwd -P)

mkdir -p "$media"
for name in setup.exe uninstall.exe Towerlight.dm Duskmere.scr relic32.dll relic16.dll; do
  cp "$from/$name" "$media/$name"
done
cp "$here/../setup/media/packages.ini" "$here/../setup/media/disk1" "$media/"
