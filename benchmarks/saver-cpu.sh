# Sourced by run-benchmarks.sh after wine_sandbox_start: bench_saver_cpu BIN SECONDS
# prints the screen saver's processor time while it plays full screen (Towerlight on the
# sandbox's 1024x768 display) at 10, 30 and 60 steps a second: its own process, Wine's
# server and the display server (where every step's blit is drawn), each as a share of
# one core.  BIN holds the saver, the module and bench_saver_cpu.exe.  Wine reports no
# processor times of another process, so they are read here, between the marks the
# benchmark prints; processes of other prefixes on the machine are told apart by their
# WINEPREFIX.

bench_ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# The process of this prefix among those whose command line matches PATTERN.
bench_of_prefix() {
  local pid
  for pid in $(pgrep -f "$1"); do
    if tr "\0" "\n" 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
}

bench_share() {
  awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

bench_saver_cpu() {
  local bin=$1 seconds=$2
  (cd "$bin" && wine 'T:\bench_saver_cpu.exe' 'T:\Duskmere.scr' "$seconds") |
    while read -r mark steps size; do
      steps=${steps%$'\r'} size=${size%$'\r'}
      case $mark in
        measure)
          local saver_pid server_pid
          saver_pid=$(bench_of_prefix 'Duskmere\.scr /s')
          server_pid=$(bench_of_prefix 'wineserver')
          local saver_before server_before xvfb_before started measured_size=$size
          saver_before=$(bench_ticks_of "$saver_pid")
          server_before=$(bench_ticks_of "$server_pid")
          xvfb_before=$(bench_ticks_of "$wine_sandbox_xvfb_pid")
          started=$(date +%s%N) ;;
        done)
          local s saver server xvfb
          s=$(awk -v ns="$(($(date +%s%N) - started))" 'BEGIN { print ns / 1e9 }')
          saver=$(bench_share $(($(bench_ticks_of "$saver_pid") - saver_before)) "$s")
          server=$(bench_share $(($(bench_ticks_of "$server_pid") - server_before)) "$s")
          xvfb=$(bench_share $(($(bench_ticks_of "$wine_sandbox_xvfb_pid") - xvfb_before)) "$s")
          printf 'saver /s, Towerlight, %s, %3d steps a second: saver %s %%, ' \
            "$measured_size" "$steps" "$saver"
          printf 'Wine server %s %%, display server %s %%, together %s %% of one core\n' \
            "$server" "$xvfb" "$(awk -v a="$saver" -v b="$server" -v c="$xvfb" \
              'BEGIN { printf "%.2f", a + b + c }')" ;;
        *) echo "$mark $steps $size" ;;
      esac
    done
}
