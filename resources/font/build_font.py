#!/usr/bin/python3
"""Builds the icon font from the drawings in glyphs.py.

    /usr/bin/python3 build_font.py <out.ttf>

fontforge (Debian: python3-fontforge) expands the strokes into outlines, removes
overlaps and writes TrueType; fontTools (Debian: python3-fonttools) then sets the
naming, the metrics and the Windows-specific fields, and drops fontforge's own
tables, so that the file is the same on every build.

The family is named "Segoe Fluent Icons" because the programs ask for the icon font
by that name after adding it to their process; the drawings and the file are ours.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the build leaves nothing in the source tree


def _import_quietly():
    # fontforge greets on stderr when it loads; keep the build log for real messages.
    saved = os.dup(2)
    null = os.open(os.devnull, os.O_WRONLY)
    os.dup2(null, 2)
    try:
        import fontforge as module
    finally:
        os.dup2(saved, 2)
        os.close(saved)
        os.close(null)
    return module


fontforge = _import_quietly()
from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.ttLib.tables._n_a_m_e import table__n_a_m_e  # noqa: E402

import glyphs  # noqa: E402

FAMILY = "Segoe Fluent Icons"
POSTSCRIPT = "SegoeFluentIcons"
VERSION = "1.000"
COPYRIGHT = "Copyright (c) 2026 Tavrin Software. Drawn by Tavrin Software for TavsInstaller."
LICENSE = ("This Font Software is licensed under the SIL Open Font License, Version 1.1. "
           "It contains no outlines of any other font.")
LICENSE_URL = "https://openfontlicense.org"
VENDOR = "TAVR"
# A fixed date (2026-01-01) keeps the output identical between builds.
FIXED_TIME = 3850329600  # seconds since 1904-01-01, as the head table counts

EM = 2048
UNIT = EM / 16.0  # one grid unit of glyphs.py
STROKE = glyphs.STROKE * UNIT


def pt(x, y):
    """Grid coordinates (y down) to font units (y up, baseline at the grid's bottom)."""
    return (x * UNIT, (16.0 - y) * UNIT)


# Outline construction ------------------------------------------------------


def arc_segments(cx, cy, rx, ry, a0, a1):
    """Cubic Bezier pieces (in grid units) for an elliptic arc, at most 90 degrees each."""
    count = max(1, int(math.ceil(abs(a1 - a0) / 90.0 - 1e-9)))
    step = math.radians(a1 - a0) / count
    k = 4.0 / 3.0 * math.tan(step / 4.0)
    pieces = []
    a = math.radians(a0)
    for _ in range(count):
        b = a + step
        p0 = (cx + rx * math.cos(a), cy + ry * math.sin(a))
        p3 = (cx + rx * math.cos(b), cy + ry * math.sin(b))
        c1 = (p0[0] - k * rx * math.sin(a), p0[1] + k * ry * math.cos(a))
        c2 = (p3[0] + k * rx * math.sin(b), p3[1] - k * ry * math.cos(b))
        pieces.append((p0, c1, c2, p3))
        a = b
    return pieces


def rounded_polyline(points, closed, radius):
    """Segments [("L", p) | ("C", c1, c2, p)] with each inner corner replaced by an arc."""
    n = len(points)
    corners = range(n) if closed else range(1, n - 1)
    cut = {}
    for i in corners:
        v = points[i]
        p = points[(i - 1) % n]
        q = points[(i + 1) % n]
        d1 = math.hypot(p[0] - v[0], p[1] - v[1])
        d2 = math.hypot(q[0] - v[0], q[1] - v[1])
        if radius <= 0 or d1 == 0 or d2 == 0:
            continue
        u1 = ((p[0] - v[0]) / d1, (p[1] - v[1]) / d1)
        u2 = ((q[0] - v[0]) / d2, (q[1] - v[1]) / d2)
        cos_t = max(-1.0, min(1.0, u1[0] * u2[0] + u1[1] * u2[1]))
        theta = math.acos(cos_t)  # inner angle at the corner
        if theta < 1e-3 or abs(theta - math.pi) < 1e-3:
            continue
        t = radius / math.tan(theta / 2.0)
        limit = min(d1, d2) * (0.5 if closed or (0 < i < n - 1) else 1.0)
        t = min(t, limit * 0.999)
        r = t * math.tan(theta / 2.0)
        turn = math.pi - theta
        h = 4.0 / 3.0 * math.tan(turn / 4.0) * r
        a = (v[0] + u1[0] * t, v[1] + u1[1] * t)
        b = (v[0] + u2[0] * t, v[1] + u2[1] * t)
        c1 = (a[0] - u1[0] * h, a[1] - u1[1] * h)
        c2 = (b[0] - u2[0] * h, b[1] - u2[1] * h)
        cut[i] = (a, c1, c2, b)
    segs = []
    start = cut[0][3] if 0 in cut else points[0]
    order = list(range(1, n)) + ([0] if closed else [])
    for i in order:
        if i in cut:
            a, c1, c2, b = cut[i]
            segs.append(("L", a))
            segs.append(("C", c1, c2, b))
        else:
            segs.append(("L", points[i]))
    return start, segs


def make_contour(start, segs, closed):
    c = fontforge.contour()
    c.moveTo(*pt(*start))
    last = start
    for s in segs:
        if s[0] == "L":
            if math.hypot(s[1][0] - last[0], s[1][1] - last[1]) > 1e-6:
                c.lineTo(*pt(*s[1]))
            last = s[1]
        else:
            c.cubicTo(pt(*s[1]), pt(*s[2]), pt(*s[3]))
            last = s[3]
    c.closed = closed
    return c


def ellipse_contour(cx, cy, rx, ry):
    pieces = arc_segments(cx, cy, rx, ry, 0, 360)
    segs = [("C", c1, c2, p3) for (_, c1, c2, p3) in pieces]
    segs[-1] = ("C", segs[-1][1], segs[-1][2], pieces[0][0])
    c = make_contour(pieces[0][0], segs, True)
    return c


def element_layer(item):
    """One drawing operation as an outline layer (strokes already expanded)."""
    kind = item[0]
    layer = fontforge.layer()
    if kind == "path":
        _, points, closed, radius = item
        start, segs = rounded_polyline(points, closed, radius)
        if closed and segs and segs[-1][0] == "L":
            segs = segs[:-1] if segs[-1][1] == start else segs
        layer += make_contour(start, segs, closed)
        layer.stroke("circular", STROKE, "round", "round")
    elif kind == "ellipse":
        _, cx, cy, rx, ry = item
        layer += ellipse_contour(cx, cy, rx, ry)
        layer.stroke("circular", STROKE, "round", "round")
    elif kind == "arc":
        _, cx, cy, r, a0, a1 = item
        pieces = arc_segments(cx, cy, r, r, a0, a1)
        segs = [("C", c1, c2, p3) for (_, c1, c2, p3) in pieces]
        layer += make_contour(pieces[0][0], segs, False)
        layer.stroke("circular", STROKE, "round", "round")
    elif kind == "disc":
        _, cx, cy, r = item
        layer += ellipse_contour(cx, cy, r, r)
    elif kind == "fill":
        _, points, radius = item
        start, segs = rounded_polyline(points, True, radius)
        layer += make_contour(start, segs, True)
    else:
        raise ValueError("unknown drawing operation %r" % (kind,))
    return layer


def build_outlines(path):
    font = fontforge.font()
    font.em = EM
    font.ascent = EM
    font.descent = 0
    font.familyname = FAMILY
    font.fontname = POSTSCRIPT
    font.fullname = FAMILY
    font.encoding = "UnicodeFull"  # the sheet's marker lies beyond the BMP

    notdef = font.createChar(-1, ".notdef")
    notdef.width = EM
    space = font.createChar(0x20, "space")
    space.width = EM

    seen = set()
    for code, name, _meaning, drawing in glyphs.GLYPHS:
        if code in seen:
            raise SystemExit("code point U+%04X drawn twice" % code)
        seen.add(code)
        g = font.createChar(code, ("uni%04X" if code <= 0xFFFF else "u%05X") % code)
        fg = g.foreground
        for item in drawing:
            fg += element_layer(item)
        g.foreground = fg
        g.removeOverlap()
        g.correctDirection()
        g.addExtrema()
        g.round()
        g.width = EM
        if g.foreground.isEmpty():
            raise SystemExit("U+%04X (%s) has no outline" % (code, name))

    missing = [c for c in glyphs.REQUIRED if c not in seen]
    if missing:
        raise SystemExit("no drawing for " + ", ".join("U+%04X" % c for c in missing))
    font.generate(path, flags=("omit-instructions",))
    font.close()


# Table fix-ups --------------------------------------------------------------


def finish_tables(path):
    tt = TTFont(path, recalcTimestamp=False)
    for tag in ("FFTM", "GDEF", "GPOS", "GSUB", "DSIG", "meta"):
        if tag in tt:
            del tt[tag]

    head = tt["head"]
    head.created = head.modified = FIXED_TIME
    head.fontRevision = float(VERSION)
    head.flags |= 0x0003  # baseline at y=0, left sidebearing point at x=0
    head.macStyle = 0

    hhea = tt["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = EM, 0, 0

    os2 = tt["OS/2"]
    os2.achVendID = VENDOR
    os2.fsType = 0  # installable: the installer puts the font into the system
    os2.usWeightClass = 400
    os2.usWidthClass = 5
    os2.fsSelection = 0x0040  # regular
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = EM, 0, 0
    os2.usWinAscent, os2.usWinDescent = EM, 0
    os2.recalcUnicodeRanges(tt)  # Basic Latin, Private Use Area, ... from the cmap
    os2.ulCodePageRange1 = 1  # Latin 1, so that GDI offers the font for ANSI_CHARSET too
    os2.ulCodePageRange2 = 0
    os2.panose.bFamilyType = 5  # pictorial
    os2.sxHeight = 0
    os2.sCapHeight = EM

    # No hinting instructions: ask for grey smoothing in both directions at every size.
    from fontTools.ttLib import newTable
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: 0x000A}
    tt["gasp"] = gasp

    post = tt["post"]
    post.formatType = 2.0
    post.isFixedPitch = 1
    post.italicAngle = 0

    # A Windows Unicode BMP cmap (format 4), as Windows' own icon fonts have, and the full
    # repertoire (format 12) for the code points beyond the BMP.
    cmap = tt["cmap"]
    best = cmap.getBestCmap()
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_4, cmap_format_12
    sub = cmap_format_4(4)
    sub.platformID, sub.platEncID, sub.language = 3, 1, 0
    sub.cmap = {code: name for code, name in best.items() if code <= 0xFFFF}
    full = cmap_format_12(12)
    full.platformID, full.platEncID, full.language = 3, 10, 0
    full.format, full.reserved, full.length, full.nGroups = 12, 0, 0, 0
    full.cmap = dict(best)
    cmap.tables = [sub, full]

    name = table__n_a_m_e()
    name.names = []
    records = {
        0: COPYRIGHT,
        1: FAMILY,
        2: "Regular",
        3: "Tavrin Software: %s: %s" % (FAMILY, VERSION),
        4: FAMILY,
        5: "Version " + VERSION,
        6: POSTSCRIPT,
        8: "Tavrin Software",
        9: "Tavrin Software",
        10: "Icon glyphs drawn for the TavsInstaller and TavsUninstaller windows.",
        13: LICENSE,
        14: LICENSE_URL,
    }
    for name_id, text in records.items():
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    tt["name"] = name
    tt.save(path)


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: build_font.py <out.ttf>")
    out = os.path.abspath(sys.argv[1])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = out + ".tmp.ttf"
    build_outlines(tmp)
    finish_tables(tmp)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
