#!/usr/bin/env bash
# Checks that every tracked C and C++ source is named in a CMakeLists.txt: targets list
# their sources by name, so a file that no build file names is built by no tree, and a
# test file of it would be left out of the run without a word.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root" || exit 1
mapfile -t build_files < <(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt')
unnamed=0
while read -r source; do
  name=$(basename "$source")
  # A build file names NAME.cpp, or the stem alone where a loop adds the suffix.
  if ! grep -qwF -e "$name" -e "${name%.*}" "${build_files[@]}"; then
    echo "sources: $source is named in no CMakeLists.txt"
    unnamed=1
  fi
done < <(git ls-files '*.cpp' '*.c')
if [ "$unnamed" = 0 ]; then
  echo "sources: every source is named in a build file"
fi
exit "$unnamed"
