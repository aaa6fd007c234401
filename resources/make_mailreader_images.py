#!/usr/bin/env python3
"""Draws the mail reader toolbar's pictures, icons/mailbar-*.png (32 x 32,
transparent background): Get Mail, Compose, Reply, Forward, Send Outbox,
Setup Filters, Save attachments, Delete, Stop. Run it in this folder."""

import struct
import zlib

SIZE = 32
BLUE = (40, 90, 170, 255)
DARK = (30, 30, 30, 255)
PAPER = (250, 246, 220, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 30, 30, 255)
GREY = (120, 120, 120, 255)


class Picture:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=DARK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, edge if x in (x0, x1) or y in (y0, y1) else fill)

    def line(self, x0, y0, x1, y1, c, w=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(w):
                for dy in range(w):
                    self.dot(x + dx, y + dy, c)

    def envelope(self, y0=9):
        self.rect(3, y0, 28, y0 + 15, PAPER)
        self.line(3, y0, 15, y0 + 8, DARK)
        self.line(28, y0, 16, y0 + 8, DARK)

    def arrow(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y1, c, 3)
        dx, dy = (x1 > x0) - (x1 < x0), (y1 > y0) - (y1 < y0)
        for i in range(6):
            if dx:
                self.line(x1 - dx * i, y1 - i, x1 - dx * i, y1 + i + 2, c)
            else:
                self.line(x1 - i, y1 - dy * i, x1 + i + 2, y1 - dy * i, c)

    def png(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def get_mail(p):
    p.envelope(13)
    p.arrow(15, 1, 15, 12, GREEN)


def compose(p):
    p.rect(6, 3, 24, 28, PAPER)
    for y in (8, 12, 16, 20):
        p.line(9, y, 21, y, GREY)
    p.line(28, 6, 14, 24, BLUE, 2)


def reply(p):
    p.envelope(14)
    p.arrow(26, 6, 6, 6, BLUE)


def forward(p):
    p.envelope(14)
    p.arrow(5, 6, 25, 6, BLUE)


def send_outbox(p):
    p.envelope(15)
    p.arrow(15, 13, 15, 1, RED)


def filters(p):
    for i in range(12):
        p.line(4 + i, 5 + i, 27 - i, 5 + i, BLUE)
    p.rect(13, 17, 18, 28, BLUE, BLUE)


def save(p):
    p.rect(4, 4, 27, 27, BLUE)
    p.rect(9, 5, 22, 13, PAPER)
    p.rect(9, 19, 22, 27, GREY, DARK)


def delete(p):
    p.line(6, 6, 24, 24, RED, 4)
    p.line(24, 6, 6, 24, RED, 4)


def stop(p):
    for y in range(6, 26):
        inset = max(0, 12 - y, y - 19)
        p.line(6 + inset, y, 25 - inset, y, RED)
    p.line(11, 15, 20, 15, PAPER, 2)


if __name__ == "__main__":
    for name, draw in [("get", get_mail), ("compose", compose), ("reply", reply), ("forward", forward),
                       ("send", send_outbox), ("filter", filters), ("save", save), ("delete", delete),
                       ("stop", stop)]:
        picture = Picture()
        draw(picture)
        picture.png("icons/mailbar-%s.png" % name)
