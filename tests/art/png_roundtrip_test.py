#!/usr/bin/python3
"""The PNG writer of make_art.py, smallest form (row filters, RGB when opaque): the filtered rows
decode, by the PNG rules, to the pixels given, every filter type is used across the cases, and
ImageMagick reads back the whole file as the same pixels.
    png_roundtrip_test.py            (exit 0 when every case holds)"""

import os
import subprocess
import sys
import zlib

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "art"))
import make_art  # noqa: E402

make_art.np = np


def cases():
    rng = np.random.default_rng(20261215)
    h, w = 37, 53
    ys, xs = np.mgrid[0:h, 0:w]
    gradient = np.stack([xs * 4, ys * 6, (xs + ys) * 2, np.full((h, w), 255)], axis=-1)
    yield "opaque gradient", gradient
    yield "gradient with alpha", np.concatenate([gradient[..., :3], (xs * 5)[..., None]], axis=-1)
    wave = 128 + 100 * np.sin(xs / 4.0)[..., None] * np.cos(ys / 3.0)[..., None] * np.array([1.0, 0.7, 0.4, 0])
    yield "waves", np.clip(wave + [0, 0, 0, 255] + rng.integers(0, 3, (h, w, 4)), 0, 255)
    yield "noise", rng.integers(0, 256, (h, w, 4))
    # Small values: many ties between the Paeth predictor's candidates.
    yield "faint noise", rng.integers(0, 3, (h, w, 4)) * [1, 1, 1, 0] + [0, 0, 0, 255]
    stripes = np.where(((xs // 3 + ys // 2) % 2)[..., None] == 0, [250, 10, 128, 255], [3, 200, 90, 255])
    yield "stripes", stripes
    yield "one pixel", np.array([[[1, 2, 3, 255]]])
    yield "one row, noise", rng.integers(0, 256, (1, w, 4))


def unfilter(data, h, stride, bpp):
    """The PNG decoder's side, pixel by pixel: the reference the writer's filters must meet."""
    out = np.zeros((h, stride), dtype=np.int32)
    types = []
    for y in range(h):
        kind, row = data[y * (stride + 1)], data[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        types.append(kind)
        for i in range(stride):
            a = int(out[y, i - bpp]) if i >= bpp else 0
            b = int(out[y - 1, i]) if y > 0 else 0
            c = int(out[y - 1, i - bpp]) if y > 0 and i >= bpp else 0
            if kind == 0:
                predictor = 0
            elif kind == 1:
                predictor = a
            elif kind == 2:
                predictor = b
            elif kind == 3:
                predictor = (a + b) // 2
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[y, i] = (row[i] + predictor) & 0xFF
    return out.astype(np.uint8), types


def read_back(png, h, w):
    rgba = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png, capture_output=True, check=True)
    return np.frombuffer(rgba.stdout, dtype=np.uint8).reshape(h, w, 4)


def main():
    faults = []
    used = set()
    for name, pixels in cases():
        pixels = np.ascontiguousarray(pixels.astype(np.uint8))
        h, w, _ = pixels.shape
        opaque = (pixels[..., 3] == 255).all()
        channels = pixels[..., :3] if opaque else pixels
        decoded, types = unfilter(make_art.filtered_rows(np.ascontiguousarray(channels)), h, w * channels.shape[2],
                                  channels.shape[2])
        used.update(types)
        if not np.array_equal(decoded, channels.reshape(h, -1)):
            faults.append("%s: the filtered rows decode to other pixels" % name)
        png = make_art.png_bytes(pixels, smallest=True)
        if png[25] != (2 if opaque else 6):
            faults.append("%s: colour type %d" % (name, png[25]))
        if not np.array_equal(read_back(png, h, w), pixels):
            faults.append("%s: ImageMagick reads back other pixels" % name)
        # The smallest form is never larger than the plain one.
        if len(png) > len(make_art.png_bytes(pixels)):
            faults.append("%s: the smallest form is larger than the plain one" % name)
    if used != {0, 1, 2, 3, 4}:
        faults.append("the cases use the filter types %s, not all five" % sorted(used))
    for line in faults:
        print("png_roundtrip: " + line)
    print("png_roundtrip: %s" % ("failed" if faults else "every case decodes to the same pixels"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
