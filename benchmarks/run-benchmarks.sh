#!/usr/bin/env bash
# Prints the figures of the benchmarks: the skyline's (one Frame natively, one DrawFrame
# through the module under Wine), the removal guard's, the screen saver's processor time
# while it plays, and the uninstaller's (files; folders and system edits; the whole program
# in a warm session), and an installation through setup.exe against a bare copy loop, under
# Wine in sandboxed scratch prefixes.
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
  "$win32/bin/bench_saver_cpu.exe" "$win32/bin/Duskmere.scr" "$win32/bin/bench_uninstall.exe" \
  "$scratch/bin/"
# shellcheck source=../scripts/wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch" >/dev/null
(cd "$scratch/bin" && wine 'T:\bench_drawframe.exe' 'T:\Towerlight.dm')
(cd "$scratch/bin" && wine 'T:\bench_remtree.exe')

# The screen saver's processor time while it plays: its own process's, Wine's server's
# and the display server's, each as a share of one core.
# shellcheck source=saver-cpu.sh
. "$root/benchmarks/saver-cpu.sh"
bench_saver_cpu "$scratch/bin" 10

# The uninstaller: load and removal of N files in N / 100 packages against a bare
# DeleteFileA loop over the same files, each step its own process from a stopped
# wineserver.  Each figure is the least of BENCH_UNINSTALL_RUNS runs (3), since other
# work on the machine only ever adds time.  BENCH_UNINSTALL_SIZES chooses the N.
bench_dir='C:\bench-uninstall'
bench_unix=$WINEPREFIX/drive_c/bench-uninstall
# One step of a benchmark as its own process, from a stopped wineserver.
wine_step() {
  (cd "$scratch/bin" && wine "$@")
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
}
bench_step() { wine_step 'T:\bench_uninstall.exe' "$@"; }
# A total against the one of the N before, or "-" for the first N.
growth() {
  awk -v t="$1" -v p="$2" 'BEGIN {if (p == "") print "-"; else printf "%.2fx", t / p}'
}
least() {
  awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b + 0 < a + 0) print b; else print a}'
}
echo
echo "uninstall: N files in N/100 packages, both data files, half the entries in both"
printf '%8s %9s %9s %10s %9s %9s %12s\n' N load_s remove_s partial_s floor_s ratio growth
previous_total=""
for n in ${BENCH_UNINSTALL_SIZES:-1000 10000 50000}; do
  load="" remove="" partial="" floor=""
  for _ in $(seq "${BENCH_UNINSTALL_RUNS:-3}"); do
    rm -rf "$bench_unix"
    bench_step layout "$n" "$bench_dir" >/dev/null
    figures=$(bench_step uninstall "$n" "$bench_dir")
    rm -rf "$bench_unix"
    bench_step layout "$n" "$bench_dir" >/dev/null
    partial=$(least "$partial" \
      "$(bench_step partial "$n" "$bench_dir" | awk '/^remove/ {print $2}')")
    bench_step layout "$n" "$bench_dir" >/dev/null
    load=$(least "$load" "$(echo "$figures" | awk '/^load/ {print $2}')")
    remove=$(least "$remove" "$(echo "$figures" | awk '/^remove/ {print $2}')")
    floor=$(least "$floor" "$(bench_step floor "$n" "$bench_dir" | awk '/^floor/ {print $2}')")
  done
  rm -rf "$bench_unix"
  total=$(awk -v a="$load" -v b="$remove" 'BEGIN {print a + b}')
  ratio=$(awk -v t="$total" -v f="$floor" 'BEGIN {printf "%.2f", t / f}')
  growth=$(growth "$total" "$previous_total")
  printf '%8s %9s %9s %10s %9s %9s %12s\n' "$n" "$load" "$remove" "$partial" "$floor" "$ratio" \
    "$growth"
  previous_total=$total
done
echo "partial: the removal when the first package stays (its 100 files are kept, every other"
echo "file is checked against them); ratio: (load + removal) / floor; growth: load + removal"
echo "against the N before"

# Folders: 200 folders of one package listed to go with all they hold, against the same
# folders listed to go when empty; the guard's set and the ownership check are the
# difference.  And the ownership check of one folder that holds all of the N files.
echo
echo "folders: 200 folders of one package, N files in them, removed after their files"
printf '%8s %12s %11s %9s %13s\n' N always_s plain_s ratio ownership_s
for n in ${BENCH_FOLDER_SIZES:-1000 10000}; do
  always="" plain="" ownership=""
  for _ in $(seq "${BENCH_UNINSTALL_RUNS:-3}"); do
    rm -rf "$bench_unix"
    bench_step layout-always "$n" "$bench_dir" >/dev/null
    ownership=$(least "$ownership" \
      "$(bench_step ownership "$n" "$bench_dir" | awk '/^ownership/ {print $2}')")
    always=$(least "$always" \
      "$(bench_step folders "$n" "$bench_dir" | awk '/^folders/ {print $2}')")
    rm -rf "$bench_unix"
    bench_step layout-plain "$n" "$bench_dir" >/dev/null
    plain=$(least "$plain" "$(bench_step folders "$n" "$bench_dir" | awk '/^folders/ {print $2}')")
  done
  rm -rf "$bench_unix"
  ratio=$(awk -v a="$always" -v p="$plain" 'BEGIN {printf "%.2f", a / p}')
  printf '%8s %12s %11s %9s %13s\n' "$n" "$always" "$plain" "$ratio" "$ownership"
done
echo "ownership: the check of the folder that holds all N files and the 200 folders"

