# Sourced by the two README commands: configures and builds the build trees.
#   dm_build_native, dm_build_win32, dm_build_fuzz

dm_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
dm_jobs=$(nproc)
# The three trees live in build/ unless DM_BUILD_ROOT names another folder.
dm_build_root=${DM_BUILD_ROOT:-$dm_root/build}

dm_configure() {
  local dir=$1; shift
  cmake -S "$dm_root" -B "$dm_build_root/$dir" -G Ninja -DDM_WERROR=ON "$@" >/dev/null
}

dm_build_native() {
  echo "== build: native tree"
  dm_configure native && cmake --build "$dm_build_root/native" -j "$dm_jobs"
}

dm_build_win32() {
  echo "== build: win32 tree"
  dm_configure win32 -DCMAKE_TOOLCHAIN_FILE="$dm_root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$dm_build_root/win32" -j "$dm_jobs"
}

dm_build_fuzz() {
  echo "== build: fuzz tree (clang)"
  dm_configure fuzz -DDM_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
    cmake --build "$dm_build_root/fuzz" -j "$dm_jobs"
}

dm_install_dist() {
  echo "== dist: deliverables (stripped)"
  bash "$dm_root/scripts/install-dist.sh" "$dm_build_root/win32" "$dm_root/dist"
}
