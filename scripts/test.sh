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
# "<program>.whole" runs every case of a program in one process in a shuffled order
# (scripts/run-whole-test.sh): a failure there names the program and the seed of the order. Under
# the sanitizers a test costs several times its plain run, so without arguments the one-case
# entries ("<Suite>.<Case>") are left out: they would run every case a second time, each in a
# process of its own, and the run would no longer fit a two-core machine. Arguments go to ctest as
# they stand: "-R <regex>" runs the matching cases each alone, no filter at all of them ("-R .").
if [ $# -eq 0 ]; then
  # The programs whole, and the entries that are no GoogleTest case (the fuzzers).
  set -- -R '\.whole$|^[^.]+$'
fi
# Each entry's time against its limit is printed after the run, the longest share first: an entry
# past half its limit is marked, as the next to fail on a busier machine.
junit=$PWD/build/debug/Testing/entries.xml
mkdir -p "$(dirname "$junit")"
rm -f "$junit"
status=0
ctest --preset debug -j "$(nproc)" --schedule-random --output-junit "$junit" "$@" || status=$?
python3 scripts/test-times.py build/debug "$junit"
exit "$status"
