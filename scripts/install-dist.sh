#!/usr/bin/env bash
# Puts the deliverables of a cross build tree into a folder, stripped of their debug
# sections (the build tree keeps the unstripped copies for the debugger), and prints
# each one's size beside the size it has in the build tree.  The setup media, with
# copies of the same deliverables, go into its folder "media".
#   install-dist.sh WIN32_BUILD_DIR DEST
set -euo pipefail

build=${1:?usage: install-dist.sh WIN32_BUILD_DIR DEST}
dest=${2:?usage: install-dist.sh WIN32_BUILD_DIR DEST}

rm -rf "$dest"
mkdir -p "$dest"
cmake --install "$build" --prefix "$dest" --strip >/dev/null
bash "$(dirname "$0")/lay-out-media.sh" "$dest" "$dest/media"

printf '%-16s %10s %14s\n' deliverable bytes unstripped
for file in "$dest"/*; do
  [ -f "$file" ] || continue
  name=$(basename "$file")
  unstripped=$(stat -c %s "$build/bin/$name" 2>/dev/null || echo -)
  printf '%-16s %10s %14s\n' "$name" "$(stat -c %s "$file")" "$unstripped"
done
