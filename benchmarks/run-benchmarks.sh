#!/usr/bin/env bash
# Prints the figures of the benchmarks: the skyline's (one Frame natively, one DrawFrame
# through the module under Wine), the removal guard's, and the screen saver's processor
# time while it plays, under Wine in a sandboxed scratch prefix.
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
  "$win32/bin/bench_saver_cpu.exe" "$win32/bin/Duskmere.scr" "$scratch/bin/"
# shellcheck source=../scripts/wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch" >/dev/null
(cd "$scratch/bin" && wine 'T:\bench_drawframe.exe' 'T:\Towerlight.dm')
(cd "$scratch/bin" && wine 'T:\bench_remtree.exe')

# The screen saver's processor time while it plays: its own process's, and the display
# server's, where every step's blit is drawn, each as a share of one core.
ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
(cd "$scratch/bin" && wine 'T:\bench_saver_cpu.exe' 'T:\Duskmere.scr' 10) |
  while read -r mark steps size; do
    size=${size%$'\r'}
    case $mark in
      measure)
        saver_pid=$(pgrep -f 'Duskmere\.scr /s' | head -n 1)
        saver_before=$(ticks_of "$saver_pid")
        xvfb_before=$(ticks_of "$wine_sandbox_xvfb_pid")
        measured_size=$size
        started=$(date +%s%N) ;;
      done)
        awk -v saver="$(( $(ticks_of "$saver_pid") - saver_before ))" \
            -v xvfb="$(( $(ticks_of "$wine_sandbox_xvfb_pid") - xvfb_before ))" \
            -v hz="$(getconf CLK_TCK)" -v ns="$(( $(date +%s%N) - started ))" \
            -v steps="$steps" -v size="$measured_size" \
            'BEGIN { s = ns / 1e9;
                     printf "saver /s, Towerlight, %s, %3d steps a second: ", size, steps;
                     printf "saver %.2f %%, display server %.2f %% of one core\n",
                            100 * saver / hz / s, 100 * xvfb / hz / s }' ;;
      *) echo "$mark $steps $size" ;;
    esac
  done
