#!/usr/bin/python3
"""Draws the product's pictures: the sample application's icon, the installer logo,
the wizard's title strip and side picture (light and dark), and the message-dialog
pictures.

Shapes are signed-distance fields evaluated with numpy; the coverage of each pixel
comes from the distance to the edge, so every edge is anti-aliased, and each
picture is drawn at twice its size and halved once more for smooth gradients.
PNG and ICO files are written here with zlib only (no imaging library).

Usage: /usr/bin/python3 make_art.py [output folder]   (default: this folder)
       /usr/bin/python3 make_art.py --check [folder]   (sizes of the committed files)
       /usr/bin/python3 make_art.py --column <output folder> <name file> <logo.png>
           a product's title strips and side pictures (title_light.png, side_light.png, the
           dark ones), at twice the size: the committed column without the sample's mark and
           name (column_*@2x.png), with the product's logo and name (UTF-8, the file's first
           line) put in. The build draws them for every product; ImageMagick reads the logo.
Needs the Debian packages python3-numpy, python3-fonttools and fonts-noto-cjk (lettering).
"""

import math
import os
import struct
import sys
import zlib

np = None  # numpy, loaded for drawing only: the check below runs without it

# --------------------------------------------------------------------------
# Canvas and shapes (coordinates in output pixels, y down)


class Canvas:
    """Straight RGBA in floats 0..1, drawn at `ss` samples per output pixel."""

    def __init__(self, w, h, ss=2, background=None):
        self.w, self.h, self.ss = w, h, ss
        ys, xs = np.mgrid[0:h * ss, 0:w * ss].astype(np.float64)
        # Sample centres, expressed in output pixels.
        self.x = (xs + 0.5) / ss
        self.y = (ys + 0.5) / ss
        self.rgb = np.zeros((h * ss, w * ss, 3))
        self.a = np.zeros((h * ss, w * ss))
        if background is not None:
            self.rgb[:] = background
            self.a[:] = 1.0

    def coverage(self, d, soft=0.0):
        """Coverage of a shape from its distance field (in output pixels)."""
        width = 1.0 / self.ss + soft
        return np.clip(0.5 - d / width, 0.0, 1.0)

    def paint(self, d, color, opacity=1.0, soft=0.0):
        """Composites colour (an RGB tuple or an HxWx3 array) over the canvas where d < 0."""
        self.paint_coverage(self.coverage(d, soft), color, opacity)

    def paint_coverage(self, cover, color, opacity=1.0):
        src_a = cover * opacity
        color = np.broadcast_to(np.asarray(color, dtype=np.float64), self.rgb.shape)
        out_a = src_a + self.a * (1.0 - src_a)
        safe = np.where(out_a > 0, out_a, 1.0)
        self.rgb = (color * src_a[..., None] + self.rgb * (self.a * (1.0 - src_a))[..., None]) / safe[..., None]
        self.a = out_a

    def pixels(self):
        """Box-filters the samples down to 8-bit RGBA rows (premultiplied while averaging)."""
        s = self.ss
        pre = np.concatenate([self.rgb * self.a[..., None], self.a[..., None]], axis=2)
        pre = pre.reshape(self.h, s, self.w, s, 4).mean(axis=(1, 3))
        a = pre[..., 3]
        rgb = np.where(a[..., None] > 0, pre[..., :3] / np.where(a > 0, a, 1.0)[..., None], 0.0)
        out = np.concatenate([rgb, a[..., None]], axis=2)
        return np.clip(np.round(out * 255.0), 0, 255).astype(np.uint8)


