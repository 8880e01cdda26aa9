#!/usr/bin/env python3
"""Prints how long each test entry of a ctest run took against its time limit.

    scripts/test-times.py <build folder> <junit file written by ctest --output-junit>

An entry that used more than half its limit is marked: on a busy machine it is the next to fail,
and a test that nears its limit under load is a bug to fix like a failing one. The table goes to
standard output, longest share first; the script always exits 0 (the run's own status is ctest's).
"""
import json
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def limits(build):
    """Each entry's TIMEOUT property, in seconds, as ctest lists it."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                             text=True, check=False)
    try:
        tests = json.loads(listing.stdout).get("tests", [])
    except json.JSONDecodeError:
        return {}
    found = {}
    for test in tests:
        for prop in test.get("properties", []):
            if prop.get("name") == "TIMEOUT":
                found[test.get("name")] = float(prop.get("value"))
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 0
    build, junit = sys.argv[1], sys.argv[2]
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"test-times: no timings ({error})")
        return 0
    limit_of = limits(build)
    rows = []
    for case in cases:
        name = case.get("name")
        seconds = float(case.get("time") or 0)
        limit = limit_of.get(name)
        status = case.get("status") or ("failed" if case.find("failure") is not None else "run")
        rows.append((seconds / limit if limit else 0.0, name, seconds, limit, status))
    rows.sort(reverse=True)
    over = [row for row in rows if row[0] > 0.5]
    print(f"test-times: {len(rows)} entries, {len(over)} over half their limit")
    for share, name, seconds, limit, status in rows:
        mark = "  OVER HALF" if share > 0.5 else ""
        shown = f"{limit:6.0f} s" if limit else "     - s"
        print(f"  {seconds:7.1f} s of {shown} ({share * 100:3.0f} %)  {name} [{status}]{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
