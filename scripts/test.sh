#!/usr/bin/env bash
# Everything from a fresh Debian 12 machine to a full test run: packages, build, every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh debug
export QT_QPA_PLATFORM=offscreen
# A test that fails once under a loaded machine gets one more run; a real failure fails twice.
ctest --preset debug -j "$(nproc)" --repeat until-pass:2 "$@"
