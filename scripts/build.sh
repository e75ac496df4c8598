#!/usr/bin/env bash
# The main job: installs what is missing, builds both trees, puts the deliverables in
# dist/ and runs the demonstration.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd -P)
bash "$here/setup.sh"
# shellcheck source=build-trees.sh
. "$here/build-trees.sh"

dm_build_native
dm_build_win32
dm_install_dist
bash "$here/demo.sh"