def hexc(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def sd_circle(c, cx, cy, r):
    return np.hypot(c.x - cx, c.y - cy) - r


def sd_ellipse(c, cx, cy, rx, ry):
    # Cheap approximation, good enough for soft decorative blobs.
    k = np.hypot((c.x - cx) / rx, (c.y - cy) / ry)
    return (k - 1.0) * min(rx, ry)


def sd_round_rect(c, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx = np.abs(c.x - cx) - hx
    qy = np.abs(c.y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def sd_segment(c, ax, ay, bx, by, r):
    px, py = c.x - ax, c.y - ay
    ex, ey = bx - ax, by - ay
    t = np.clip((px * ex + py * ey) / (ex * ex + ey * ey), 0, 1)
    return np.hypot(px - ex * t, py - ey * t) - r


def sd_polygon(c, pts):
    """Exact distance to a simple polygon (negative inside)."""
    px, py = c.x, c.y
    d = (px - pts[0][0]) ** 2 + (py - pts[0][1]) ** 2
    sign = np.ones_like(px)
    n = len(pts)
    for i in range(n):
        (vix, viy), (vjx, vjy) = pts[i], pts[i - 1]
        ex, ey = vjx - vix, vjy - viy
        wx, wy = px - vix, py - viy
        t = np.clip((wx * ex + wy * ey) / (ex * ex + ey * ey), 0, 1)
        bx, by = wx - ex * t, wy - ey * t
        d = np.minimum(d, bx * bx + by * by)
        c1 = py >= viy
        c2 = py < vjy
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        sign = np.where(flip, -sign, sign)
    return sign * np.sqrt(d)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def smooth_union(a, b, k):
    h = np.clip(0.5 + 0.5 * (b - a) / k, 0, 1)
    return b * (1 - h) + a * h - k * h * (1 - h)


def subtract(a, b):
    return np.maximum(a, -b)


def linear(c, x0, y0, x1, y1, stops):
    """Linear gradient; stops = [(t, rgb), ...] with t from 0 to 1."""
    ex, ey = x1 - x0, y1 - y0
    t = np.clip(((c.x - x0) * ex + (c.y - y0) * ey) / (ex * ex + ey * ey), 0, 1)
    return ramp(t, stops)


def radial(c, cx, cy, r, stops):
    t = np.clip(np.hypot(c.x - cx, c.y - cy) / r, 0, 1)
    return ramp(t, stops)


def ramp(t, stops):
    ts = [s[0] for s in stops]
    out = np.zeros(t.shape + (3,))
    for ch in range(3):
        out[..., ch] = np.interp(t, ts, [s[1][ch] for s in stops])
    return out


# --------------------------------------------------------------------------
# Text: glyph outlines of a system font, flattened and filled by the non-zero rule

TEXT_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-%s.ttc"  # Debian: fonts-noto-cjk


class _FlatPen:
    """Collects a glyph's contours as polygons, curves cut into short lines."""

    def __init__(self, glyph_set, ox, oy, scale):
        from fontTools.pens.basePen import BasePen

        outer = self

        class Pen(BasePen):
            def _moveTo(self, p):
                outer.polys.append([outer.map(p)])

            def _lineTo(self, p):
                outer.polys[-1].append(outer.map(p))

            def _curveToOne(self, p1, p2, p3):
                p0 = self._getCurrentPoint()
                for i in range(1, 9):
                    t = i / 8.0
                    mt = 1 - t
                    x = mt ** 3 * p0[0] + 3 * mt * mt * t * p1[0] + 3 * mt * t * t * p2[0] + t ** 3 * p3[0]
                    y = mt ** 3 * p0[1] + 3 * mt * mt * t * p1[1] + 3 * mt * t * t * p2[1] + t ** 3 * p3[1]
                    outer.polys[-1].append(outer.map((x, y)))

            def _qCurveToOne(self, p1, p2):
                p0 = self._getCurrentPoint()
                for i in range(1, 7):
                    t = i / 6.0
                    mt = 1 - t
                    x = mt * mt * p0[0] + 2 * mt * t * p1[0] + t * t * p2[0]
                    y = mt * mt * p0[1] + 2 * mt * t * p1[1] + t * t * p2[1]
                    outer.polys[-1].append(outer.map((x, y)))

        self.polys = []
        self.ox, self.oy, self.scale = ox, oy, scale
        self.pen = Pen(glyph_set)

    def map(self, p):
        return (self.ox + p[0] * self.scale, self.oy - p[1] * self.scale)


def text_polygons(text, x, baseline, size, weight="Regular"):
    """Polygons of `text` set at `size` px with its baseline at (x, baseline); also its width."""
    from fontTools.ttLib import TTCollection

    font = TTCollection(TEXT_FONT % weight).fonts[0]
    glyph_set = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = size / font["head"].unitsPerEm
    polys = []
    pen_x = x
    for ch in text:
        name = cmap.get(ord(ch))
        if name is None:  # not in the font: left out rather than drawn as a box
            continue
        flat = _FlatPen(glyph_set, pen_x, baseline, scale)
        glyph_set[name].draw(flat.pen)
        polys += flat.polys
        pen_x += font["hmtx"][name][0] * scale
    return polys, pen_x - x


def fill_coverage(c, polys, grid=4):
    """Coverage of polygons (non-zero winding), sampled grid x grid times per canvas sample."""
    xs = [p[0] for poly in polys for p in poly]
    ys = [p[1] for poly in polys for p in poly]
    cover = np.zeros(c.a.shape)
    if not xs:
        return cover
    s = c.ss
    r0 = max(0, int(math.floor(min(ys) * s)) - 1)
    r1 = min(c.a.shape[0], int(math.ceil(max(ys) * s)) + 1)
    q0 = max(0, int(math.floor(min(xs) * s)) - 1)
    q1 = min(c.a.shape[1], int(math.ceil(max(xs) * s)) + 1)
    bx, by = c.x[r0:r1, q0:q1], c.y[r0:r1, q0:q1]
    acc = np.zeros(bx.shape)
    for i in range(grid):
        for j in range(grid):
            px = bx + ((i + 0.5) / grid - 0.5) / s
            py = by + ((j + 0.5) / grid - 0.5) / s
            wind = np.zeros(px.shape)
            for poly in polys:
                for k in range(len(poly)):
                    (x0, y0), (x1, y1) = poly[k - 1], poly[k]
                    if y0 == y1:
                        continue
                    up = (y0 <= py) & (py < y1)
                    down = (y1 <= py) & (py < y0)
                    cross = x0 + (py - y0) * (x1 - x0) / (y1 - y0)
                    right = cross > px
                    wind += np.where(up & right, 1, 0) - np.where(down & right, 1, 0)
            acc += wind != 0
    cover[r0:r1, q0:q1] = acc / (grid * grid)
    return cover


# --------------------------------------------------------------------------
# Writers


def png_bytes(rgba, smallest=False):
    """8-bit RGBA rows without row filters, which read_own_png reads back; smallest: RGB when every
    pixel is opaque, and each row filtered as compresses best, for the pictures the programs carry."""
    h, w, _ = rgba.shape
    color_type = 6
    if smallest and (rgba[..., 3] == 255).all():
        rgba, color_type = rgba[..., :3], 2
    raw = b"".join(b"\x00" + rgba[y].tobytes() for y in range(h))
    data = zlib.compress(raw, 9)
    if smallest:
        filtered = zlib.compressobj(9, zlib.DEFLATED, 15, 8, zlib.Z_FILTERED)
        filtered = filtered.compress(filtered_rows(rgba)) + filtered.flush()
        data = min(data, filtered, key=len)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0))
            + chunk(b"IDAT", data)
            + chunk(b"IEND", b""))


