#!/usr/bin/env bash
# Checks that every tracked C++ source is laid out as .clang-format says; prints the
# files that are not, with what clang-format would change.  `clang-format -i FILE` mends one.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root" || exit 1
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if clang-format --dry-run --Werror "${sources[@]}"; then
  echo "format: ${#sources[@]} sources as .clang-format says"
else
  echo "format: the sources above differ from .clang-format (clang-format -i FILE mends them)"
  exit 1
fi