# The same payload through the whole program: uninstall.exe (the stripped deliverable)
# in the payload's folder, driven without a person through a complete uninstall, against
# the floor; each step its own process from a stopped wineserver, the least of the runs.
cp "$win32/bin/dist/uninstall.exe" "$win32/bin/bench_uninstall_program.exe" "$scratch/bin/"
echo
echo "uninstall.exe, complete uninstall of N files in N/100 packages, driven"
printf '%8s %8s %8s %9s %8s %11s %9s %7s\n' N work_s load_s remove_s exit_s selfdelete_s floor_s ratio
for n in ${BENCH_PROGRAM_SIZES:-10000}; do
  work="" load="" remove="" quit="" selfdelete="" floor=""
  for _ in $(seq "${BENCH_UNINSTALL_RUNS:-3}"); do
    rm -rf "$bench_unix"
    bench_step layout "$n" "$bench_dir" >/dev/null
    cp "$scratch/bin/uninstall.exe" "$bench_unix/"
    figures=$( (cd "$scratch/bin" && wine 'T:\bench_uninstall_program.exe' "$bench_dir") )
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    figure() { echo "$figures" | awk -v k="$1" '$1 == k {print $2}'; }
    work=$(least "$work" "$(figure work)")
    load=$(least "$load" "$(figure load)")
    remove=$(least "$remove" "$(figure remove)")
    quit=$(least "$quit" "$(figure exit)")
    selfdelete=$(least "$selfdelete" "$(figure selfdelete)")
    rm -rf "$bench_unix"
    bench_step layout "$n" "$bench_dir" >/dev/null
    floor=$(least "$floor" "$(bench_step floor "$n" "$bench_dir" | awk '/^floor/ {print $2}')")
  done
  rm -rf "$bench_unix"
  ratio=$(awk -v w="$work" -v f="$floor" 'BEGIN {printf "%.2f", w / f}')
  printf '%8s %8s %8s %9s %8s %11s %9s %7s\n' "$n" "$work" "$load" "$remove" "$quit" \
    "$selfdelete" "$floor" "$ratio"
done
echo "work: from the confirmation to the final message (load, then removal with its"
echo "progress updates and the clean-up); exit: the message answered to the program's end;"
echo "selfdelete: its end to its folder gone; ratio: work / floor"

# The uninstaller's folders and system edits: N of each in N / 40 packages, both data
# files, half the entries in both; each step its own process from a stopped wineserver.
# The layout replaces the scratch prefix's system.ini.  BENCH_EDITS_SIZES chooses the N.
# It runs from a folder of its own, as the uninstaller does: from a drive's root the
# program folder would read as drive-relative, and the removal guard refuses every folder.
mkdir -p "$scratch/bin/edits"
cp "$win32/bin/bench_edits.exe" "$scratch/bin/edits/"
edits_dir='C:\bench-edits'
edits_unix=$WINEPREFIX/drive_c/bench-edits
edits_step() { wine_step 'T:\edits\bench_edits.exe' "$@"; }
echo
echo "folders and system edits: N of each in N/40 packages, both data files, half in both"
printf '%8s %9s %9s %10s %9s %12s\n' N load_s edits_s folders_s floor_s growth
previous_total=""
for n in ${BENCH_EDITS_SIZES:-1000 4000 16000}; do
  rm -rf "$edits_unix"
  edits_step layout "$n" "$edits_dir" >/dev/null
  figures=$(edits_step run "$n" "$edits_dir")
  rm -rf "$edits_unix"
  edits_step layout "$n" "$edits_dir" >/dev/null
  floor=$(edits_step floor "$n" "$edits_dir" | awk '/^floor/ {print $2}')
  rm -rf "$edits_unix"
  load=$(echo "$figures" | awk '/^load/ {print $2}')
  edits=$(echo "$figures" | awk '/^edits/ {print $2}')
  folders=$(echo "$figures" | awk '/^folders/ {print $2}')
  total=$(awk -v a="$load" -v b="$edits" -v c="$folders" 'BEGIN {print a + b + c}')
  growth=$(growth "$total" "$previous_total")
  printf '%8s %9s %9s %10s %9s %12s\n' "$n" "$load" "$edits" "$folders" "$floor" "$growth"
  previous_total=$total
done
echo "floor: RemoveDirectoryA alone over the same folders; growth: the three steps together"
echo "against the N before (N grows 4x)"

# What judging a registry key as the installation's costs: a key below a vendor (its
# path alone), and a class whose two values name a file of the program folder and one
# that a tree of N files lists last.
echo
echo "registry ownership per key, with a tree of N files"
printf '%8s %12s %13s\n' N hive_key_us class_key_us
for n in ${BENCH_OWNERSHIP_SIZES:-10000}; do
  figures=$(edits_step ownership "$n" "$edits_dir")
  printf '%8s %12s %13s\n' "$n" "$(echo "$figures" | awk '/^hive_key_us/ {print $2}')" \
    "$(echo "$figures" | awk '/^class_key_us/ {print $2}')"
done

# An installation: setup.exe /S from the media the build laid out, against CopyFileA.
# BENCH_SETUP_SIZES chooses the N.
echo
echo "setup: the suite's payload and N files of 64 KB installed silently"
cp "$win32/bin/bench_setup.exe" "$scratch/bin/"
rm -rf "$scratch/bin/media"
cp -r "$win32/bin/media" "$scratch/bin/media"
(cd "$scratch/bin" && wine 'T:\bench_setup.exe' 'T:\media' 'C:\bench-setup' ${BENCH_SETUP_SIZES:-100 1000})

# The whole program in one warm session, and the traps, in a sandbox of its own.
wine_sandbox_stop
bash "$root/benchmarks/run-program-session.sh" "$win32"
