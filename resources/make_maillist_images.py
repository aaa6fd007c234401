#!/usr/bin/env python3
"""Draws the message list's row icons as 48 x 32 PNG files in icons/.

Run from the resources folder; the images are kept in the repository.

- 303 an unread message (a closed envelope), 304 the same with attachments
  (a paper clip over it), 307 a read message (an open envelope), 308 the
  same with attachments, 274 a message marked deleted (a struck envelope),
  716 an attachment (a paper clip on a sheet).
"""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
PAPER = (255, 255, 240, 255)
FLAP = (228, 222, 196, 255)
SHADE = (150, 146, 128, 255)
STEEL = (90, 100, 120, 255)
RED = (210, 20, 20, 255)
SHEET = (250, 250, 250, 255)
BLUE = (40, 80, 200, 255)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[CLEAR] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for d in range(width):
                self.dot(x, y + d, c)

    def box(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def png(self, path):
        raw = b''.join(b'\0' + b''.join(struct.pack('4B', *p) for p in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
        data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        open(path, 'wb').write(data)


def closed_envelope(c):
    c.fill(4, 8, 43, 29, PAPER)
    c.box(4, 8, 43, 29, BLACK)
    c.line(4, 8, 23, 21, BLACK)
    c.line(43, 8, 24, 21, BLACK)
    c.line(4, 29, 18, 18, SHADE)
    c.line(43, 29, 29, 18, SHADE)


def open_envelope(c):
    c.fill(4, 14, 43, 29, PAPER)
    for y in range(2, 14):
        half = (y - 2) * 20 // 12
        c.line(23 - half, y, 24 + half, y, FLAP)
    c.line(4, 14, 23, 2, BLACK)
    c.line(43, 14, 24, 2, BLACK)
    c.box(4, 14, 43, 29, BLACK)
    c.line(4, 14, 23, 24, SHADE)
    c.line(43, 14, 24, 24, SHADE)


def clip(c, x, y):
    c.line(x, y + 4, x, y + 18, STEEL, 1)
    c.line(x + 4, y, x + 4, y + 16, STEEL, 1)
    c.line(x + 8, y + 4, x + 8, y + 18, STEEL, 1)
    c.line(x, y + 4, x + 4, y, STEEL)
    c.line(x + 4, y, x + 8, y + 4, STEEL)
    c.line(x, y + 18, x + 4, y + 22, STEEL)
    c.line(x + 4, y + 22, x + 8, y + 18, STEEL)


def make(name, draw):
    c = Canvas(48, 32)
    draw(c)
    c.png('icons/%d.png' % name)


make(303, closed_envelope)
make(304, lambda c: (closed_envelope(c), clip(c, 36, 2)))
make(307, open_envelope)
make(308, lambda c: (open_envelope(c), clip(c, 36, 2)))
make(274, lambda c: (closed_envelope(c), c.line(8, 4, 40, 30, RED, 3), c.line(40, 4, 8, 30, RED, 3)))


def attachment(c):
    c.fill(12, 3, 35, 29, SHEET)
    c.box(12, 3, 35, 29, BLACK)
    for y in (10, 14, 18, 22):
        c.line(16, y, 31, y, BLUE)
    clip(c, 28, 1)


make(716, attachment)
