"""The icon font's drawings.

Every glyph is drawn on a 16 x 16 grid (x to the right, y downwards, the grid's
centre at 8, 8), as in a 16-pixel icon: one grid unit is one pixel at 16 px and
strokes are one unit wide with round ends and joins. build_font.py turns the
strokes into outlines.

Drawing operations (all coordinates in grid units, angles in degrees, 0 pointing
right and 90 pointing down):

  line(x1, y1, x2, y2)            an open stroke
  path(points, closed, radius)    a stroked polyline; `radius` rounds its corners
  circle(cx, cy, r)               a stroked circle
  ellipse(cx, cy, rx, ry)         a stroked ellipse
  arc(cx, cy, r, a0, a1)          a stroked arc from a0 to a1 (a1 > a0: clockwise on screen)
  rrect(x0, y0, x1, y1, r)        a stroked rectangle with rounded corners
  dot(cx, cy, r)                  a filled disc
  fill(points, radius)            a filled polygon, corners rounded by `radius`

Each entry of GLYPHS is (code point, glyph name, what it stands for, drawing).
The names follow the usual names of these code points in Windows icon fonts.
"""

import math

STROKE = 1.0


def line(x1, y1, x2, y2):
    return ("path", [(x1, y1), (x2, y2)], False, 0.0)


def path(points, closed=False, radius=0.0):
    return ("path", list(points), closed, radius)


def circle(cx, cy, r):
    return ("ellipse", cx, cy, r, r)


def ellipse(cx, cy, rx, ry):
    return ("ellipse", cx, cy, rx, ry)


def arc(cx, cy, r, a0, a1):
    return ("arc", cx, cy, r, a0, a1)


def rrect(x0, y0, x1, y1, r):
    return path([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], True, r)


def dot(cx, cy, r):
    return ("disc", cx, cy, r)


def fill(points, radius=0.0):
    return ("fill", list(points), radius)


