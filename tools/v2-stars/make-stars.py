#!/usr/bin/env python3
"""Writes ORVO2SE's built-in rating stars, "STARS" of type DATA.

    python3 tools/v2-stars/make-stars.py programs/ORVO2SE/data/STARS.bmp

Four 16 x 16 frames side by side (64 x 16, 24-bit, magenta where nothing is
drawn): 0 an empty star (its outline), 1 a set star, 2 the hover star,
3 a disabled star.
"""
import math
import struct
import sys

SIZE = 16
MAGENTA = (255, 0, 255)
# (outline, fill) per frame; None leaves the inside empty.
FRAMES = [
    ((128, 128, 128), None),
    ((176, 112, 0), (255, 192, 0)),
    ((200, 96, 0), (255, 228, 120)),
    ((160, 160, 160), (212, 212, 212)),
]


def star_polygon():
    centre, outer, inner = (SIZE - 1) / 2, SIZE / 2 - 0.5, SIZE / 5
    points = []
    for k in range(10):
        radius = outer if k % 2 == 0 else inner
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((centre + radius * math.cos(angle), centre + 0.6 + radius * math.sin(angle)))
    return points


def inside(polygon, px, py):
    result = False
    for i in range(len(polygon)):
        (x1, y1), (x2, y2) = polygon[i], polygon[i - 1]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            result = not result
    return result


def frame_pixels(outline, fill):
    shape = {(x, y) for y in range(SIZE) for x in range(SIZE) if inside(star_polygon(), x + 0.5, y + 0.5)}
    rows = [[MAGENTA] * SIZE for _ in range(SIZE)]
    for (x, y) in shape:
        edge = any((x + dx, y + dy) not in shape for (dx, dy) in ((-1, 0), (1, 0), (0, -1), (0, 1)))
        if edge:
            rows[y][x] = outline
        elif fill:
            rows[y][x] = fill
    return rows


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
    frames = [frame_pixels(*f) for f in FRAMES]
    rows = [sum((frame[y] for frame in frames), []) for y in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(bmp(rows))


if __name__ == "__main__":
    main()
