#!/usr/bin/env bash
# The whole uninstaller against a bare DeleteFileA loop in one warm Wine session (one
# persistent wineserver, unmanaged windows as the sandbox sets them), and the traps that
# once made it slow.  Every timed run starts from a payload laid out afresh; the program
# and the loop alternate, BENCH_SESSION_RUNS (5) runs each, and a figure is the median
# with the least and the most in brackets.  Printed as one table.
# Usage: run-program-session.sh WIN32_BUILD
#   BENCH_SESSION_SIZES  the N of the whole-program rows (1000 10000 50000)
#   BENCH_SESSION_BIN    a folder whose uninstall.exe, bench_uninstall.exe and
#                        bench_edits.exe are measured instead of the build's (an older
#                        build, for figures before a change)
#   BENCH_SESSION_SCRATCH  the folder of the sandboxed prefix (WIN32_BUILD/bench-session)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
win32=$(cd "${1:?usage: run-program-session.sh WIN32_BUILD}" && pwd -P)
runs=${BENCH_SESSION_RUNS:-5}
measured=${BENCH_SESSION_BIN:-$win32/bin}

scratch=${BENCH_SESSION_SCRATCH:-$win32/bench-session}
rm -rf "$scratch"
mkdir -p "$scratch/bin/edits"
cp "$win32/bin/bench_uninstall_program.exe" "$win32/bin/bench_trivial.exe" "$scratch/bin/"
cp "$measured/bench_uninstall.exe" "$scratch/bin/"
cp "$measured/bench_edits.exe" "$scratch/bin/edits/"
if [ -e "$measured/dist/uninstall.exe" ]; then
  cp "$measured/dist/uninstall.exe" "$scratch/bin/"
else
  cp "$measured/uninstall.exe" "$scratch/bin/"
fi
# shellcheck source=../scripts/wine-sandbox.sh
. "$root/scripts/wine-sandbox.sh"
wine_sandbox_start "$scratch" >/dev/null
# One server for the whole session, kept alive between the processes: warm, as a user's
# desktop session is.
wineserver -p
in_bin() { (cd "$scratch/bin" && wine "$@") | tr -d '\r'; }
in_bin 'T:\bench_uninstall.exe' >/dev/null 2>&1 || true  # warms the loader and the server

payload='C:\bench-session'
payload_unix=$WINEPREFIX/drive_c/bench-session
fresh() { rm -rf "$payload_unix" "$payload_unix.bat"; }
# "name seconds" lines: the value of one name.
value() { awk -v k="$1" '$1 == k {print $2}'; }
# Median (least-most) of the numbers on stdin.
spread() {
  sort -g | awk '{v[NR] = $1}
    END {if (NR == 0) {print "-"; exit}
         m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
         printf "%.3f (%.3f-%.3f)\n", m, v[1], v[NR]}'
}
median() { spread | awk '{print $1}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "-"}'; }
# The self-deleting batch writes its echo to the same output, sometimes in front of a
# figure on its line.
figures_only() { grep -aoE '[a-z_]+ -?[0-9]+\.[0-9]+$' || true; }
phases="start_to_dialog answering to_loading loading removal clean_up message_to_exit exit_to_gone"

# One program run, one loop run: the figures of each into files of this N.
program_run() {
  fresh
  in_bin 'T:\bench_uninstall.exe' layout "$1" "$payload" >/dev/null
  cp "$scratch/bin/uninstall.exe" "$payload_unix/"
  in_bin 'T:\bench_uninstall_program.exe' "$payload" | figures_only
}
loop_run() {
  fresh
  in_bin 'T:\bench_uninstall.exe' layout "$1" "$payload" >/dev/null
  in_bin 'T:\bench_uninstall.exe' floor "$1" "$payload" | value floor
}
trivial_run() {
  fresh
  mkdir -p "$payload_unix"
  cp "$scratch/bin/bench_trivial.exe" "$payload_unix/"
  in_bin 'T:\bench_uninstall_program.exe' --trivial "$payload" | figures_only
}

