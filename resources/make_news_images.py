#!/usr/bin/env python3
"""Draws the news window's pane pictures as 18 x 18 8-bit BMP files.

Group pane: 153 a group, 276 a group with stored headers, 275 a subscribed
group with stored headers, 277 a subscribed group without, 715 a group whose
headers are being fetched. Header pane: 255 and 265 a thread closed and
open, 271 an article, 272 marked for retrieval, 273 being fetched, 274 gone
from the server, 716 a decoded attachment. An article with its body stored
(220) is the FTP file list's page picture (make_ftp_images.py).

Run from the resources folder; the images are kept in the repository.
Light grey (192, 192, 192) in the lower left corner is the transparent
colour the tree control takes from each picture.
"""
import struct

SIZE = 18
GREY = (192, 192, 192)
INK = (40, 40, 48)
PAPER = (250, 250, 244)
PAPER_DARK = (200, 200, 190)
NEWS = (120, 120, 130)
GOLD = (236, 196, 72)
GREEN = (40, 160, 60)
RED = (200, 50, 50)
BLUE = (40, 90, 200)
CLIP = (110, 110, 120)
PALETTE = [GREY, INK, PAPER, PAPER_DARK, NEWS, GOLD, GREEN, RED, BLUE, CLIP]


def write_bmp8(path, pixels):
    row_pad = (4 - SIZE % 4) % 4
    rows = []
    for y in range(SIZE - 1, -1, -1):
        rows.append(bytes(PALETTE.index(pixels[y][x]) for x in range(SIZE)) + b"\0" * row_pad)
    data = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(data), 2835, 2835, len(PALETTE), 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def canvas():
    return [[GREY] * SIZE for _ in range(SIZE)]


def rect(p, x0, y0, x1, y1, colour, outline=INK):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            p[y][x] = outline if edge and outline else colour


def newspaper(p, x0=2, y0=3):
    """A folded paper with lines of print."""
    rect(p, x0, y0, x0 + 12, y0 + 11, PAPER)
    for y in range(y0 + 2, y0 + 10, 2):
        for x in range(x0 + 2, x0 + 11):
            p[y][x] = NEWS
    rect(p, x0 + 2, y0 + 2, x0 + 5, y0 + 5, PAPER_DARK, NEWS)


def dot(p, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if d <= r * r:
                p[y][x] = INK if d > (r - 1) ** 2 else colour


def page(p):
    rect(p, 4, 2, 13, 15, PAPER)
    for y in (5, 7, 9, 11):
        for x in range(6, 12):
            p[y][x] = NEWS


def group(kind):
    p = canvas()
    newspaper(p)
    if kind in ("headers", "sub_headers"):
        rect(p, 10, 10, 15, 15, GOLD)
    if kind in ("sub", "sub_headers"):
        dot(p, 14, 4, 3.2, GREEN)
    if kind == "queued":
        # An hourglass.
        for i in range(6):
            for x in range(10 + i // 2, 17 - i // 2):
                p[9 + i][x] = GOLD if 0 < i < 5 else INK
                p[17 - i - 1][x] = GOLD if 0 < i < 5 else INK
    return p


def thread(open_):
    p = canvas()
    if open_:
        rect(p, 1, 1, 10, 9, PAPER)
        rect(p, 6, 8, 16, 16, PAPER)
        for y in (11, 13):
            for x in range(8, 15):
                p[y][x] = NEWS
    else:
        rect(p, 5, 1, 15, 11, PAPER_DARK)
        rect(p, 3, 3, 13, 13, PAPER_DARK)
        rect(p, 1, 5, 11, 15, PAPER)
    return p


def article(mark):
    p = canvas()
    page(p)
    if mark == "marked":
        for y in range(8, 16):
            p[y][14] = INK
        rect(p, 14, 8, 17, 11, RED)
    elif mark == "retrieving":
        for y in range(9, 15):
            for x in range(14 - (y - 9) // 2 if y > 11 else 13, 16 + (y - 9) // 2 if y > 11 else 15):
                if 0 <= x < SIZE:
                    p[y][x] = BLUE
        for x in range(11, 18):
            p[14][x] = BLUE if 11 < x < 17 else p[14][x]
    elif mark == "expired":
        for i in range(10):
            p[4 + i][5 + i] = RED
            p[4 + i][14 - i] = RED
    elif mark == "attachment":
        for y in range(6, 16):
            p[y][13] = CLIP
            p[y][15] = CLIP
        p[5][14] = CLIP
        p[16][14] = CLIP
    return p


for name, kind in (("153", "plain"), ("276", "headers"), ("275", "sub_headers"), ("277", "sub"),
                   ("715", "queued")):
    write_bmp8("bitmaps/%s.bmp" % name, group(kind))
write_bmp8("bitmaps/255.bmp", thread(False))
write_bmp8("bitmaps/265.bmp", thread(True))
for name, mark in (("271", None), ("272", "marked"), ("273", "retrieving"), ("274", "expired"),
                   ("716", "attachment")):
    write_bmp8("bitmaps/%s.bmp" % name, article(mark))