def star(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.radians(-90 + 36 * i)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def gear(cx, cy, outer, inner, teeth):
    pts = []
    for i in range(teeth):
        a = 360.0 * i / teeth
        for r, da in ((inner, -15.0), (outer, -8.5), (outer, 8.5), (inner, 15.0)):
            t = math.radians(a + da)
            pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts


# Shared pieces ------------------------------------------------------------

RING = circle(8, 8, 6.5)

CHECK = path([(3.25, 8.5), (6.5, 11.75), (12.75, 5.0)], radius=0.4)

CHECK_SMALL = path([(4.75, 8.25), (7.0, 10.5), (11.25, 6.0)], radius=0.3)

CROSS = [line(3.25, 3.25, 12.75, 12.75), line(12.75, 3.25, 3.25, 12.75)]

COPY = [
    # The sheet behind shows only where the front one does not cover it.
    path([(5.0, 4.25), (5.0, 1.5), (14.5, 1.5), (14.5, 11.0), (11.75, 11.0)], radius=1.25),
    rrect(1.5, 5.0, 11.0, 14.5, 1.25),
]

QUESTION = [
    arc(8, 6.0, 2.4, 180, 410),
    path([(8 + 2.4 * math.cos(math.radians(50)), 6.0 + 2.4 * math.sin(math.radians(50))),
          (8.0, 8.9), (8.0, 9.4)], radius=0.6),
    dot(8, 11.6, 0.8),
]


GLYPHS = [
    # Wizard, package sheet and uninstaller
    (0xE946, "Info", "information: about this package", [RING, dot(8, 4.9, 0.8), line(8, 7.4, 8, 11.4)]),
    (0xF2B7, "LocaleLanguage", "language choice: a globe", [
        RING, ellipse(8, 8, 2.75, 6.5), line(2.0, 5.5, 14.0, 5.5), line(2.0, 10.5, 14.0, 10.5)]),
    (0xE97C, "Type", "install type: a path that forks into two", [
        path([(8, 14.5), (8, 9.0), (3.6, 4.6)], radius=1.5), line(8, 9.0, 12.4, 4.6),
        path([(3.0, 8.0), (3.0, 4.0), (7.0, 4.0)], radius=0.5),
        path([(9.0, 4.0), (13.0, 4.0), (13.0, 8.0)], radius=0.5)]),
    (0xE977, "PC1", "this computer: a monitor on a stand", [
        rrect(1.5, 2.0, 14.5, 11.25, 1.25), line(8, 11.25, 8, 14.0), line(4.75, 14.0, 11.25, 14.0)]),
    (0xE716, "People", "all users: two people", [
        circle(5.75, 5.25, 2.5), arc(5.75, 14.5, 4.5, 180, 360),
        circle(11.5, 4.5, 2.0), arc(11.25, 12.5, 3.25, 300, 360)]),
    (0xE77B, "Contact", "only this user: one person", [circle(8, 5.0, 3.0), arc(8, 15.0, 6.0, 180, 360)]),
    (0xEA18, "Shield", "asks for administrator rights: the elevation shield, quartered", [
        path([(8.0, 1.5), (13.5, 3.5), (13.5, 8.0), (8.0, 14.5), (2.5, 8.0), (2.5, 3.5)], closed=True, radius=0.8),
        fill([(8.0, 1.5), (2.5, 3.5), (2.5, 7.75), (8.0, 7.75)]),
        fill([(8.0, 7.75), (13.5, 7.75), (13.5, 8.0), (8.0, 14.5)])]),
    (0xF259, "ProcessList", "running programs: a window with an activity trace", [
        rrect(1.5, 2.0, 14.5, 14.0, 1.5),
        path([(3.75, 9.0), (5.75, 9.0), (7.25, 5.25), (9.0, 12.0), (10.5, 8.0), (12.25, 8.0)], radius=0.35)]),
    (0xEA39, "ErrorBadge", "error: a cross in a circle", [
        RING, line(5.6, 5.6, 10.4, 10.4), line(10.4, 5.6, 5.6, 10.4)]),
    (0xE8A6, "ProtectedDocument", "licence: a document with a shield", [
        path([(7.25, 14.5), (3.0, 14.5), (3.0, 1.5), (9.25, 1.5), (13.0, 5.25), (13.0, 7.25)], radius=0.9),
        path([(9.25, 1.5), (9.25, 5.25), (13.0, 5.25)], radius=0.3),
        line(5.5, 5.25, 7.0, 5.25), line(5.5, 8.25, 9.0, 8.25), line(5.5, 11.25, 7.0, 11.25),
        path([(9.5, 10.0), (12.0, 9.0), (14.5, 10.0), (14.5, 12.0), (12.0, 14.75), (9.5, 12.0)],
             closed=True, radius=0.6)]),
    (0xE713, "Setting", "settings: a gear", [
        path(gear(8, 8, 6.9, 5.2, 8), closed=True, radius=0.3), circle(8, 8, 2.2)]),
    (0xE8A5, "Document", "open the log: a page of text", [
        path([(3.0, 14.5), (3.0, 1.5), (9.25, 1.5), (13.0, 5.25), (13.0, 14.5)], closed=True, radius=0.9),
        path([(9.25, 1.5), (9.25, 5.25), (13.0, 5.25)], radius=0.3),
        line(5.5, 8.25, 10.5, 8.25), line(5.5, 11.25, 10.5, 11.25)]),
    (0xEA3A, "CircleRing", "a ring, drawn under another glyph (ready, success)", [circle(8, 8, 7.0)]),
    (0xE73E, "CheckMark", "done, copied, chosen", [CHECK]),
    (0xE118, "Download", "installing: an arrow into a tray", [
        line(8, 1.5, 8, 10.25), path([(4.0, 6.5), (8.0, 10.5), (12.0, 6.5)], radius=0.3),
        line(2.5, 14.0, 13.5, 14.0)]),
    (0xE102, "Play", "open the application: a play triangle", [
        path([(4.5, 2.25), (13.25, 8.0), (4.5, 13.75)], closed=True, radius=1.0)]),
    (0xE101, "Next", "go on: an arrow to the right", [
        line(2.0, 8.0, 13.75, 8.0), path([(9.0, 3.25), (13.75, 8.0), (9.0, 12.75)], radius=0.3)]),
    (0xE107, "Delete", "remove: a waste bin", [
        line(1.75, 3.75, 14.25, 3.75), path([(6.0, 3.75), (6.0, 1.5), (10.0, 1.5), (10.0, 3.75)], radius=0.5),
        path([(3.5, 3.75), (4.5, 14.5), (11.5, 14.5), (12.5, 3.75)], radius=1.0),
        line(6.75, 6.75, 6.75, 11.5), line(9.25, 6.75, 9.25, 11.5)]),
    (0xE16F, "Copy", "copy: two sheets", COPY),
    (0xE10A, "Cancel", "close, cancel: a cross", CROSS),
    (0xF0E3, "Package", "package information: a box", [
        path([(8, 1.5), (14.25, 4.75), (14.25, 11.25), (8, 14.5), (1.75, 11.25), (1.75, 4.75)],
             closed=True, radius=0.8),
        path([(1.75, 4.75), (8, 8.0), (14.25, 4.75)], radius=0.5), line(8, 8.0, 8, 14.5)]),
    (0xE8C8, "Copy", "copy: two sheets", COPY),
    (0xECE4, "Blocked2", "halt: a barred circle", [RING, line(3.4, 3.4, 12.6, 12.6)]),
    # Message dialogs
    (0xE9CE, "Unknown", "question: a question mark in a circle", [RING] + QUESTION),
    (0xE7BA, "Warning", "warning: an exclamation mark in a triangle", [
        path([(8.0, 1.5), (14.75, 14.0), (1.25, 14.0)], closed=True, radius=1.25),
        line(8, 6.0, 8, 9.5), dot(8, 11.6, 0.8)]),
    (0xE930, "Completed", "success: a check mark in a circle", [RING, CHECK_SMALL]),
    (0xE734, "FavoriteStar", "star", [path(star(8, 8.6, 7.1, 3.1), closed=True, radius=0.6)]),
    (0xE735, "FavoriteStarFill", "star, filled", [fill(star(8, 8.6, 7.6, 3.4), radius=0.5)]),
    # Controls of the toolkit: drop-down arrows, title-bar buttons, accept
    (0xE70D, "ChevronDown", "open a drop-down", [path([(3.0, 5.5), (8.0, 10.5), (13.0, 5.5)], radius=0.3)]),
    (0xE70E, "ChevronUp", "close a drop-down", [path([(3.0, 10.5), (8.0, 5.5), (13.0, 10.5)], radius=0.3)]),
    (0xE76B, "ChevronLeft", "back", [path([(10.5, 3.0), (5.5, 8.0), (10.5, 13.0)], radius=0.3)]),
    (0xE76C, "ChevronRight", "forward", [path([(5.5, 3.0), (10.5, 8.0), (5.5, 13.0)], radius=0.3)]),
    (0xE711, "Cancel", "close, cancel: a cross", CROSS),
    (0xE8BB, "ChromeClose", "title bar: close", [line(3.5, 3.5, 12.5, 12.5), line(12.5, 3.5, 3.5, 12.5)]),
    (0xE921, "ChromeMinimize", "title bar: minimise", [line(3.0, 8.0, 13.0, 8.0)]),
    (0xE922, "ChromeMaximize", "title bar: maximise", [rrect(3.0, 3.0, 13.0, 13.0, 1.0)]),
    (0xE923, "ChromeRestore", "title bar: restore", [
        path([(5.5, 3.0), (13.0, 3.0), (13.0, 10.5)], radius=1.0), rrect(3.0, 5.5, 10.5, 13.0, 1.0)]),
    # The wizard's update marker is the character U+2B24; fonts without it show a box.
    (0x2B24, "BlackLargeCircle", "update marker: a filled disc", [dot(8, 8, 7.0)]),
    # The package sheet's section marker, U+1F882, which few text fonts have: the sheet draws
    # it with this font.
    (0x1F882, "WideHeadedRightwardsHeavyBarbArrow", "package sheet: section marker", [
        fill([(1.5, 6.6), (7.6, 6.6), (5.4, 2.6), (8.4, 2.6), (14.6, 8.0), (8.4, 13.4), (5.4, 13.4),
              (7.6, 9.4), (1.5, 9.4)], radius=0.3)]),
    (0xE8B7, "Folder", "browse for a folder: a folder", [
        path([(1.5, 3.5), (6.0, 3.5), (7.5, 5.25), (14.5, 5.25), (14.5, 13.0), (1.5, 13.0)], closed=True, radius=0.9)]),
    (0xE10B, "Accept", "accept: a check mark", [CHECK]),
    (0xE8FB, "Accept", "accept: a check mark", [CHECK]),
]

# The code points that the windows and dialogs use; the font must draw each of them.
REQUIRED = [
    0xE946, 0xF2B7, 0xE97C, 0xE977, 0xF259, 0xEA39, 0xE8A6, 0xEA3A, 0xE73E, 0xE118,
    0xE102, 0xE107, 0xE16F, 0xE10A, 0xF0E3, 0xE8C8, 0xECE4, 0xE101, 0xE8B7, 0x1F882,
    0xE713, 0xE8A5, 0xE716, 0xE77B, 0xEA18,
]
