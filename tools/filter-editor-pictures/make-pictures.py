#!/usr/bin/env python3
"""Writes the filter editor's row buttons as 32-bit BMP strips (straight alpha).

    python3 tools/filter-editor-pictures/make-pictures.py resources/bitmap

Each strip holds three square images, left to right: add a condition (a
plus), add a group (a plus over a bracket), remove (a cross).
CUSTOMFILTER_EDITOR_IMAGES      16 pixels (below 144 DPI)
CUSTOMFILTER_EDITOR_IMAGES_150  24 pixels (144 to 191 DPI)
CUSTOMFILTER_EDITOR_IMAGES_200  32 pixels (192 DPI on)
"""
import os
import struct
import sys

GREEN = (46, 160, 67, 255)
BLUE = (40, 110, 200, 255)
RED = (205, 55, 55, 255)


def bmp(width, height, pixels):
    """pixels: rows top-down of (r, g, b, a)."""
    rows = b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a))
                    for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def rect(img, left, top, right, bottom, colour, x0=0):
    for y in range(top, bottom):
        for x in range(left, right):
            img[y][x0 + x] = colour


def plus(img, s, x0, cx, cy, half, thick, colour):
    t0 = thick // 2
    rect(img, cx - half, cy - t0, cx + half, cy - t0 + thick, colour, x0)
    rect(img, cx - t0, cy - half, cx - t0 + thick, cy + half, colour, x0)


def add_condition(img, s, x0):
    plus(img, s, x0, s // 2, s // 2, s * 3 // 8, max(2, s // 8), GREEN)


def add_group(img, s, x0):
    thick = max(1, s // 16)
    # A bracket on the left, a plus beside it.
    rect(img, s // 8, s // 8, s // 8 + thick, s - s // 8, BLUE, x0)
    rect(img, s // 8, s // 8, s // 4 + thick, s // 8 + thick, BLUE, x0)
    rect(img, s // 8, s - s // 8 - thick, s // 4 + thick, s - s // 8, BLUE, x0)
    plus(img, s, x0, s * 5 // 8, s // 2, s * 5 // 16, max(2, s // 8), GREEN)


def remove(img, s, x0):
    thick = max(2, s // 8)
    margin = s // 4
    for i in range(margin, s - margin):
        for d in range(thick):
            for x, y in ((i + d - thick // 2, i), (s - 1 - i + d - thick // 2, i)):
                if 0 <= x < s:
                    img[y][x0 + x] = RED


def strip(s):
    img = [[(0, 0, 0, 0)] * (s * 3) for _ in range(s)]
    for n, draw in enumerate((add_condition, add_group, remove)):
        draw(img, s, n * s)
    return bmp(s * 3, s, img)


def main(folder):
    for suffix, size in (("", 16), ("_150", 24), ("_200", 32)):
        with open(os.path.join(folder, "CUSTOMFILTER_EDITOR_IMAGES%s.bmp" % suffix), "wb") as f:
            f.write(strip(size))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/bitmap")
