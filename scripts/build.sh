#!/usr/bin/env bash
# Configures and builds one preset (debug by default), all of it or the targets named after it.
#   scripts/build.sh [preset] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
shift || true
# Configured every time (quick when nothing changed), so that a tree made before the preset
# changed takes the preset's values.
cmake --preset "$preset" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi
