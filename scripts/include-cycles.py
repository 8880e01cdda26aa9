#!/usr/bin/env python3
"""Prints the folder-level include cycles under app/ and exits 1 when there is one.

A folder depends on another when one of its files includes "other/...". Folders that reach each
other through such includes (strongly connected, more than one folder) form a cycle; each is
printed with one include that closes it, so the arrow to turn around is easy to find.
"""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app")
include = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.M)

folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
edges = {f: {} for f in folders}
for folder in folders:
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for target in include.findall(f.read()):
                    if target != folder and target in edges:
                        edges[folder].setdefault(target, os.path.relpath(path, os.path.dirname(root)))

# Tarjan's strongly connected components.
index, low, on_stack, stack, components = {}, {}, set(), [], []
counter = [0]


def visit(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on_stack.add(v)
    for w in edges[v]:
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            components.append(sorted(component))


sys.setrecursionlimit(10000)
for f in folders:
    if f not in index:
        visit(f)

for component in components:
    print("include cycle: " + " <-> ".join(component))
    for a in component:
        for b, where in sorted(edges[a].items()):
            if b in component:
                print(f"  {a} -> {b}  (first in {where})")
if not components:
    print("no include cycles under app/")
sys.exit(1 if components else 0)
