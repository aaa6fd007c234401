#!/usr/bin/env python3
"""Draws the activity indicator's frame strips as 8-bit BMP files.

Run from the resources folder; the images are kept in the repository.
Light grey (192, 192, 192) is the transparent colour of the strips.
"""
import math
import struct

def write_bmp8(path, width, height, palette, index):
    row_pad = (4 - width % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        rows.append(bytes(index(x, y) for x in range(width)) + b"\0" * row_pad)
    data = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)

GREY = (192, 192, 192)
# Index 0 is the transparent grey; 1..8 fade from a bright blue head to a
# pale tail.
PALETTE = [GREY] + [(30 + 17 * k, 80 + 13 * k, 230 - 4 * k) for k in range(8)]
FRAMES = 32
DOTS = 8

def spinner(size):
    """Eight dots round a circle. Frame 0, where the indicator rests, has
    every dot pale and no head, so that a stopped indicator does not look
    as if it still turned; in frames 1 to 31 the bright head moves a 31st
    of a turn a frame."""
    centre = (size - 1) / 2
    ring = size * 0.34
    dot = max(1.6, size * 0.11)
    def index(x, y):
        frame, fx = divmod(x, size)
        head = 2 * math.pi * (frame - 1) / (FRAMES - 1) if frame else 0
        best = 0
        for k in range(DOTS):
            angle = head - 2 * math.pi * k / DOTS
            dx = fx - (centre + ring * math.sin(angle))
            dy = y - (centre - ring * math.cos(angle))
            if dx * dx + dy * dy <= dot * dot:
                best = k + 1 if frame else DOTS
                break
        return best
    return index

for name, size in (("223", 32), ("225", 18)):
    write_bmp8("bitmaps/%s.bmp" % name, size * FRAMES, size, PALETTE, spinner(size))
