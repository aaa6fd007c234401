#!/usr/bin/env python3
"""Draws the main frame's status bitmaps and the logo as 24-bit BMP files.

Run from the resources folder; the images are kept in the repository.
"""
import struct

def write_bmp(path, width, height, pixel):
    row_pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * row_pad
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)

GREY = (192, 192, 192)

def envelope(x, y, flag):
    # A 16 x 12 letter on the bar's grey, with a red flag for new mail.
    if flag and x >= 11 and y <= 4:
        return (200, 0, 0)
    if 1 <= x <= 14 and 2 <= y <= 11:
        edge = x in (1, 14) or y in (2, 11)
        fold = abs((x - 7.5) * 0.6) + 2 >= y - 0.5 and abs((x - 7.5) * 0.6) + 2 <= y + 0.5
        return (0, 0, 0) if edge or fold else (255, 255, 255)
    return GREY

def lamp(x, y, colour):
    # A round lamp: green on line, dark red off line.
    d = (x - 7.5) ** 2 + (y - 7.5) ** 2
    if d <= 30:
        shine = d <= 8 and x < 8 and y < 8
        return tuple(min(255, c + 90) for c in colour) if shine else colour
    if d <= 42:
        return (64, 64, 64)
    return GREY

write_bmp("bitmaps/215.bmp", 16, 14, lambda x, y: envelope(x, y, False))
write_bmp("bitmaps/216.bmp", 16, 14, lambda x, y: envelope(x, y, True))
write_bmp("bitmaps/218.bmp", 16, 16, lambda x, y: lamp(x, y, (0, 160, 0)))
write_bmp("bitmaps/723.bmp", 16, 16, lambda x, y: lamp(x, y, (150, 0, 0)))

# The logo: the product's name in block letters over a blue band.
GLYPHS = {
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
}
TEXT = "WENDARO"
SCALE = 8
LOGO_W, LOGO_H = 400, 140
text_w = (len(TEXT) * 6 - 1) * SCALE
left = (LOGO_W - text_w) // 2
top = 28

def logo(x, y):
    gx, gy = (x - left) // SCALE, (y - top) // SCALE
    if x >= left and y >= top and 0 <= gy < 7:
        index, col = divmod(gx, 6)
        if index < len(TEXT) and col < 5 and GLYPHS[TEXT[index]][gy][col] == "1":
            return (255, 255, 255)
    if 110 <= y <= 116:
        return (230, 160, 0)
    t = y / LOGO_H
    return (int(20 + 30 * t), int(60 + 60 * t), int(140 + 80 * t))

write_bmp("defaults/qvlogo.bmp", LOGO_W, LOGO_H, logo)

# The login dialog's logo button: a 64 x 64 badge, the name's first letter
# over the logo's blue with its orange band.
BADGE = 64
BADGE_SCALE = 6
badge_left = (BADGE - 5 * BADGE_SCALE) // 2
badge_top = 8

def badge(x, y):
    gx, gy = (x - badge_left) // BADGE_SCALE, (y - badge_top) // BADGE_SCALE
    if x >= badge_left and y >= badge_top and gx < 5 and gy < 7 and GLYPHS["W"][gy][gx] == "1":
        return (255, 255, 255)
    if 53 <= y <= 56:
        return (230, 160, 0)
    t = y / BADGE
    return (int(20 + 30 * t), int(60 + 60 * t), int(140 + 80 * t))

write_bmp("bitmaps/TARVIX64U.bmp", BADGE, BADGE, badge)
