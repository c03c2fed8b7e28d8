#!/usr/bin/python3
"""Checks a built icon font the way Windows will use it.

    /usr/bin/python3 check_font.py <font.ttf>

Fails (exit 1, one line per fault) unless: the tables GDI needs are there; the
Windows family name is "Segoe Fluent Icons"; the Windows Unicode cmap is format 4
and maps every BMP code point the windows use, the full-repertoire cmap (format 12)
every other one, to a glyph with an outline; every
outline lies inside the em box that usWinAscent/usWinDescent leave visible.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the build leaves nothing in the source tree

from fontTools.ttLib import TTFont  # noqa: E402

import glyphs  # noqa: E402

FAMILY = "Segoe Fluent Icons"
NEEDED_TABLES = ("head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cmap", "loca", "glyf")


def faults(path):
    font = TTFont(path)
    out = []
    for tag in NEEDED_TABLES:
        if tag not in font:
            out.append("table %s is missing" % tag)
    if out:
        return out

    family = font["name"].getName(1, 3, 1, 0x409)
    if family is None or family.toUnicode() != FAMILY:
        out.append("Windows family name is %r, not %r" % (family and family.toUnicode(), FAMILY))

    sub = font["cmap"].getcmap(3, 1)
    if sub is None:
        return out + ["no Windows Unicode cmap (3, 1)"]
    if sub.format != 4:
        out.append("Windows Unicode cmap has format %d, not 4" % sub.format)

    full = font["cmap"].getcmap(3, 10)
    if full is None or full.format != 12:
        out.append("no Windows full-repertoire cmap (3, 10) of format 12")

    glyf = font["glyf"]
    upem = font["head"].unitsPerEm
    os2 = font["OS/2"]
    top, bottom = os2.usWinAscent, -os2.usWinDescent
    codes = list(glyphs.REQUIRED) + [code for code, *_ in glyphs.GLYPHS]
    for code in codes:
        name = sub.cmap.get(code) if code <= 0xFFFF else (full.cmap.get(code) if full else None)
        if name is None:
            out.append("U+%04X is not mapped" % code)
            continue
        g = glyf[name]
        if g.numberOfContours == 0:
            out.append("U+%04X (%s) has no outline" % (code, name))
            continue
        if g.numberOfContours < 0:
            continue  # composite: its parts are checked as glyphs of their own
        if g.xMin < 0 or g.xMax > upem or g.yMin < bottom or g.yMax > top:
            out.append("U+%04X (%s) leaves the em box: %d,%d..%d,%d"
                       % (code, name, g.xMin, g.yMin, g.xMax, g.yMax))
        if font["hmtx"][name][0] != upem:
            out.append("U+%04X (%s) advance is %d, not %d" % (code, name, font["hmtx"][name][0], upem))
    return out


def main():
    found = faults(sys.argv[1])
    for line in found:
        print("icon font: " + line)
    if found:
        sys.exit(1)
    print("icon font: %d glyphs checked" % len(glyphs.GLYPHS))


if __name__ == "__main__":
    main()
