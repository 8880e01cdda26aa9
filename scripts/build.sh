#!/usr/bin/env bash
# Configures and builds one preset (debug by default).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset"
