#!/usr/bin/env bash
# Prints the figures of the benchmarks: the skyline's (one Frame natively, one DrawFrame
# through the module under Wine) and the removal guard's, under Wine in a sandboxed
# scratch prefix.
# Usage: run-benchmarks.sh NATIVE_BUILD WIN32_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
native=$(cd "${1:?usage: run-benchmarks.sh NATIVE_BUILD WIN32_BUILD}" && pwd -P)
win32=$(cd "${2:?usage: run-benchmarks.sh NATIVE_BUILD WIN32_BUILD}" && pwd -P)

"$native/benchmarks/bench_frame"

scratch=$win32/bench-sandbox
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cp "$win32/bin/bench_drawframe.exe" "$win32/bin/Towerlight.dm" "$win32/bin/bench_remtree.exe" \
  "$scratch/bin/"
# shellcheck source=../scripts/wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch" >/dev/null
(cd "$scratch/bin" && wine 'T:\bench_drawframe.exe' 'T:\Towerlight.dm')
(cd "$scratch/bin" && wine 'T:\bench_remtree.exe')
