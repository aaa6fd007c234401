#!/usr/bin/env python3
"""Draws the mail store's pictures as 24-bit BMP files in bitmaps/.

Run from the resources folder; the images are kept in the repository.

- The folder tree (20 x 20; 202 and 167 are 20 x 19): 160 Inbox, 159 Inbox
  with new mail, 107 a folder, 318 a folder with new mail, 203 Outbox, 202
  Trash, 319 Trash with something in it, 167 SentMsg. The first four are
  drawn on light grey, their transparent colour; the others on white.
- The filter list (16 x 16, on light grey): 315 a filter that is on, 316 one
  that is off.
"""
import struct

KEY = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
DARK = (128, 128, 128)
FACE = (212, 208, 200)
MANILA = (246, 206, 96)
MANILA_DARK = (168, 120, 16)
TRAY = (112, 152, 208)
TRAY_DARK = (32, 64, 128)
RED = (208, 24, 24)
GREEN = (24, 150, 40)
STEEL = (160, 168, 176)
STEEL_DARK = (72, 80, 88)


class Canvas:
    def __init__(self, width, height, background):
        self.w, self.h = width, height
        self.px = [[background] * width for _ in range(height)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def save(self, path):
        pad = (4 - (self.w * 3) % 4) % 4
        data = b"".join(
            b"".join(bytes((b, g, r)) for r, g, b in self.px[y]) + b"\0" * pad for y in range(self.h - 1, -1, -1))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def envelope(c, x0, y0, x1, y1, flag=False):
    c.fill(x0, y0, x1, y1, WHITE)
    c.box(x0, y0, x1, y1, DARK)
    mid = (x0 + x1) // 2
    c.line(x0, y0, mid, y0 + (y1 - y0) // 2, DARK)
    c.line(x1, y0, mid + (x1 - x0) % 2, y0 + (y1 - y0) // 2, DARK)
    if flag:
        c.fill(x1 - 2, y0 - 2, x1 + 1, y0 + 1, RED)


def folder(c):
    c.fill(2, 4, 8, 5, MANILA)
    c.box(2, 3, 8, 5, MANILA_DARK)
    c.fill(1, 6, 18, 16, MANILA)
    c.box(1, 6, 18, 16, MANILA_DARK)
    c.line(2, 8, 17, 8, (255, 236, 170))


def tray(c):
    # An open tray seen from the front.
    c.fill(2, 11, 17, 16, TRAY)
    c.box(2, 11, 17, 16, TRAY_DARK)
    c.fill(5, 11, 14, 13, (190, 210, 240))
    c.box(5, 11, 14, 13, TRAY_DARK)


def arrow(c, x, top, bottom, down, colour):
    # A vertical arrow with a three-pixel shaft.
    head = bottom if down else top
    step = -1 if down else 1
    for i in range(4):
        y = head + step * i
        c.line(x - 3 + i, y, x + 3 - i, y, colour)
    y0, y1 = (top, bottom - 4) if down else (top + 4, bottom)
    c.fill(x - 1, y0, x + 1, y1, colour)


def trash(c, full):
    c.fill(4, 4, 15, 5, STEEL)
    c.box(3, 3, 16, 5, STEEL_DARK)
    c.fill(8, 1, 11, 2, STEEL_DARK)
    c.fill(5, 6, 14, 17, STEEL)
    c.box(5, 6, 14, 17, STEEL_DARK)
    for x in (8, 11):
        c.line(x, 8, x, 15, STEEL_DARK)
    if full:
        # Paper sticking out under the lifted lid.
        c.fill(6, 3, 13, 5, WHITE)
        c.box(6, 3, 9, 5, DARK)
        c.box(10, 2, 13, 5, DARK)
        c.fill(3, 0, 16, 1, STEEL)
        c.box(3, 0, 16, 1, STEEL_DARK)


def funnel(c, colour, dark, lamp):
    for i, y in enumerate(range(2, 8)):
        c.line(1 + i, y, 14 - i, y, colour)
    c.line(1, 2, 14, 2, dark)
    c.line(1, 2, 6, 7, dark)
    c.line(14, 2, 9, 7, dark)
    c.fill(6, 8, 9, 13, colour)
    c.box(6, 8, 9, 13, dark)
    if lamp:
        c.fill(11, 10, 14, 13, lamp)
        c.box(11, 10, 14, 13, BLACK)


def main():
    c = Canvas(20, 20, KEY)
    tray(c)
    arrow(c, 10, 1, 10, True, GREEN)
    c.save("bitmaps/160.bmp")

    c = Canvas(20, 20, KEY)
    tray(c)
    envelope(c, 5, 4, 14, 10, flag=True)
    c.save("bitmaps/159.bmp")

    c = Canvas(20, 20, KEY)
    folder(c)
    c.save("bitmaps/107.bmp")

    c = Canvas(20, 20, KEY)
    folder(c)
    envelope(c, 9, 11, 17, 16, flag=True)
    c.save("bitmaps/318.bmp")

    c = Canvas(20, 20, WHITE)
    tray(c)
    arrow(c, 10, 1, 10, False, RED)
    c.save("bitmaps/203.bmp")

    c = Canvas(20, 19, WHITE)
    trash(c, False)
    c.save("bitmaps/202.bmp")

    c = Canvas(20, 20, WHITE)
    trash(c, True)
    c.save("bitmaps/319.bmp")

    c = Canvas(20, 19, WHITE)
    envelope(c, 1, 5, 16, 15)
    c.line(11, 12, 13, 15, GREEN)
    c.line(12, 12, 14, 15, GREEN)
    c.line(13, 15, 18, 6, GREEN)
    c.line(14, 15, 19, 6, GREEN)
    c.save("bitmaps/167.bmp")

    c = Canvas(16, 16, KEY)
    funnel(c, (80, 140, 220), TRAY_DARK, (40, 200, 60))
    c.save("bitmaps/315.bmp")

    c = Canvas(16, 16, KEY)
    funnel(c, (224, 224, 224), DARK, None)
    c.line(11, 10, 15, 14, RED)
    c.line(11, 14, 15, 10, RED)
    c.save("bitmaps/316.bmp")


main()
