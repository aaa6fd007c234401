#!/usr/bin/env python3
"""Draws the Telnet toolbar's button strips (Disconnect Telnet, Print) as
PNG files with transparency: bitmaps/166.png (16 x 16 images) and
bitmaps/259.png (32 x 32).

Run from the resources folder; the images are kept in the repository.
"""
import struct
import zlib

NONE = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
DARK = (64, 64, 64, 255)
GREY = (160, 160, 160, 255)
LIGHT = (224, 224, 224, 255)
WHITE = (255, 255, 255, 255)
RED = (200, 0, 0, 255)


def write_png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def disconnect(x, y):
    # Two plug halves pulled apart on a cable, on a 16 x 16 grid.
    if 14 - x - 1 <= y <= 14 - x + 1 and 2 <= x <= 13:
        return RED
    if y in (7, 8) and (x <= 2 or x >= 13):
        return DARK
    if 3 <= x <= 6 and 5 <= y <= 10:
        return BLACK if x in (3, 6) or y in (5, 10) else GREY
    if x in (7, 8) and y in (6, 9):
        return BLACK
    if 9 <= x <= 12 and 5 <= y <= 10:
        return BLACK if x in (9, 12) or y in (5, 10) else GREY
    return NONE


def printer(x, y):
    # A printer with a sheet coming out, on a 16 x 16 grid.
    if 4 <= x <= 11 and 1 <= y <= 5:
        return BLACK if x in (4, 11) or y == 1 else WHITE
    if 1 <= x <= 14 and 6 <= y <= 11:
        if x in (1, 14) or y in (6, 11):
            return BLACK
        return RED if (x, y) == (12, 8) else LIGHT
    if 4 <= x <= 11 and 12 <= y <= 14:
        if x in (4, 11) or y == 14:
            return BLACK
        return DARK if y == 13 and 6 <= x <= 9 else WHITE
    return NONE


def strip(size):
    scale = size // 16
    images = [disconnect, printer]

    def pixel(x, y):
        return images[x // size]((x % size) // scale, y // scale)

    return pixel


write_png("bitmaps/166.png", 32, 16, strip(16))
write_png("bitmaps/259.png", 64, 32, strip(32))
