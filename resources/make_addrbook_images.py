#!/usr/bin/env python3
"""Draws the address book trees' person picture 108 as an 18 x 18 8-bit BMP
file. The group pictures, 106 and 322, are the folder pictures the FTP
window's directory tree shares (make_ftp_images.py draws them).

Run from the resources folder; the images are kept in the repository.
Light grey (192, 192, 192) in the lower left corner is the transparent
colour the tree control takes from each picture.
"""
import struct

SIZE = 18
GREY = (192, 192, 192)
OUTLINE = (40, 40, 48)
SKIN = (244, 204, 160)
SHIRT = (52, 96, 196)
SHIRT2 = (196, 72, 52)
FOLDER = (236, 196, 72)
FOLDER_DARK = (196, 150, 40)
FOLDER_LIGHT = (250, 222, 120)
PALETTE = [GREY, OUTLINE, SKIN, SHIRT, SHIRT2, FOLDER, FOLDER_DARK, FOLDER_LIGHT]


def write_bmp8(path, pixels):
    width = height = SIZE
    row_pad = (4 - width % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        rows.append(bytes(PALETTE.index(pixels[y][x]) for x in range(width)) + b"\0" * row_pad)
    data = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, len(PALETTE), 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def canvas():
    return [[GREY] * SIZE for _ in range(SIZE)]


def fill(pixels, inside, colour):
    """Paints every pixel whose centre satisfies inside(x, y), with a
    one-pixel outline where a painted pixel borders an unpainted one."""
    shape = [[inside(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not shape[y][x]:
                continue
            edge = any(
                not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE) or not shape[y + dy][x + dx]
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            pixels[y][x] = OUTLINE if edge else colour


def person(pixels, cx, head_y, head_r, body_rx, body_ry, body_y, shirt):
    """Shoulders (the upper half of an ellipse centred at (cx, body_y)) under
    a round head centred at (cx, head_y)."""
    fill(pixels, lambda x, y: (x - cx) ** 2 / body_rx ** 2 + (y - body_y) ** 2 / body_ry ** 2 <= 1 and y <= body_y + 0.5,
         shirt)
    fill(pixels, lambda x, y: (x - cx) ** 2 + (y - head_y) ** 2 <= head_r * head_r, SKIN)










single = canvas()
person(single, 9, 5.0, 3.6, 7.0, 8.0, 17.5, SHIRT)
write_bmp8("bitmaps/108.bmp", single)
