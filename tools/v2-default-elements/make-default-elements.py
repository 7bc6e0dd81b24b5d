#!/usr/bin/env python3
"""Writes the pictures ORVO2SE gives new custom elements (type BITMAP):

    python3 tools/v2-default-elements/make-default-elements.py programs/ORVO2SE/bitmap

With --check first it writes nothing and fails when a committed picture
differs from what it would write.

DEFAULT_TIME_DISPLAY: 13 glyphs of 8 x 12 side by side, "0123456789:- ",
segment digits; DEFAULT_STATUS_DISPLAY: 3 glyphs of 11 x 11 (stop, play,
pause); DEFAULT_FORMAT_DISPLAY: 3 glyphs of 11 x 11 (none, one and two
channels); DEFAULT_COVERART_ELEMENT: 64 x 64, a disc in a frame. All
24-bit, magenta where nothing is drawn.
"""
import math
import os
import struct
import sys

MAGENTA = (255, 0, 255)
INK = (120, 230, 255)
FRAME = (96, 96, 96)
FACE = (48, 48, 48)

# Segments a b c d e f g of each digit.
SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]


def canvas(width, height, colour=MAGENTA):
    return [[colour] * width for _ in range(height)]


def fill(rows, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            rows[y][x] = colour


def digit(segments):
    rows = canvas(8, 12)
    spans = {
        "a": (1, 0, 6, 1), "b": (6, 1, 7, 5), "c": (6, 6, 7, 10), "d": (1, 10, 6, 11),
        "e": (0, 6, 1, 10), "f": (0, 1, 1, 5), "g": (1, 5, 6, 6),
    }
    for s in segments:
        fill(rows, *spans[s], INK)
    return rows


def time_glyphs():
    glyphs = [digit(s) for s in SEGMENTS]
    colon = canvas(8, 12)
    fill(colon, 3, 3, 5, 5, INK)
    fill(colon, 3, 7, 5, 9, INK)
    minus = canvas(8, 12)
    fill(minus, 1, 5, 6, 6, INK)
    return glyphs + [colon, minus, canvas(8, 12)]


def status_glyphs():
    stop = canvas(11, 11)
    fill(stop, 2, 2, 9, 9, INK)
    play = canvas(11, 11)
    for x in range(2, 9):
        half = (x - 2 + 1) * 4 // 7
        fill(play, x, 5 - half, x + 1, 6 + half, INK)
    pause = canvas(11, 11)
    fill(pause, 2, 2, 5, 9, INK)
    fill(pause, 6, 2, 9, 9, INK)
    return [stop, play, pause]


def format_glyphs():
    def rings(centres):
        rows = canvas(11, 11)
        for cx in centres:
            for y in range(11):
                for x in range(11):
                    if abs(math.hypot(x - cx, y - 5) - 2.5) < 0.8:
                        rows[y][x] = INK
        return rows

    return [canvas(11, 11), rings([5]), rings([3, 7])]


def cover():
    rows = canvas(64, 64, FACE)
    for i in range(64):
        for (x, y) in ((i, 0), (i, 63), (0, i), (63, i)):
            rows[y][x] = FRAME
    for y in range(64):
        for x in range(64):
            r = math.hypot(x - 31.5, y - 31.5)
            if 4 < r < 24:
                rows[y][x] = (150, 150, 150) if int(r) % 5 else (110, 110, 110)
    return rows


def side_by_side(glyphs):
    return [sum((g[y] for g in glyphs), []) for y in range(len(glyphs[0]))]


def bmp(rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) // 4 * 4
    data = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def main():
    check = sys.argv[1] == "--check"
    folder = sys.argv[-1]
    pictures = {
        "DEFAULT_TIME_DISPLAY": side_by_side(time_glyphs()),
        "DEFAULT_STATUS_DISPLAY": side_by_side(status_glyphs()),
        "DEFAULT_FORMAT_DISPLAY": side_by_side(format_glyphs()),
        "DEFAULT_COVERART_ELEMENT": cover(),
    }
    stale = []
    for name, rows in pictures.items():
        path = os.path.join(folder, name + ".bmp")
        if not check:
            with open(path, "wb") as out:
                out.write(bmp(rows))
        elif not os.path.exists(path) or open(path, "rb").read() != bmp(rows):
            stale.append(path)
    for path in stale:
        print("differs from the generator:", path)
    sys.exit(1 if stale else 0)


if __name__ == "__main__":
    main()