def filtered_rows(pixels):
    """PNG rows, each with the filter (none, sub, up, average, Paeth) whose output has the
    smallest sum of absolute values, as PNG encoders choose."""
    h, w, c = pixels.shape
    x = pixels.reshape(h, w * c).astype(np.int16)
    up = np.vstack([np.zeros((1, w * c), np.int16), x[:-1]])
    left = np.hstack([np.zeros((h, c), np.int16), x[:, :-c]])
    up_left = np.hstack([np.zeros((h, c), np.int16), up[:, :-c]])
    guess = left + up - up_left
    to_left, to_up, to_up_left = abs(guess - left), abs(guess - up), abs(guess - up_left)
    paeth = np.where((to_left <= to_up) & (to_left <= to_up_left), left, np.where(to_up <= to_up_left, up, up_left))
    rows = [((x - p) & 0xFF).astype(np.uint8) for p in (0, left, up, (left + up) >> 1, paeth)]
    cost = np.stack([np.abs(r.astype(np.int8).astype(np.int16)).sum(axis=1) for r in rows])
    best = cost.argmin(axis=0)
    return b"".join(bytes([best[y]]) + rows[best[y]][y].tobytes() for y in range(h))


def dib_bytes(rgba):
    """32-bit BGRA icon image: BITMAPINFOHEADER, bottom-up pixels, then the AND mask."""
    h, w, _ = rgba.shape
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    bgra = rgba[::-1][..., [2, 1, 0, 3]].tobytes()
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(w):
            if rgba[y, x, 3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bgra + bytes(mask)


def ico_bytes(images):
    """images: list of RGBA arrays; 256 px images are stored as PNG, smaller ones as DIB."""
    blobs = [png_bytes(im) if im.shape[0] >= 256 else dib_bytes(im) for im in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for im, blob in zip(images, blobs):
        h, w, _ = im.shape
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


# --------------------------------------------------------------------------
# The application mark: two chat bubbles


BLUE = hexc("#3D7BFA")
VIOLET = hexc("#7B5CF5")
TEAL = hexc("#22C3B6")
TEAL_DEEP = hexc("#1496B8")
WHITE = (1.0, 1.0, 1.0)


def draw_mark(c, x, y, size, detail=True):
    """Draws the chat-bubble mark into the square (x, y, size)."""
    u = size

    def P(px, py):
        return x + px * u, y + py * u

    # Back bubble (teal), tail to the lower right.
    if detail:
        bx0, by0 = P(0.36, 0.08)
        bx1, by1 = P(0.95, 0.58)
        back = sd_round_rect(c, bx0, by0, bx1, by1, 0.16 * u)
        tail = sd_polygon(c, [P(0.74, 0.50), P(0.92, 0.50), P(0.93, 0.70)])
        back = smooth_union(back, tail, 0.03 * u)
    # Front bubble (blue to violet), tail to the lower left.
    fx0, fy0 = P(0.05, 0.28) if detail else P(0.04, 0.10)
    fx1, fy1 = P(0.76, 0.84) if detail else P(0.96, 0.80)
    radius = 0.17 * u if detail else 0.22 * u
    front = sd_round_rect(c, fx0, fy0, fx1, fy1, radius)
    if detail:
        ftail = sd_polygon(c, [P(0.12, 0.72), P(0.34, 0.76), P(0.08, 0.96)])
    else:
        ftail = sd_polygon(c, [P(0.14, 0.66), P(0.40, 0.74), P(0.10, 0.97)])
    front = smooth_union(front, ftail, 0.03 * u)

    if detail:
        # Soft shadow under the whole mark, dropped a little.
        drop = 0.03 * u
        shadow = union(sd_round_rect(c, bx0, by0 + drop, bx1, by1 + drop, 0.16 * u),
                       sd_round_rect(c, fx0, fy0 + drop, fx1, fy1 + drop, radius))
        c.paint(shadow, (0.08, 0.1, 0.3), opacity=0.16, soft=0.05 * u)
        # The back bubble is cut where the front one lies over it, leaving a clear gap.
        gap = 0.035 * u
        c.paint(subtract(back, front - gap),
                linear(c, *P(0.4, 0.08), *P(0.95, 0.6), [(0, TEAL), (1, TEAL_DEEP)]))
    grad = linear(c, *P(0.05, 0.28), *P(0.8, 0.95), [(0, BLUE), (1, VIOLET)])
    c.paint(front, grad)
    # A faint highlight along the top edge of the front bubble.
    hl = subtract(front, sd_round_rect(c, fx0, fy0 + 0.05 * u, fx1, fy1 + 0.05 * u, radius))
    c.paint(hl, WHITE, opacity=0.25)
    # Typing dots.
    cy = (fy0 + fy1) / 2
    if detail:
        r = 0.052 * u
        xs = [0.23, 0.405, 0.58]
    else:
        r = 0.085 * u
        xs = [0.24, 0.50, 0.76]
    for px in xs:
        c.paint(sd_circle(c, x + px * u, cy, r), WHITE)


def app_icon(size):
    c = Canvas(size, size, ss=4 if size <= 48 else 2)
    if size <= 16:
        draw_mark(c, 0, 0, size, detail=False)
    else:
        pad = size * 0.02
        draw_mark(c, pad, pad, size - 2 * pad)
    return c.pixels()


# --------------------------------------------------------------------------
# The wizard's left column: a title strip on top of a side picture, drawn as one.

COLUMN_W, TITLE_H, SIDE_H = 200, 40, 396
PRODUCT = "Pelinor Desktop"

THEMES = {
    "light": {
        "bg": [(0.0, hexc("#EEF3FF")), (0.55, hexc("#E8EDFF")), (1.0, hexc("#F1EAFE"))],
        "blobs": [hexc("#5B8CFF"), hexc("#8E6CF7"), hexc("#2EC4B6")],
        "blob_alpha": [0.40, 0.34, 0.30],
        "ribbon": hexc("#FFFFFF"),
        "ribbon_alpha": 0.55,
        "card": hexc("#FFFFFF"),
        "card_alpha": 0.55,
        "edge": hexc("#FFFFFF"),
        "text": hexc("#1B2033"),
    },
    "dark": {
        "bg": [(0.0, hexc("#1A2036")), (0.55, hexc("#1B1C36")), (1.0, hexc("#221A38"))],
        "blobs": [hexc("#3D6BE0"), hexc("#6E4BD8"), hexc("#169C95")],
        "blob_alpha": [0.42, 0.36, 0.30],
        "ribbon": hexc("#9DB4FF"),
        "ribbon_alpha": 0.16,
        "card": hexc("#FFFFFF"),
        "card_alpha": 0.08,
        "edge": hexc("#FFFFFF"),
        "text": hexc("#F2F4FA"),
    },
}


def draw_column(theme, scale, marks=True):
    """The column; without marks: no mark in the card and no title (a product's go there)."""
    t = THEMES[theme]
    w, h = COLUMN_W * scale, (TITLE_H + SIDE_H) * scale
    k = scale
    c = Canvas(w, h, ss=2)
    c.paint(np.full(c.a.shape, -1.0), linear(c, 0, 0, w * 0.4, h, t["bg"]))
    # Large soft colour blooms.
    blooms = [(-20, 330, 150, 120), (190, 120, 120, 150), (120, 470, 140, 90)]
    for (bx, by, rx, ry), col, alpha in zip(blooms, t["blobs"], t["blob_alpha"]):
        c.paint(sd_ellipse(c, bx * k, by * k, rx * k, ry * k), col, opacity=alpha, soft=90 * k)
    # Two gentle ribbons sweeping across the column.
    for off, alpha in ((0, 1.0), (34, 0.6)):
        pts = []
        for i in range(41):
            px = -20 + i * 6.0
            py = 300 + off - 70 * math.sin((px + 30) / 240 * math.pi) + 0.25 * px
            pts.append((px * k, py * k))
        lower = [(px, py + (26 - off * 0.3) * k) for px, py in reversed(pts)]
        c.paint(sd_polygon(c, pts + lower), t["ribbon"], opacity=t["ribbon_alpha"] * alpha, soft=3 * k)
    # A frosted card holding the application mark, in the upper part of the side picture.
    cx0, cy0, cx1, cy1 = 52 * k, 110 * k, 148 * k, 206 * k
    card = sd_round_rect(c, cx0, cy0, cx1, cy1, 22 * k)
    c.paint(card + 4 * k, (0.1, 0.1, 0.3), opacity=0.10, soft=14 * k)
    c.paint(card, t["card"], opacity=t["card_alpha"])
    c.paint(subtract(card, card + 1.0 * k), t["edge"], opacity=0.5 if theme == "light" else 0.18)
    if marks:
        draw_mark(c, *CARD_MARK(k))
        # Title strip: a small mark and the product's name, on the window's title line.
        draw_mark(c, *TITLE_MARK(k))
        polys, _ = text_polygons(PRODUCT, 40 * k, 25.5 * k, 14 * k)
        c.paint_coverage(fill_coverage(c, polys), t["text"])
    return c.pixels()


# Where the marks go (x, y, size) at a scale.
def CARD_MARK(k):
    return 68 * k, 126 * k, 64 * k


def TITLE_MARK(k):
    return 10 * k, 9 * k, 22 * k


def read_own_png(path):
    """RGBA rows of a PNG that png_bytes wrote (8-bit RGBA, no row filter)."""
    data = open(path, "rb").read()
    w, h = struct.unpack(">II", data[16:24])
    idat, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = np.frombuffer(zlib.decompress(idat), dtype=np.uint8).reshape(h, 1 + 4 * w)
    if raw[:, 0].any():
        raise ValueError("%s: not written by this script" % path)
    return raw[:, 1:].reshape(h, w, 4).copy()


def read_logo(path, size):
    """The logo fitted into size x size (never enlarged), as RGBA rows, through ImageMagick."""
    import subprocess
    pam = subprocess.run(["convert", path, "-resize", "%dx%d>" % (size, size), "-depth", "8", "-type",
                          "TrueColorAlpha", "pam:-"], check=True, capture_output=True).stdout
    header, _, body = pam.partition(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in header.splitlines()[1:] if b" " in line)
    w, h, depth = int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]), int(fields[b"DEPTH"])
    rgba = np.frombuffer(body[:w * h * depth], dtype=np.uint8).reshape(h, w, depth)
    if depth == 4:
        return rgba
    alpha = np.full((h, w, 1), 255, dtype=np.uint8)
    return np.concatenate([rgba[..., :3] if depth >= 3 else np.repeat(rgba[..., :1], 3, axis=2), alpha], axis=2)


