#!/usr/bin/env python3
"""Authors the pictures the catalogue's names point at, from the mode pictures already in
resources/images, and writes them as SVG files to be committed:

- resources/images/cooking/<stem>_w.svg and <stem>_w_new.svg for every mode stem ("imageUrl") of
  both catalogue tables: the mode's glyph in white on the finished card's orange disc (the
  "_new" picture set on its lighter disc);
- resources/images/settingsheets: the on/off pictures of the extras ("%@_s", "%@_n", the
  probe's "%@_s_s"), of the gear presets ("%@_s", "%@_n"), and the unit symbols
  "icon_tem_symbol_<unit>_black" / "_red".

Run it again after a mode picture or a catalogue table changes."""
import os
import plistlib
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
IMAGES = os.path.join(ROOT, "images")
ORANGE = "#FF7A2F"
RED = "#FF3F00"
GREY = "#8A8A8A"


def read(path):
    with open(path) as f:
        return f.read()


def write(folder, name, svg):
    os.makedirs(os.path.join(IMAGES, folder), exist_ok=True)
    with open(os.path.join(IMAGES, folder, name + ".svg"), "w") as f:
        f.write(svg + "\n")


def glyph(svg):
    """The drawing inside a mode picture, without its rounded background tile."""
    body = re.sub(r"^<svg[^>]*>|</svg>\s*$", "", svg.strip())
    return re.sub(r'<rect x="4" y="4" width="92" height="92" rx="26"[^>]*/>', "", body, count=1)


def recolour(body, colour):
    body = re.sub(r'stroke="#[0-9A-Fa-f]{6}"', 'stroke="%s"' % colour, body)
    return re.sub(r'fill="#[0-9A-Fa-f]{6}"', 'fill="%s"' % colour, body)


def finish_picture(body, light, dark):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">'
            '<defs><radialGradient id="g" cx="50%%" cy="40%%" r="60%%"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></radialGradient></defs>'
            '<circle cx="50" cy="50" r="46" fill="url(#g)"/>'
            '<g transform="translate(50 50) scale(0.9) translate(-50 -50)">%s</g></svg>'
            % (light, dark, recolour(body, "#FFFFFF")))


def catalogue_stems():
    stems = set()
    for unit in ("C", "F"):
        with open(os.path.join(ROOT, "plists", "KOQuil_Property_List_%s.plist" % unit), "rb") as f:
            for mode in plistlib.load(f):
                stems.add(mode["imageUrl"])
    return sorted(stems)


def catalogue_images(key):
    found = set()

    def walk(node):
        if isinstance(node, dict):
            for k, v in node.items():
                if k == key and isinstance(v, str) and v:
                    found.add(v)
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    for unit in ("C", "F"):
        with open(os.path.join(ROOT, "plists", "KOQuil_Property_List_%s.plist" % unit), "rb") as f:
            walk(plistlib.load(f))
    return sorted(found)


def icon40(body, colour, disc=None):
    back = '<circle cx="20" cy="20" r="19" fill="%s"/>' % disc if disc else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">%s%s</svg>'
            % (back, recolour(body, colour)))


def gear_glyph(level):
    """Flame bars: one for low, two for middle, three for high; toast levels use a slice."""
    bars = {"low": 1, "mid": 2, "high": 3}.get(level, 0)
    if bars == 0:
        return ('<rect x="11" y="9" width="18" height="22" rx="6" fill="none" stroke="#000000" stroke-width="2.5"/>'
                '<path d="M15 25h10" stroke="#000000" stroke-width="2.5" stroke-linecap="round"/>')
    out = []
    for i in range(3):
        x = 12 + i * 8
        h = 8 + i * 6
        filled = i < bars
        out.append('<rect x="%d" y="%d" width="5" height="%d" rx="2.5" fill="%s" stroke="#000000" stroke-width="1.5"/>'
                   % (x, 30 - h, h, "#000000" if filled else "none"))
    return "".join(out)


def unit_symbol(unit, colour):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30" viewBox="0 0 30 30">'
            '<circle cx="6" cy="7" r="3.2" fill="none" stroke="%s" stroke-width="2"/>'
            '<text x="11" y="23" font-family="sans-serif" font-size="19" fill="%s">%s</text></svg>'
            % (colour, colour, unit))


def main():
    for stem in catalogue_stems():
        plain = glyph(read(os.path.join(IMAGES, "modes", stem + "_n.svg")))
        new = glyph(read(os.path.join(IMAGES, "modes", stem + "_n_new.svg")))
        write("cooking", stem + "_w", finish_picture(plain, "#FFA15F", ORANGE))
        write("cooking", stem + "_w_new", finish_picture(new, "#FFB98A", "#FF8F4F"))

    for stem in catalogue_images("moreSetImg"):
        body = glyph(read(os.path.join(IMAGES, "modes", stem + "_s_new.svg")))
        write("settingsheets", stem + "_s", icon40(body, RED))
        write("settingsheets", stem + "_n", icon40(body, GREY))
        if stem.endswith("_probe"):
            # The probe's item shows its target temperature in red over the icon while on: a
            # white disc in a red ring, on which the red figures read.
            write("settingsheets", stem + "_s_s",
                  '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">'
                  '<circle cx="20" cy="20" r="18.5" fill="#FFFFFF" stroke="%s" stroke-width="2"/></svg>' % RED)

    for stem in catalogue_images("gearImg"):
        level = stem.rsplit("_", 1)[-1]
        body = gear_glyph(level)
        write("settingsheets", stem + "_s", icon40(body, RED))
        write("settingsheets", stem + "_n", icon40(body, GREY))

    for unit in ("C", "F"):
        write("settingsheets", "icon_tem_symbol_%s_black" % unit, unit_symbol(unit, "#000000"))
        write("settingsheets", "icon_tem_symbol_%s_red" % unit, unit_symbol(unit, RED))


if __name__ == "__main__":
    main()
