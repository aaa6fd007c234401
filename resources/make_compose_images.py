#!/usr/bin/env python3
"""Draws the compose window's toolbar pictures.

Run from the resources folder; the images are kept in the repository.
- bitmaps/183.png, 184.png (16 x 16) and 182.png, 185.png (32 x 32): the
  toolbar strips in colour and in grey, one picture per button: Send Now,
  Send Later, Address Book, Insert, Save As, Attachment, Stop.
"""
import struct
import zlib

SAMPLES = 4


def inside_poly(x, y, pts):
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def poly(*pts):
    return lambda x, y: inside_poly(x, y, pts)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def line(x0, y0, x1, y1, w):
    """A thick segment."""
    def hit(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= w * w
    return hit


DARK = (60, 60, 60)
PAPER = (255, 255, 250)
BLUE = (40, 90, 210)
GREEN = (30, 150, 60)
RED = (200, 20, 20)


def envelope(y0=0.3, y1=0.85):
    return [
        (rect(0.05, y0, 0.8, y1), DARK),
        (rect(0.09, y0 + 0.04, 0.76, y1 - 0.04), PAPER),
        (line(0.09, y0 + 0.04, 0.425, y0 + 0.3, 0.03), DARK),
        (line(0.76, y0 + 0.04, 0.425, y0 + 0.3, 0.03), DARK),
    ]


SEND_NOW = envelope() + [
    (poly((0.55, 0.1), (0.95, 0.25), (0.55, 0.4), (0.62, 0.25)), GREEN),
]
SEND_LATER = envelope() + [
    (circle(0.72, 0.3, 0.25), DARK),
    (circle(0.72, 0.3, 0.2), (255, 240, 160)),
    (line(0.72, 0.3, 0.72, 0.16, 0.025), DARK),
    (line(0.72, 0.3, 0.82, 0.3, 0.025), DARK),
]
ADDRESS_BOOK = [
    (rect(0.15, 0.05, 0.85, 0.95), (120, 60, 20)),
    (rect(0.22, 0.1, 0.8, 0.9), (190, 120, 50)),
    (rect(0.15, 0.05, 0.25, 0.95), (90, 40, 10)),
    (circle(0.52, 0.38, 0.12), PAPER),
    (poly((0.32, 0.75), (0.36, 0.56), (0.68, 0.56), (0.72, 0.75)), PAPER),
]
PAGE = [
    (poly((0.18, 0.05), (0.62, 0.05), (0.84, 0.27), (0.84, 0.95), (0.18, 0.95)), DARK),
    (poly((0.23, 0.1), (0.58, 0.1), (0.79, 0.31), (0.79, 0.9), (0.23, 0.9)), (255, 255, 255)),
    (poly((0.58, 0.1), (0.58, 0.31), (0.79, 0.31)), (170, 170, 170)),
]
INSERT = PAGE + [
    (rect(0.31, 0.42, 0.71, 0.47), (90, 110, 200)),
    (rect(0.31, 0.7, 0.71, 0.75), (90, 110, 200)),
    (poly((0.02, 0.52), (0.3, 0.52), (0.3, 0.44), (0.5, 0.6), (0.3, 0.76), (0.3, 0.68), (0.02, 0.68)), GREEN),
]
SAVE_AS = [
    (rect(0.1, 0.1, 0.9, 0.9), (40, 60, 120)),
    (rect(0.25, 0.1, 0.75, 0.4), (220, 220, 220)),
    (rect(0.58, 0.15, 0.68, 0.35), (40, 60, 120)),
    (rect(0.2, 0.55, 0.8, 0.9), PAPER),
]
ATTACHMENT = [
    (line(0.35, 0.25, 0.35, 0.75, 0.05), (110, 110, 120)),
    (line(0.65, 0.2, 0.65, 0.7, 0.05), (110, 110, 120)),
    (ring(0.5, 0.25, 0.1, 0.2), (110, 110, 120)),
    (line(0.5, 0.4, 0.5, 0.65, 0.05), (110, 110, 120)),
    (ring(0.5, 0.75, 0.1, 0.2), (110, 110, 120)),
]
STOP = [
    (poly((0.32, 0.05), (0.68, 0.05), (0.95, 0.32), (0.95, 0.68), (0.68, 0.95), (0.32, 0.95), (0.05, 0.68),
          (0.05, 0.32)), RED),
    (rect(0.22, 0.44, 0.78, 0.56), (255, 255, 255)),
]
# A paper clip: its bends are half rings.
ATTACHMENT[2] = (lambda x, y: ring(0.5, 0.25, 0.1, 0.2)(x, y) and y <= 0.25, (110, 110, 120))
ATTACHMENT[4] = (lambda x, y: ring(0.5, 0.7, 0.1, 0.2)(x, y) and y >= 0.7, (110, 110, 120))
TOOLBAR = [SEND_NOW, SEND_LATER, ADDRESS_BOOK, INSERT, SAVE_AS, ATTACHMENT, STOP]


def render(picture, size):
    """RGBA pixels of one picture, antialiased by supersampling."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    colour = None
                    for shape, c in picture:
                        if shape(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SAMPLES * SAMPLES)))
        rows.append(row)
    return rows


def to_grey(rows):
    out = []
    for row in rows:
        out.append([(g, g, g, a) for r, gg, b, a in row for g in [(r * 30 + gg * 59 + b * 11) // 100]])
    return out


def write_png(path, rows):
    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def strip(pictures, size, grey):
    images = [render(p, size) for p in pictures]
    if grey:
        images = [to_grey(i) for i in images]
    return [sum((img[y] for img in images), []) for y in range(size)]


for name, size, grey in (("183", 16, False), ("184", 16, True), ("182", 32, False), ("185", 32, True)):
    write_png("bitmaps/%s.png" % name, strip(TOOLBAR, size, grey))
