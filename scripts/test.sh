#!/usr/bin/env bash
# Everything from a fresh Debian 12 machine to a full test run: packages, build, every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# No folder under app/ may reach itself through includes.
python3 scripts/include-cycles.py
bash scripts/build.sh debug
export QT_QPA_PLATFORM=offscreen
# Every test once, in parallel and in any order: a test that fails under load is a bug to fix.
# Beside each case in a process of its own, "<program>.whole" runs every case of a program in one
# process in a shuffled order (scripts/run-whole-test.sh): a failure there names the program and
# the seed of the order.
ctest --preset debug -j "$(nproc)" --schedule-random "$@"
