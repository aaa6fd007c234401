#!/usr/bin/env python3
"""Draws the launch bar's own pictures as PNG files in icons/.

Run from the resources folder; the images are kept in the repository. Each
applet has a 32 x 32 and a 16 x 16 picture, named by its resource id; 24610
is the picture of a missing program and 24612 the generic one. Where the
desktop's icon theme has a fitting icon, icons/<id>.txt names it and the
theme's icon is used instead.
"""
import math
import struct
import zlib

SS = 4  # samples per pixel along each axis


def write_png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(c for px in pixels[y * size:(y + 1) * size] for c in px) for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Shapes in a 32-unit square; each is a test (x, y) -> inside.
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        odd = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                odd = not odd
        return odd
    return inside


def segment(xa, ya, xb, yb, width):
    def inside(x, y):
        dx, dy = xb - xa, yb - ya
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy)))
        px, py = xa + t * dx, ya + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def outline(shape_outer, shape_inner):
    return lambda x, y: shape_outer(x, y) and not shape_inner(x, y)


def render(layers, size):
    """layers: (shape, (r, g, b)) painted in order over transparency."""
    scale = 32.0 / size
    pixels = []
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) * scale
                    y = (py + (sy + 0.5) / SS) * scale
                    colour = None
                    for shape, rgb in layers:
                        if shape(x, y):
                            colour = rgb
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SS * SS
            a = acc[3]
            if a == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(255 * a / n)))
    return pixels


INK = (40, 40, 48)
WHITE = (252, 252, 250)


def envelope():
    body = rect(3, 8, 29, 25)
    inner = rect(4.2, 9.2, 27.8, 23.8)
    flap = polygon([(4, 9.2), (28, 9.2), (16, 18.5)])
    flap_in = polygon([(6.5, 9.2), (25.5, 9.2), (16, 16.6)])
    return [(body, INK), (inner, WHITE), (flap, (30, 80, 170)), (flap_in, (120, 170, 235))]


def newspaper():
    back = rect(7, 4, 29, 28)
    back_in = rect(8.2, 5.2, 27.8, 26.8)
    page = rect(3, 7, 25, 29)
    page_in = rect(4.2, 8.2, 23.8, 27.8)
    layers = [(back, INK), (back_in, (225, 225, 215)), (page, INK), (page_in, WHITE),
              (rect(6, 10, 22, 14), (170, 40, 40))]
    for y in (16, 19, 22, 25):
        layers.append((rect(6, y, 13, y + 1.3), (90, 90, 100)))
        layers.append((rect(15, y, 22, y + 1.3), (90, 90, 100)))
    return layers


def folder_download():
    tab = rounded(3, 6, 14, 12, 1.5)
    body = rounded(3, 9, 29, 27, 1.5)
    body_in = rounded(4.2, 10.2, 27.8, 25.8, 1)
    arrow = polygon([(13, 13), (19, 13), (19, 19), (23, 19), (16, 27), (9, 19), (13, 19)])
    arrow_in = polygon([(14.2, 14.2), (17.8, 14.2), (17.8, 20.2), (20.4, 20.2), (16, 25.2), (11.6, 20.2),
                        (14.2, 20.2)])
    return [(tab, (150, 110, 20)), (body, (150, 110, 20)), (body_in, (240, 196, 70)), (arrow, (20, 90, 30)),
            (arrow_in, (60, 180, 70))]


def chat():
    left = rounded(2, 4, 20, 17, 4)
    left_in = rounded(3.2, 5.2, 18.8, 15.8, 3)
    left_tail = polygon([(6, 15), (11, 15), (5, 21)])
    right = rounded(12, 12, 30, 25, 4)
    right_in = rounded(13.2, 13.2, 28.8, 23.8, 3)
    right_tail = polygon([(21, 23), (26, 23), (27, 29)])
    return [(left, (20, 70, 150)), (left_tail, (20, 70, 150)), (left_in, (110, 165, 235)),
            (right, (20, 110, 40)), (right_tail, (20, 110, 40)), (right_in, (120, 210, 120))]


def terminal():
    bezel = rounded(2, 4, 30, 25, 2)
    screen = rect(4.5, 6.5, 27.5, 22.5)
    stand = polygon([(12, 25), (20, 25), (22, 29), (10, 29)])
    prompt = [(segment(7.5, 9.5, 11.5, 13, 1.8), (80, 230, 90)), (segment(11.5, 13, 7.5, 16.5, 1.8), (80, 230, 90)),
              (rect(13, 15.5, 19, 17.2), (80, 230, 90))]
    return [(bezel, (120, 120, 128)), (stand, (90, 90, 98)), (screen, (15, 20, 25))] + prompt


def notice():
    note = polygon([(5, 5), (27, 5), (27, 21), (21, 27), (5, 27)])
    note_in = polygon([(6.2, 6.2), (25.8, 6.2), (25.8, 20.5), (20.5, 25.8), (6.2, 25.8)])
    fold = polygon([(27, 21), (21, 21), (21, 27)])
    layers = [(note, (150, 130, 30)), (note_in, (255, 232, 110)), (fold, (210, 180, 60))]
    for y in (11, 14.5, 18):
        layers.append((rect(9, y, 23, y + 1.4), (120, 100, 40)))
    layers.append((circle(16, 6.5, 3.2), (120, 20, 20)))
    layers.append((circle(16, 6.5, 2.2), (220, 50, 50)))
    return layers


def program_window():
    frame = rect(3, 5, 29, 27)
    title = rect(4.2, 6.2, 27.8, 10.5)
    body = rect(4.2, 10.5, 27.8, 25.8)
    return [(frame, INK), (title, (40, 90, 180)), (body, WHITE), (rect(24, 7, 26.5, 9.5), (220, 220, 230)),
            (rect(7, 14, 20, 15.4), (150, 150, 160)), (rect(7, 18, 24, 19.4), (150, 150, 160))]


def missing_program():
    cross = [(segment(13, 13, 27, 27, 3.6), (200, 20, 20)), (segment(27, 13, 13, 27, 3.6), (200, 20, 20))]
    return program_window() + cross


PICTURES = {
    # id: (drawing, size)
    258: (notice, 32), 232: (notice, 16),
    252: (envelope, 32), 233: (envelope, 16),
    251: (newspaper, 32), 236: (newspaper, 16),
    254: (folder_download, 32), 238: (folder_download, 16),
    253: (chat, 32), 241: (chat, 16),
    250: (terminal, 32), 239: (terminal, 16),
    24610: (missing_program, 32),
    24612: (program_window, 32),
}

for ident, (drawing, size) in PICTURES.items():
    write_png("icons/%d.png" % ident, size, render(drawing(), size))
