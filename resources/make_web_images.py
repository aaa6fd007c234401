#!/usr/bin/env python3
"""Draws the web view's broken-image icon, bitmap 207: a small framed
picture (sky, hill, sun) torn across, as a 24 x 24 8-bit BMP file.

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
PALETTE = [MAGENTA, FRAME, PAPER, SKY, HILL, SUN, TEAR]


def write_bmp8(path, pixels):
    row_pad = (4 - SIZE % 4) % 4
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        rows.append(bytes(PALETTE.index(pixels[y][x]) for x in range(SIZE)) + b"\0" * row_pad)
    data = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(data), 2835, 2835, len(PALETTE), 0)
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


if __name__ == "__main__":
    write_bmp8("bitmaps/207.bmp", broken())
