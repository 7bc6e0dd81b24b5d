#!/usr/bin/env python3
"""Writes the program's cursor files (32 x 32, 32-bit, straight alpha).

    python3 tools/cursor-pictures/make-cursors.py resources/cursor

CR_REMOVE   the remove cursor: the arrow (hotspot at its tip) with a red cross
"""
import os
import struct
import sys


def cur(width, height, hotspot, pixels):
    """pixels: rows top-down of (r, g, b, a); the AND mask follows alpha."""
    xor = b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a)) for row in reversed(pixels))
    stride = (width + 31) // 32 * 4
    mask = b""
    for row in reversed(pixels):
        bits = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    image = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image += xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def outlined(shape, size, fill):
    """shape: the set of (x, y) inside; fill inside, white at its edge."""
    img = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for (x, y) in shape:
        edge = any((x + dx, y + dy) not in shape for (dx, dy) in ((-1, 0), (1, 0), (0, -1), (0, 1)))
        img[y][x] = (255, 255, 255, 255) if edge else fill
    return img


def inside(polygon, px, py):
    """Whether the point lies inside the polygon (even-odd rule)."""
    hit = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def remove_cursor():
    size = 32
    tip = [(0, -1), (0, 17.5), (3.8, 13.8), (6.6, 21), (10.6, 19.6), (7.8, 12.6), (12.6, 12.6)]
    arrow = {(x, y) for y in range(size) for x in range(size) if inside(tip, x + 0.5, y + 0.5)}
    # The cross: two bars of 5 pixels in the lower right.
    cross = {(x, y) for y in range(15, 31) for x in range(15, 31)
             if abs((x - 15) - (y - 15)) <= 2 or abs((x - 15) + (y - 15) - 15) <= 2}
    img = outlined(arrow, size, (0, 0, 0, 255))
    red = outlined(cross, size, (220, 30, 30, 255))
    for y in range(size):
        for x in range(size):
            if red[y][x][3]:
                img[y][x] = red[y][x]
    return cur(size, size, (0, 0), img)


def main(folder):
    with open(os.path.join(folder, "CR_REMOVE.cur"), "wb") as f:
        f.write(remove_cursor())


if __name__ == "__main__":
    main(sys.argv[1])
