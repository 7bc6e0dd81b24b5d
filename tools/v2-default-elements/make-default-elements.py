#!/usr/bin/env python3
"""Writes ORVO2SE's own pictures (type BITMAP): those it gives new custom
elements, the popup menu's default icons and the skin mode previews:

    python3 tools/v2-default-elements/make-default-elements.py programs/ORVO2SE/bitmap

With --check first it writes nothing and fails when a committed picture
differs from what it would write.

DEFAULT_TIME_DISPLAY: 13 glyphs of 8 x 12 side by side, "0123456789:- ",
segment digits; DEFAULT_STATUS_DISPLAY: 3 glyphs of 11 x 11 (stop, play,
pause); DEFAULT_FORMAT_DISPLAY: 3 glyphs of 11 x 11 (none, one and two
channels); DEFAULT_COVERART_ELEMENT: 64 x 64, a disc in a frame. All
24-bit, magenta where nothing is drawn.

DEFAULT_IMAGE_LIST: the popup menu's icons, 16 x 16 side by side in the
order of MENU_ICONS, 32-bit with alpha (transparent where nothing is drawn).
ORVOSE_TREE_IMAGES: the object tree's three 16 x 16 images side by side,
32-bit with alpha: a container, a shown element, a hidden element.
DEFAULT_SKIN_MODE_PREVIEW: two 140 x 112 pictures side by side, 24-bit: the
custom mode's three separate windows, then the all-in-one window.
ORVOSE_TOOLBAR_IMAGES: the tool-bar images of the editor's dialogs, 32 x 32
side by side, 32-bit with alpha, by index: 2 save, 3 open, 4 copy, 5 paste,
6 ok, 9 delete, 10 add; the indices no dialog uses stay empty.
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


MENU_INK = (40, 40, 40, 255)
MENU_ACCENT = (40, 120, 220, 255)
CLEAR = (0, 0, 0, 0)


def icon():
    return canvas(16, 16, CLEAR)


def triangle(rows, x0, x1, colour, right=True):
    # A play-like arrow over columns x0..x1-1, centred on the icon.
    for x in range(x0, x1):
        step = (x - x0) if right else (x1 - 1 - x)
        half = (x1 - x0 - 1 - step) * 6 // (x1 - x0)
        fill(rows, x, 8 - 1 - half, x + 1, 8 + 1 + half, colour)


def menu_icon(name):
    rows = icon()
    if name == "play":
        triangle(rows, 4, 13, MENU_ACCENT, right=False)
    elif name == "pause":
        fill(rows, 4, 3, 7, 13, MENU_ACCENT)
        fill(rows, 9, 3, 12, 13, MENU_ACCENT)
    elif name == "stop":
        fill(rows, 4, 4, 12, 12, MENU_ACCENT)
    elif name == "previous":
        fill(rows, 3, 4, 5, 12, MENU_INK)
        triangle(rows, 5, 13, MENU_INK, right=True)
    elif name == "next":
        triangle(rows, 3, 11, MENU_INK, right=False)
        fill(rows, 11, 4, 13, 12, MENU_INK)
    elif name == "open":
        fill(rows, 2, 4, 7, 6, MENU_INK)
        fill(rows, 2, 6, 14, 13, MENU_INK)
        fill(rows, 3, 7, 13, 12, (240, 200, 80, 255))
    elif name == "playlist":
        for y in (3, 7, 11):
            fill(rows, 2, y, 4, y + 2, MENU_ACCENT)
            fill(rows, 6, y, 14, y + 2, MENU_INK)
    elif name == "equalizer":
        for i, h in enumerate((6, 10, 4, 8, 11)):
            fill(rows, 2 + i * 2 + i // 2, 14 - h, 3 + i * 2 + i // 2 + 1, 14, MENU_ACCENT)
    elif name == "settings":
        for y in range(16):
            for x in range(16):
                r = math.hypot(x - 7.5, y - 7.5)
                spoke = abs(math.cos(4 * math.atan2(y - 7.5, x - 7.5))) > 0.6
                if 2.5 < r < 5 or (5 <= r < 7 and spoke):
                    rows[y][x] = MENU_INK
    elif name == "information":
        for y in range(16):
            for x in range(16):
                if math.hypot(x - 7.5, y - 7.5) < 7:
                    rows[y][x] = MENU_ACCENT
        fill(rows, 7, 4, 9, 6, (255, 255, 255, 255))
        fill(rows, 7, 7, 9, 12, (255, 255, 255, 255))
    elif name == "minimize":
        fill(rows, 3, 11, 13, 13, MENU_INK)
    elif name == "exit":
        for i in range(3, 13):
            fill(rows, i, i, i + 1, i + 2, (200, 40, 40, 255))
            fill(rows, 15 - i, i, 16 - i, i + 2, (200, 40, 40, 255))
    return rows


MENU_ICONS = ["play", "pause", "stop", "previous", "next", "open", "playlist",
              "equalizer", "settings", "information", "minimize", "exit"]


def tree_icon(kind):
    rows = icon()
    if kind == "container":
        fill(rows, 1, 2, 15, 14, MENU_INK)
        fill(rows, 2, 3, 14, 13, (255, 255, 255, 255))
        fill(rows, 4, 5, 8, 11, MENU_ACCENT)
        fill(rows, 9, 5, 12, 8, MENU_ACCENT)
    elif kind == "shown":
        fill(rows, 3, 3, 13, 13, MENU_INK)
        fill(rows, 4, 4, 12, 12, MENU_ACCENT)
    else:
        # Every other pixel of the outline: nothing is shown.
        grey = (150, 150, 150, 255)
        for i in range(3, 13, 2):
            for x, y in ((i, 3), (i, 12), (3, i), (12, i)):
                rows[y][x] = grey
    return rows


def page(rows, x0, y0, x1, y1):
    fill(rows, x0, y0, x1, y1, MENU_INK)
    fill(rows, x0 + 2, y0 + 2, x1 - 2, y1 - 2, (255, 255, 255, 255))
    for y in range(y0 + 6, y1 - 4, 4):
        fill(rows, x0 + 5, y, x1 - 5, y + 1, (150, 150, 150, 255))


def tool_icon(index):
    rows = canvas(32, 32, CLEAR)
    green, red = (40, 150, 60, 255), (200, 40, 40, 255)
    if index == 2:  # save: a disk with its label and slot
        fill(rows, 4, 4, 28, 28, MENU_ACCENT)
        fill(rows, 9, 4, 23, 13, (255, 255, 255, 255))
        fill(rows, 18, 6, 21, 11, MENU_INK)
        fill(rows, 8, 18, 24, 28, MENU_INK)
    elif index == 3:  # open: a folder
        fill(rows, 3, 7, 14, 11, MENU_INK)
        fill(rows, 3, 11, 29, 27, MENU_INK)
        fill(rows, 5, 13, 27, 25, (240, 200, 80, 255))
    elif index == 4:  # copy: two pages
        page(rows, 4, 3, 20, 23)
        page(rows, 12, 9, 28, 29)
    elif index == 5:  # paste: a page on a board
        fill(rows, 5, 5, 25, 29, (150, 110, 60, 255))
        fill(rows, 11, 3, 19, 8, MENU_INK)
        page(rows, 12, 11, 28, 30)
    elif index == 6:  # ok: a tick
        for i in range(7):
            fill(rows, 6 + i, 15 + i, 9 + i, 18 + i, green)
        for i in range(14):
            fill(rows, 12 + i, 21 - i, 15 + i, 24 - i, green)
    elif index == 9:  # delete: a cross
        for i in range(6, 26):
            fill(rows, i, i - 1, i + 2, i + 2, red)
            fill(rows, 31 - i - 1, i - 1, 31 - i + 1, i + 2, red)
    elif index == 10:  # add: a plus
        fill(rows, 14, 5, 18, 27, green)
        fill(rows, 5, 14, 27, 18, green)
    return rows


def window(rows, x0, y0, x1, y1):
    fill(rows, x0, y0, x1, y1, FRAME)
    fill(rows, x0 + 1, y0 + 1, x1 - 1, y0 + 6, (60, 110, 190))
    fill(rows, x0 + 1, y0 + 7, x1 - 1, y1 - 1, FACE)


def mode_previews():
    custom = canvas(140, 112, (255, 255, 255))
    window(custom, 6, 8, 134, 44)     # main window
    window(custom, 6, 48, 134, 72)    # equalizer
    window(custom, 6, 76, 134, 106)   # playlist
    all_in_one = canvas(140, 112, (255, 255, 255))
    window(all_in_one, 6, 8, 134, 106)
    fill(all_in_one, 10, 18, 130, 40, (70, 70, 70))
    fill(all_in_one, 10, 44, 130, 58, (70, 70, 70))
    fill(all_in_one, 10, 62, 130, 102, (70, 70, 70))
    return side_by_side([custom, all_in_one])


def side_by_side(glyphs):
    return [sum((g[y] for g in glyphs), []) for y in range(len(glyphs[0]))]


def bmp(rows):
    # Pixels with an alpha byte make a 32-bit picture.
    width, height = len(rows[0]), len(rows)
    bits = 8 * len(rows[0][0])
    stride = (width * bits // 8 + 3) // 4 * 4
    data = b""
    for row in reversed(rows):
        line = b"".join(bytes((p[2], p[1], p[0]) + tuple(p[3:])) for p in row)
        data += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, 0, 0)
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
        "DEFAULT_IMAGE_LIST": side_by_side([menu_icon(name) for name in MENU_ICONS]),
        "DEFAULT_SKIN_MODE_PREVIEW": mode_previews(),
        "ORVOSE_TREE_IMAGES": side_by_side([tree_icon(kind) for kind in ("container", "shown", "hidden")]),
        "ORVOSE_TOOLBAR_IMAGES": side_by_side([tool_icon(index) for index in range(11)]),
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
