#!/usr/bin/env python3
"""Writes the two vector animations of the setting rows into resources/animations:
switch_red.json (an on/off switch: frames 0-30 switch on, 30-60 switch off) and
tapRipple_switch.json (a soft red halo: frames 0-30 grow in, 30-60 fade out)."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "animations")
EASE = {"i": {"x": [0.4], "y": [1]}, "o": {"x": [0.6], "y": [0]}}


def keys(values):
    """Keyframes at 0, 30 and 60 with an ease between them."""
    out = []
    for t, v in values:
        k = {"t": t, "s": v if isinstance(v, list) else [v]}
        if t != values[-1][0]:
            k.update(EASE)
        out.append(k)
    return {"a": 1, "k": out}


def static(v):
    return {"a": 0, "k": v}


def transform(p=(0, 0)):
    return {"ty": "tr", "p": static(list(p)), "a": static([0, 0]), "s": static([100, 100]),
            "r": static(0), "o": static(100), "sk": static(0), "sa": static(0)}


def layer(index, name, shapes, position, scale=None, opacity=None):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ao": 0,
            "ks": {"o": opacity or static(100), "r": static(0), "p": position, "a": static([0, 0, 0]),
                   "s": scale or static([100, 100, 100])},
            "shapes": [{"ty": "gr", "nm": name, "it": shapes + [transform()]}],
            "ip": 0, "op": 60, "st": 0, "bm": 0}


def document(name, w, h, layers):
    return {"v": "5.5.2", "fr": 60, "ip": 0, "op": 60, "w": w, "h": h, "nm": name, "ddd": 0,
            "assets": [], "layers": layers}


GREY = [0.847, 0.859, 0.898, 1]
RED = [1, 0.247, 0, 1]

switch = document("switch_red", 128, 94, [
    layer(1, "knob", [
        {"ty": "el", "d": 1, "s": static([44, 44]), "p": static([0, 0]), "nm": "knob"},
        {"ty": "fl", "c": static([1, 1, 1, 1]), "o": static(100), "r": 1, "nm": "white"},
    ], keys([(0, [40, 47, 0]), (30, [88, 47, 0]), (60, [40, 47, 0])])),
    layer(2, "track", [
        {"ty": "rc", "d": 1, "s": static([100, 52]), "p": static([0, 0]), "r": static(26), "nm": "track"},
        {"ty": "fl", "c": keys([(0, GREY), (30, RED), (60, GREY)]), "o": static(100), "r": 1, "nm": "fill"},
    ], static([64, 47, 0])),
])

ripple = document("tapRipple_switch", 100, 100, [
    layer(1, "halo", [
        {"ty": "el", "d": 1, "s": static([100, 100]), "p": static([0, 0]), "nm": "halo"},
        {"ty": "fl", "c": static(RED), "o": static(100), "r": 1, "nm": "red"},
    ], static([50, 50, 0]),
        scale=keys([(0, [60, 60, 100]), (30, [100, 100, 100]), (60, [100, 100, 100])]),
        opacity=keys([(0, 0), (30, 14), (60, 0)])),
])

for name, doc in (("switch_red.json", switch), ("tapRipple_switch.json", ripple)):
    with open(os.path.join(ROOT, name), "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")
