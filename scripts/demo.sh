#!/usr/bin/env bash
# The demonstration: shows what the deliverables do.  Grows with the components.
set -euo pipefail
echo "== demo: deliverables in dist/"
ls "$(cd "$(dirname "$0")/.." && pwd -P)/dist"
