# Sourced by the two README commands: configures and builds the build trees.
#   dm_build_native, dm_build_win32, dm_build_fuzz

dm_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
dm_jobs=$(nproc)
# The three trees live in build/ unless DM_BUILD_ROOT names another folder.
dm_build_root=${DM_BUILD_ROOT:-$dm_root/build}

# Each tree is the configure preset of the same name in CMakePresets.json; only the
# folder can be moved.
dm_configure() {
  local tree=$1
  cmake -S "$dm_root" --preset "$tree" -B "$dm_build_root/$tree" >/dev/null
}

dm_build_tree() {
  dm_configure "$1" && cmake --build "$dm_build_root/$1" -j "$dm_jobs"
}

dm_build_native() {
  echo "== build: native tree"
  dm_build_tree native
}

dm_build_win32() {
  echo "== build: win32 tree"
  dm_build_tree win32
}

dm_build_fuzz() {
  echo "== build: fuzz tree (clang)"
  dm_build_tree fuzz
}

dm_install_dist() {
  echo "== dist: deliverables (stripped)"
  bash "$dm_root/scripts/install-dist.sh" "$dm_build_root/win32" "$dm_root/dist"
}