def over(base, top, x, y):
    """Composites straight-alpha top over the opaque base with its upper left corner at (x, y)."""
    h, w, _ = top.shape
    region = base[y:y + h, x:x + w].astype(np.float64)
    a = top[..., 3:4].astype(np.float64) / 255.0
    region[..., :3] = top[..., :3] * a + region[..., :3] * (1.0 - a)
    base[y:y + h, x:x + w] = np.clip(np.round(region), 0, 255).astype(np.uint8)


def product_column(theme, name, logo):
    """A product's column at twice the size: the committed base with its logo and name."""
    k = 2
    t = THEMES[theme]
    col = read_own_png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "column_%s@2x.png" % theme))
    for x, y, size in (CARD_MARK(k), TITLE_MARK(k)):
        picture = read_logo(logo, int(size))
        over(col, picture, int(x + (size - picture.shape[1]) / 2), int(y + (size - picture.shape[0]) / 2))
    # The name on a canvas of the title strip only, made smaller when it would not fit.
    c = Canvas(COLUMN_W * k, TITLE_H * k, ss=2)
    text_size = 14 * k
    _, width = text_polygons(name, 0, 0, text_size)
    room = (COLUMN_W - 46) * k
    if width > room:
        text_size *= room / width
    polys, _ = text_polygons(name, 40 * k, 25.5 * k, text_size)
    c.paint_coverage(fill_coverage(c, polys), t["text"])
    over(col, c.pixels(), 0, 0)
    return col


