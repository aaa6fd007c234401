#!/usr/bin/env python3
"""Draws the web view's built-in pictures as 8-bit BMP files: the
broken-image icon, bitmap 207 (24 x 24: a small framed picture, torn
across), and the icons of the generated listing pages (16 x 16): 214 a
directory, 717 a file, 718 a sound, 719 a search, 720 an image and 721 a
binary file.

Run from the resources folder; the image is kept in the repository.
Magenta (255, 0, 255) is the transparent colour the web view's built-in
images use.
"""
import struct

SIZE = 24
MAGENTA = (255, 0, 255)
FRAME = (96, 96, 96)
PAPER = (255, 255, 255)
SKY = (140, 190, 240)
HILL = (60, 150, 60)
SUN = (240, 200, 40)
TEAR = (200, 0, 0)
FOLDER = (230, 190, 70)
FOLDER_DARK = (160, 120, 30)
INK = (0, 0, 0)
BLUE = (40, 80, 200)
BROKEN_PALETTE = [MAGENTA, FRAME, PAPER, SKY, HILL, SUN, TEAR]
PALETTE = BROKEN_PALETTE + [FOLDER, FOLDER_DARK, INK, BLUE]
ICON = 16


def write_bmp8(path, pixels, palette=PALETTE):
    size = len(pixels)
    row_pad = (4 - size % 4) % 4
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(bytes(palette.index(pixels[y][x]) for x in range(size)) + b"\0" * row_pad)
    data = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def broken():
    px = [[MAGENTA] * SIZE for _ in range(SIZE)]

    def tear(x):
        # A zigzag from the left edge to the right, two pixels wide.
        return 11 + (2 if (x // 3) % 2 else -1)

    for y in range(2, 22):
        for x in range(2, 22):
            t = tear(x)
            if t <= y <= t + 1:
                continue  # the gap of the tear
            # The lower half is shifted right by two pixels.
            sx = x - 2 if y > t else x
            if sx < 2:
                continue
            if sx in (2, 21) or y in (2, 21):
                colour = FRAME
            elif (sx - 15) ** 2 + (y - 7) ** 2 <= 6:
                colour = SUN
            elif y > 16 - abs(sx - 9) // 2:
                colour = HILL
            else:
                colour = SKY
            px[y][x] = colour
    for x in range(2, 22):
        t = tear(x)
        px[t][x] = TEAR
    return px


def blank():
    return [[MAGENTA] * ICON for _ in range(ICON)]


def page():
    """A sheet of paper with its top right corner folded."""
    px = blank()
    for y in range(1, 15):
        for x in range(3, 13):
            if x - 9 > y - 1:
                continue  # the folded-away corner
            edge = x in (3, 12) or y in (1, 14) or x - 9 == y - 1
            px[y][x] = FRAME if edge else PAPER
    for y in range(1, 5):
        px[4][9 + y - 1] = FRAME
        px[y][9] = FRAME
    return px


def directory():
    px = blank()
    for x in range(1, 7):
        px[3][x] = FOLDER_DARK
    for y in range(4, 14):
        for x in range(1, 15):
            edge = x in (1, 14) or y in (4, 13)
            px[y][x] = FOLDER_DARK if edge else FOLDER
    for x in range(2, 14):
        px[6][x] = FOLDER_DARK
    return px


def file_icon():
    px = page()
    for y in (6, 8, 10, 12):
        for x in range(5, 11):
            px[y][x] = SKY
    return px


def sound():
    px = blank()
    for y in range(6, 10):
        for x in range(2, 5):
            px[y][x] = INK
    for y in range(3, 13):
        for x in range(5, 9):
            if abs(y - 7.5) <= x - 3.5:
                px[y][x] = INK
    for y in range(4, 12):
        if 0 < abs(y - 7.5) < 3:
            px[y][11] = BLUE
        px[y][13] = BLUE if abs(y - 7.5) < 4 else MAGENTA
    return px


def search():
    px = blank()
    for y in range(16):
        for x in range(16):
            d = (x - 6) ** 2 + (y - 6) ** 2
            if 12 <= d <= 25:
                px[y][x] = INK
            elif d < 12:
                px[y][x] = SKY
    for i in range(9, 15):
        px[i][i] = INK
        px[i][i - 1] = INK
    return px


def image():
    px = blank()
    for y in range(2, 14):
        for x in range(1, 15):
            if x in (1, 14) or y in (2, 13):
                colour = FRAME
            elif (x - 10) ** 2 + (y - 5) ** 2 <= 3:
                colour = SUN
            elif y > 11 - abs(x - 6) // 2:
                colour = HILL
            else:
                colour = SKY
            px[y][x] = colour
    return px


def binary():
    px = page()
    ones = ["1011", "0110", "1101", "0010"]
    for row, bits in enumerate(ones):
        for col, bit in enumerate(bits):
            y, x = 6 + 2 * row, 5 + 2 * col - (1 if col > 1 else 0)
            px[y][x] = BLUE if bit == "1" else FRAME
    return px


if __name__ == "__main__":
    write_bmp8("bitmaps/207.bmp", broken(), BROKEN_PALETTE)
    write_bmp8("bitmaps/214.bmp", directory())
    write_bmp8("bitmaps/717.bmp", file_icon())
    write_bmp8("bitmaps/718.bmp", sound())
    write_bmp8("bitmaps/719.bmp", search())
    write_bmp8("bitmaps/720.bmp", image())
    write_bmp8("bitmaps/721.bmp", binary())
