#!/usr/bin/env bash
# Runs every test: the layout of the C++ sources (clang-format) and that every source is
# named in a build file, the native tests (with AddressSanitizer and UBSan), the Win32
# tests under Wine, and each fuzzer for a bounded time (FUZZ_SECONDS, 20 by default).
# Every stage runs even when an earlier one failed; the exit status is that of all.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd -P)
bash "$here/setup.sh" || exit 1
# shellcheck source=build-trees.sh
. "$here/build-trees.sh"

results=()
status=0
stage() {
  local name=$1; shift
  if "$@"; then
    results+=("$name: passed")
  else
    results+=("$name: FAILED")
    status=1
  fi
}

native_tests() {
  dm_build_native &&
    ctest --test-dir "$dm_build_root/native" --output-on-failure -j "$dm_jobs"
}
wine_tests() {
  dm_build_win32 && "$dm_root/tests/support/run-wine-tests" "$dm_build_root/win32"
}
format_check() {
  bash "$dm_root/scripts/check-format.sh"
}
sources_check() {
  bash "$dm_root/scripts/check-sources.sh"
}
fuzz_runs() {
  dm_build_fuzz && "$dm_root/tests/support/run-fuzzers" "$dm_build_root/fuzz" "${FUZZ_SECONDS:-20}"
}

stage "source layout (clang-format)" format_check
stage "sources named in the build files" sources_check
stage "native tests" native_tests
stage "win32 tests under Wine" wine_tests
stage "fuzzers" fuzz_runs

echo "== summary"
printf '%s\n' "${results[@]}"
exit "$status"