# --------------------------------------------------------------------------
# Message-dialog pictures: a filled badge with a white symbol, Windows 11 style.

DIALOG_COLORS = {
    "information": hexc("#2F6FEB"),
    "error": hexc("#D13438"),
    "question": hexc("#2F6FEB"),
    "success": hexc("#16A34A"),
    "warning": hexc("#F2B01E"),
    "star": hexc("#F5A623"),
}


def star_points(cx, cy, r_out, r_in, n=5):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        ang = -math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return pts


def dialog_picture(kind, size):
    c = Canvas(size, size, ss=4)
    u = size / 50.0
    col = DIALOG_COLORS[kind]
    lighter = tuple(min(1.0, ch * 1.12 + 0.06) for ch in col)
    grad = linear(c, 0, 0, size, size, [(0, lighter), (1, col)])
    sw = 4.2 * u  # symbol stroke
    if kind == "warning":
        tri = sd_polygon(c, [(25 * u, 5 * u), (46 * u, 43 * u), (4 * u, 43 * u)]) - 3.2 * u
        c.paint(tri, grad)
        ink = (0.17, 0.13, 0.05)
        c.paint(sd_segment(c, 25 * u, 17 * u, 25 * u, 29 * u, sw / 2), ink)
        c.paint(sd_circle(c, 25 * u, 36 * u, 2.6 * u), ink)
        return c.pixels()
    if kind == "star":
        star = sd_polygon(c, star_points(25 * u, 26.5 * u, 22 * u, 9.5 * u)) - 2.0 * u
        c.paint(star, grad)
        c.paint(subtract(star, star + 1.4 * u), WHITE, opacity=0.25)
        return c.pixels()
    disc = sd_circle(c, 25 * u, 25 * u, 22.5 * u)
    c.paint(disc, grad)
    if kind == "information":
        c.paint(sd_circle(c, 25 * u, 15 * u, 2.9 * u), WHITE)
        c.paint(sd_segment(c, 25 * u, 22 * u, 25 * u, 36 * u, sw / 2), WHITE)
    elif kind == "error":
        d = 7.5 * u
        c.paint(union(sd_segment(c, 25 * u - d, 25 * u - d, 25 * u + d, 25 * u + d, sw / 2),
                      sd_segment(c, 25 * u - d, 25 * u + d, 25 * u + d, 25 * u - d, sw / 2)), WHITE)
    elif kind == "question":
        # A hook: an arc of about 270 degrees, then a short stem, then the dot.
        cx, cy, r = 25 * u, 19.5 * u, 6.5 * u
        ang = np.arctan2(c.y - cy, c.x - cx)
        ring = np.abs(np.hypot(c.x - cx, c.y - cy) - r) - sw / 2
        # Keep the arc from the left (180 deg) over the top round to straight below (90 deg).
        keep = (ang <= -0.0) | (ang >= math.radians(168)) | (ang <= math.radians(40)) & (ang >= 0)
        arc = np.where(keep, ring, 1e3)
        end_x, end_y = cx + r * math.cos(math.radians(40)), cy + r * math.sin(math.radians(40))
        stem = union(sd_segment(c, end_x, end_y, 25 * u, 29 * u, sw / 2),
                     sd_segment(c, 25 * u, 28 * u, 25 * u, 30 * u, sw / 2))
        cap = sd_circle(c, cx - r, cy, sw / 2)
        c.paint(union(arc, stem, cap), WHITE)
        c.paint(sd_circle(c, 25 * u, 36 * u, 2.9 * u), WHITE)
    elif kind == "success":
        pts = [(15 * u, 25.5 * u), (22 * u, 32.5 * u), (35 * u, 18.5 * u)]
        c.paint(union(sd_segment(c, *pts[0], *pts[1], sw / 2), sd_segment(c, *pts[1], *pts[2], sw / 2)), WHITE)
    return c.pixels()


