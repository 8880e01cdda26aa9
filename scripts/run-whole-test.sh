#!/usr/bin/env bash
# Runs one test program whole, every case in one process in a shuffled order, as ctest's
# "<program>.whole" entries do beside the one-case-per-process runs: a case that leaves something
# behind for the next (a shared instance, a simulator's field, a file, a thread) fails here.
#   scripts/run-whole-test.sh <test program> [GoogleTest arguments...]
# With GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX set (the "<program>.<k>of<n>.whole" entries), the
# program runs its k-th share of the cases, shuffled the same way.
# The order comes from KORVEL_TEST_SEED when set (1..99999), else from a new seed each run; a
# failure names the program and the seed, so that the order can be run again.
set -uo pipefail
program=$1
shift
name=$(basename "$program")
entry=$name.whole
if [ -n "${GTEST_TOTAL_SHARDS:-}" ]; then
  entry=$name.$((GTEST_SHARD_INDEX + 1))of$GTEST_TOTAL_SHARDS.whole
fi
seed=${KORVEL_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
# A home of its own: nothing the program writes under the person's home outlives the run.
home=$(mktemp -d "${TMPDIR:-/tmp}/korvel-whole-XXXXXX")
trap 'rm -rf "$home"' EXIT
echo "$entry: every case in one process, shuffled with seed $seed"
HOME=$home "$program" --gtest_shuffle --gtest_random_seed="$seed" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED: $entry with seed $seed (exit status $status); again in build/debug:" >&2
  echo "  KORVEL_TEST_SEED=$seed ctest -R '^${entry//./\\.}\$' --output-on-failure" >&2
fi
exit "$status"