work=$scratch/figures
mkdir -p "$work"
echo "whole program in one warm session: median (least-most) of $runs runs, seconds"
printf '%-34s %-22s %-22s %7s\n' case measured against ratio
for n in ${BENCH_SESSION_SIZES:-1000 10000 50000}; do
  : >"$work/program" ; : >"$work/loop"
  for _ in $(seq "$runs"); do
    program_run "$n" >>"$work/program"
    loop_run "$n" >>"$work/loop"
  done
  total=$(value total <"$work/program" | spread)
  loop=$(spread <"$work/loop")
  printf '%-34s %-22s %-22s %7s\n' "uninstall.exe, $n files / loop" "$total" "$loop" \
    "$(ratio "${total%% *}" "${loop%% *}")"
  # The removal phase against the loop over the same files.
  removal=$(value removal <"$work/program" | spread)
  printf '%-34s %-22s %-22s %7s\n' "  removal phase / loop" "$removal" "$loop" \
    "$(ratio "${removal%% *}" "${loop%% *}")"
  for phase in $phases; do
    [ "$phase" = removal ] && continue
    printf '%-34s %-22s\n' "  $phase" "$(value "$phase" <"$work/program" | spread)"
  done
done
fresh
: >"$work/trivial"
for _ in $(seq "$runs"); do trivial_run >>"$work/trivial"; done
for phase in start_to_dialog message_to_exit exit_to_gone; do
  printf '%-34s %-22s\n' "trivial program: $phase" "$(value "$phase" <"$work/trivial" | spread)"
done

# The traps, each against the same work without the trap.
edits_run() { (cd "$scratch/bin/edits" && wine 'T:\edits\bench_edits.exe' "$@") | tr -d '\r'; }
trap_pair() {  # label, then two commands each printing one figure
  local label=$1 a b
  a=$(for _ in $(seq "$runs"); do eval "$2"; done | spread)
  b=$(for _ in $(seq "$runs"); do eval "$3"; done | spread)
  printf '%-34s %-22s %-22s %7s\n' "$label" "$a" "$b" "$(ratio "${a%% *}" "${b%% *}")"
}
trap_folders() {
  fresh; rm -rf "$scratch/bin/edits/trap"
  edits_run "layout-$1" 200 "$payload" >/dev/null
  edits_run folders 200 "$payload" | value folders
}
trap_load() {
  fresh
  in_bin 'T:\bench_uninstall.exe' "layout-$1" 8000 "$payload" >/dev/null
  in_bin 'T:\bench_uninstall.exe' load 8000 "$payload" | value load
}
# The profile functions' own cost of the sibling packages' sections: one read each.
trap_sections() {
  fresh
  in_bin 'T:\bench_uninstall.exe' layout-siblings 8000 "$payload" >/dev/null
  in_bin 'T:\bench_uninstall.exe' sections 8000 "$payload" | value sections
}
trap_section() { fresh; edits_run section "$1" "$payload" | value section; }
trap_load_both() {
  fresh
  in_bin 'T:\bench_uninstall.exe' layout 10000 "$payload" >/dev/null
  in_bin 'T:\bench_uninstall.exe' load 10000 "$payload" | value load
}
trap_pair "200 removeAlways / 200 plain" "trap_folders always" "trap_folders plain"
trap_pair "8,000 siblings / one package" "trap_load siblings" "trap_load onepackage"
trap_pair "8,000 siblings / their sections" "trap_load siblings" "trap_sections"
trap_pair "40,000-line section / 10,000 x4" "trap_section 40000" \
  "trap_section 10000 | awk '{print 4 * \$1}'"
printf '%-34s %-22s\n' "load, 10,000 in 100 packages" \
  "$(for _ in $(seq "$runs"); do trap_load_both; done | spread)"
fresh
echo "ratio: measured / against.  The phases are read from the program's own windows: the"
echo "option dialog, the progress dialog's lines (polled every 20 ms), the final message,"
echo "the process's end and its folder gone.  answering is the driver's own clicks."