# --------------------------------------------------------------------------


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    print(path)


# Every picture with the sizes (width, height) it must have; the windows are laid out for them.
EXPECTED = {"applogo.png": (50, 50), "applogo@2x.png": (100, 100)}
for _theme in THEMES:
    EXPECTED["column_%s@2x.png" % _theme] = (2 * COLUMN_W, 2 * (TITLE_H + SIDE_H))
    EXPECTED["title_%s.png" % _theme] = (COLUMN_W, TITLE_H)
    EXPECTED["side_%s.png" % _theme] = (COLUMN_W, SIDE_H)
    EXPECTED["title_%s@2x.png" % _theme] = (2 * COLUMN_W, 2 * TITLE_H)
    EXPECTED["side_%s@2x.png" % _theme] = (2 * COLUMN_W, 2 * SIDE_H)
for _kind in DIALOG_COLORS:
    EXPECTED["dialog_%s.png" % _kind] = (50, 50)
    EXPECTED["dialog_%s@2x.png" % _kind] = (100, 100)
ICON_SIZES = (16, 24, 32, 48, 256)


def check(folder):
    """Faults of the committed pictures: missing files, wrong sizes, icon images missing."""
    faults = []
    for name, size in sorted(EXPECTED.items()):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            faults.append("%s is missing" % name)
            continue
        with open(path, "rb") as f:
            head = f.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
            faults.append("%s is not a PNG" % name)
        elif struct.unpack(">II", head[16:24]) != size:
            faults.append("%s is %dx%d, not %dx%d" % ((name,) + struct.unpack(">II", head[16:24]) + size))
    path = os.path.join(folder, "icon.ico")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    if len(data) < 6 or struct.unpack("<HHH", data[:6])[:2] != (0, 1):
        return faults + ["icon.ico is missing or not an icon file"]
    sizes = set()
    for i in range(struct.unpack("<H", data[4:6])[0]):
        w, h, _, _, _, bpp, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        if offset + length > len(data):
            faults.append("icon.ico image %d lies past the end of the file" % i)
        sizes.add((w or 256, h or 256))
    for s in ICON_SIZES:
        if (s, s) not in sizes:
            faults.append("icon.ico has no %d px image" % s)
    return faults


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        folder = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
        faults = check(folder)
        for line in faults:
            print("pictures: " + line)
        sys.exit(1 if faults else 0)
    global np
    import numpy
    np = numpy
    if len(sys.argv) == 5 and sys.argv[1] == "--column":
        folder, name_file, logo = sys.argv[2:5]
        with open(name_file, encoding="utf-8") as f:
            name = f.readline().rstrip("\n")
        os.makedirs(folder, exist_ok=True)
        # Drawing takes seconds; the same name, logo and drawing give the same pictures.
        import hashlib
        here = os.path.dirname(os.path.abspath(__file__))
        key = hashlib.sha256(name.encode("utf-8"))
        for path in [logo, os.path.abspath(__file__)] + [os.path.join(here, "column_%s@2x.png" % t) for t in THEMES]:
            key.update(open(path, "rb").read())
        key_file = os.path.join(folder, "pictures.key")
        names = [os.path.join(folder, "%s_%s.png" % (part, t)) for t in THEMES for part in ("title", "side")]
        if all(os.path.exists(n) for n in names + [key_file]) and open(key_file).read() == key.hexdigest():
            for n in names:
                os.utime(n)
            return
        for theme in THEMES:
            col = product_column(theme, name, logo)
            split = TITLE_H * 2
            write(folder, "title_%s.png" % theme, png_bytes(np.ascontiguousarray(col[:split]), smallest=True))
            write(folder, "side_%s.png" % theme, png_bytes(np.ascontiguousarray(col[split:]), smallest=True))
        with open(key_file, "w") as f:
            f.write(key.hexdigest())
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    write(folder, "icon.ico", ico_bytes([app_icon(s) for s in ICON_SIZES]))
    write(folder, "applogo.png", png_bytes(app_icon(50)))
    write(folder, "applogo@2x.png", png_bytes(app_icon(100)))
    for theme in ("light", "dark"):
        for scale, suffix in ((1, ""), (2, "@2x")):
            col = draw_column(theme, scale)
            split = TITLE_H * scale
            write(folder, "title_%s%s.png" % (theme, suffix), png_bytes(np.ascontiguousarray(col[:split])))
            write(folder, "side_%s%s.png" % (theme, suffix), png_bytes(np.ascontiguousarray(col[split:])))
        write(folder, "column_%s@2x.png" % theme, png_bytes(draw_column(theme, 2, marks=False)))
    for kind in DIALOG_COLORS:
        write(folder, "dialog_%s.png" % kind, png_bytes(dialog_picture(kind, 50)))
        write(folder, "dialog_%s@2x.png" % kind, png_bytes(dialog_picture(kind, 100)))


if __name__ == "__main__":
    main()
