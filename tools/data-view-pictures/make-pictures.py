#!/usr/bin/env python3
"""Writes the data views' pictures as 32-bit BMP files (straight alpha).

    python3 tools/data-view-pictures/make-pictures.py resources/bitmap

Frames are stacked as the views' styles expect them:
TYOXGROUPPINGTREE_ALPHABETICINDEX          1 frame, 16 x 16, bottom 4 rows a grip
TYOXGROUPPINGTREE_ALPHABETICINDEX_CELL     4 frames of 16 x 16: normal, hover, pressed, disabled
TYOXGROUPPINGTREE_ALPHABETICINDEX_SCROLLERS 8 frames of 9 x 5: up arrows (4 states), down arrows
TYOXTABLEVIEW_FILTERBUTTON                 2 frames of 9 x 9: a funnel, inactive grey and active blue
TYOXTABLEVIEW_MARKS                        6 frames of 12 x 12: a star in the rating strips' colours
"""
import struct
import sys


def bmp(width, height, pixels):
    """pixels: rows top-down of (r, g, b, a)."""
    rows = b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a))
                    for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def canvas(w, h, fill=(0, 0, 0, 0)):
    return [[fill] * w for _ in range(h)]


def rect(img, l, t, r, b, c):
    for y in range(t, b):
        for x in range(l, r):
            img[y][x] = c


def frame_box(w, h, fill, border):
    img = canvas(w, h)
    rect(img, 0, 0, w, h, border)
    rect(img, 1, 1, w - 1, h - 1, fill)
    return img


def strip():
    img = canvas(16, 16, (244, 244, 244, 255))
    rect(img, 0, 12, 16, 16, (232, 232, 232, 255))
    rect(img, 0, 12, 16, 13, (200, 200, 200, 255))
    for x in range(6, 10, 2):
        img[14][x] = (150, 150, 150, 255)
    return img


def cells():
    states = [((255, 255, 255, 255), (214, 214, 214, 255)),
              ((229, 241, 251, 255), (112, 192, 231, 255)),
              ((204, 232, 255, 255), (51, 153, 255, 255)),
              ((240, 240, 240, 255), (224, 224, 224, 255))]
    img = []
    for fill, border in states:
        img += frame_box(16, 16, fill, border)
    return img


def scrollers():
    colours = [(96, 96, 96, 255), (0, 102, 204, 255), (0, 51, 153, 255), (190, 190, 190, 255)]
    img = []
    for down in (False, True):
        for c in colours:
            f = canvas(9, 5)
            for row in range(5):
                y = 4 - row if not down else row
                rect(f, row, y, 9 - row, y + 1, c)
            img += f
    return img


def filter_button():
    img = []
    for c in ((128, 128, 128, 255), (0, 102, 204, 255)):
        f = canvas(9, 9)
        for y in range(4):
            rect(f, y, y + 1, 9 - y, y + 2, c)
        rect(f, 3, 5, 6, 6, c)
        rect(f, 4, 5, 5, 9, c)
        img += f
    return img


STAR = ["......#.....",
        ".....###....",
        ".....###....",
        "############",
        ".##########.",
        "..########..",
        "...######...",
        "..########..",
        "..###..###..",
        ".###....###.",
        ".##......##.",
        "............"]


def marks():
    # 0 background, 1 foreground, 2 spare, then the selected row's
    # background (3) and foreground (4), 5 spare.
    colours = [(200, 200, 200, 255), (255, 170, 0, 255), (230, 210, 160, 255),
               (150, 180, 220, 255), (255, 255, 255, 255), (255, 220, 120, 255)]
    img = []
    for c in colours:
        img += [[c if ch == "#" else (0, 0, 0, 0) for ch in row] for row in STAR]
    return img


PICTURES = {
    "TYOXGROUPPINGTREE_ALPHABETICINDEX": (16, strip),
    "TYOXGROUPPINGTREE_ALPHABETICINDEX_CELL": (16, cells),
    "TYOXGROUPPINGTREE_ALPHABETICINDEX_SCROLLERS": (9, scrollers),
    "TYOXTABLEVIEW_FILTERBUTTON": (9, filter_button),
    "TYOXTABLEVIEW_MARKS": (12, marks),
}


def main():
    if len(sys.argv) != 2:
        print("usage: make-pictures.py <bitmap resources folder>", file=sys.stderr)
        return 2
    for name, (width, draw) in PICTURES.items():
        pixels = draw()
        with open(f"{sys.argv[1]}/{name}.bmp", "wb") as f:
            f.write(bmp(width, len(pixels), pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
