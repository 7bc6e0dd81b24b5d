#!/usr/bin/env python3
"""Writes the cursor files of the window layer's tests.

    python3 tests/data/win-resources/make-cursors.py tests/data/win-resources/cursor
"""
import os
import struct
import sys


def cur(hotspot, image, width=0):
    entry = struct.pack("<BBBBHHII", width, width, 0, 0, hotspot[0], hotspot[1], len(image), 22)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


def header(width, height, bits, colors=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, colors, 0)


def rows_1bpp(rows):
    """rows top-down of 0/1; stored bottom-up, padded to 32 bits."""
    out = b""
    for row in reversed(rows):
        bits = bytearray((len(row) + 31) // 32 * 4)
        for x, v in enumerate(row):
            if v:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def rows_32bpp(rows):
    return b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a)) for row in reversed(rows))


def main(folder):
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    # Each row: kept (AND 1, XOR 0), white, black, inverted (AND 1, XOR 1), white.
    mono_and = [[1, 0, 0, 1, 0]] * 2
    mono_xor = [[0, 1, 0, 1, 1]] * 2
    mono = header(5, 2, 1) + palette + rows_1bpp(mono_xor) + rows_1bpp(mono_and)
    color_px = [[(255, 0, 0, 255), (0, 0, 255, 128)], [(0, 255, 0, 0), (255, 255, 255, 255)]]
    color = header(2, 2, 32) + rows_32bpp(color_px) + rows_1bpp([[0, 0], [1, 0]])
    # No alpha at all: the AND mask says what shows.
    noalpha = header(2, 1, 32) + rows_32bpp([[(0x11, 0x22, 0x33, 0), (0x44, 0x55, 0x66, 0)]]) + rows_1bpp([[0, 1]])
    files = {
        "MONO": cur((2, 1), mono),
        "COLOR": cur((1, 1), color),
        "NOALPHA": cur((0, 0), noalpha),
        "GARBAGE": b"this is no cursor file at all",
        "TRUNCATED": cur((1, 1), color)[:-6],
        "HOTSPOTOUTSIDE": cur((2, 0), color),
        "FOURBITS": cur((0, 0), header(2, 2, 4, 16) + bytes(64) + bytes(8) + bytes(8)),
        "PNGPICTURE": cur((0, 0), b"\x89PNG\r\n\x1a\n" + bytes(40)),
        "ICONFILE": b"\0\0\1\0" + cur((0, 0), color)[4:],
    }
    for name, data in files.items():
        with open(os.path.join(folder, name + ".cur"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
