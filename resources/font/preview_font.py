#!/usr/bin/python3
"""Renders every glyph of a built icon font large, with its code point, into one PNG
sheet, to look the drawings over.

    /usr/bin/python3 preview_font.py <font.ttf> <sheet.png> [pixel size]

Uses ImageMagick's convert and montage (Debian: imagemagick), which draw through FreeType.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the build leaves nothing in the source tree

import glyphs  # noqa: E402

LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def main():
    font, sheet = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 128
    with tempfile.TemporaryDirectory() as tmp:
        tiles = []
        for i, (code, name, _meaning, _drawing) in enumerate(glyphs.GLYPHS):
            tile = os.path.join(tmp, "%03d.png" % i)
            # The em square is drawn as a grey frame so that placement can be judged too.
            subprocess.run(
                ["convert", "-size", "%dx%d" % (size + 16, size + 16), "xc:white",
                 "-fill", "none", "-stroke", "#d0d0d0", "-draw",
                 "rectangle 7,7 %d,%d" % (size + 8, size + 8), "-stroke", "none",
                 "-fill", "black", "-font", font, "-pointsize", str(size * 72 // 72),
                 "-gravity", "NorthWest", "-annotate", "+8+8", chr(code), tile],
                check=True)
            tiles.append((tile, "U+%04X %s" % (code, name)))
        args = ["montage"]
        for tile, label in tiles:
            args += ["-label", label, tile]
        args += ["-tile", "8x", "-geometry", "+6+6", "-pointsize", "11"]
        if os.path.exists(LABEL_FONT):
            args += ["-font", LABEL_FONT]
        args.append(sheet)
        subprocess.run(args, check=True)
    print(sheet)


if __name__ == "__main__":
    main()
