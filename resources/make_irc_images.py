#!/usr/bin/env python3
"""Draws the chat windows' pictures.

Run from the resources folder; the images are kept in the repository.
- bitmaps/114.png, 139.png (16 x 16) and 133.png, 145.png (32 x 32): the
  toolbar strips in colour and in grey, one picture per button: Join
  Channel, Private Conversation, Ignore, User Mode, IRC Preferences, Channel
  Properties, Close Window. The channel windows' colour strips 280.png and
  267.png are the same pictures.
- bitmaps/199.bmp, 200.bmp: the members pane's pictures, 14 x 16: a member
  (a face on a yellow tile) and a channel operator ("OP" on a yellow tile),
  over light grey, which the members pane draws transparent.
- bitmaps/198.bmp: the list window's rows, 14 x 16 in the 16 standard
  colours: a yellow page with a folded corner, over light grey.
"""
from picture_shapes import circle, line, poly, rect, render, ring, strip, write_bmp24, write_png

BLUE = (40, 90, 210)
GREEN = (30, 150, 60)
RED = (200, 30, 30)
DARK = (50, 50, 50)
YELLOW = (250, 220, 60)
WHITE = (255, 255, 255)
SKIN = (245, 200, 150)


def hash_sign(x0, y0, x1, y1, w, colour):
    dx, dy = (x1 - x0) / 3, (y1 - y0) / 3
    return [
        (line(x0 + dx * 1.2, y0, x0 + dx * 0.9, y1, w), colour),
        (line(x0 + dx * 2.1, y0, x0 + dx * 1.8, y1, w), colour),
        (line(x0, y0 + dy, x1, y0 + dy, w), colour),
        (line(x0, y0 + dy * 2, x1, y0 + dy * 2, w), colour),
    ]


def bubble(x0, y0, x1, y1, colour):
    tail = poly((x0 + 0.1, y1 - 0.02), (x0 + 0.08, y1 + 0.14), (x0 + 0.25, y1 - 0.02))
    return [(rect(x0, y0, x1, y1), DARK), (rect(x0 + 0.04, y0 + 0.04, x1 - 0.04, y1 - 0.04), colour), (tail, DARK)]


JOIN = hash_sign(0.08, 0.1, 0.62, 0.64, 0.06, BLUE) + [
    (poly((0.55, 0.62), (0.75, 0.62), (0.75, 0.52), (0.95, 0.74), (0.75, 0.96), (0.75, 0.86), (0.55, 0.86)), GREEN),
]
PRIVATE = bubble(0.05, 0.08, 0.62, 0.5, YELLOW) + bubble(0.35, 0.42, 0.95, 0.82, (140, 190, 250))
IGNORE = bubble(0.1, 0.15, 0.8, 0.65, YELLOW) + [
    (ring(0.5, 0.5, 0.36, 0.46), RED),
    (line(0.24, 0.24, 0.76, 0.76, 0.05), RED),
]
USER = [
    (circle(0.5, 0.3, 0.2), DARK),
    (circle(0.5, 0.3, 0.16), SKIN),
    (poly((0.15, 0.95), (0.2, 0.62), (0.35, 0.52), (0.65, 0.52), (0.8, 0.62), (0.85, 0.95)), BLUE),
]
PREFERENCES = [
    (rect(0.1, 0.2, 0.9, 0.27), DARK), (rect(0.55, 0.12, 0.68, 0.35), RED),
    (rect(0.1, 0.47, 0.9, 0.54), DARK), (rect(0.25, 0.39, 0.38, 0.62), GREEN),
    (rect(0.1, 0.74, 0.9, 0.81), DARK), (rect(0.65, 0.66, 0.78, 0.89), BLUE),
]
PAGE = [
    (poly((0.15, 0.05), (0.62, 0.05), (0.85, 0.28), (0.85, 0.95), (0.15, 0.95)), DARK),
    (poly((0.2, 0.1), (0.58, 0.1), (0.8, 0.32), (0.8, 0.9), (0.2, 0.9)), WHITE),
]
PROPERTIES = PAGE + hash_sign(0.28, 0.35, 0.72, 0.8, 0.05, BLUE)
CLOSE = [
    (rect(0.08, 0.12, 0.92, 0.88), DARK),
    (rect(0.13, 0.27, 0.87, 0.83), WHITE),
    (rect(0.13, 0.17, 0.87, 0.25), BLUE),
    (line(0.32, 0.4, 0.68, 0.76, 0.07), RED),
    (line(0.68, 0.4, 0.32, 0.76, 0.07), RED),
]
TOOLBAR = [JOIN, PRIVATE, IGNORE, USER, PREFERENCES, PROPERTIES, CLOSE]

# The tile leaves the corners to the background, which the list draws
# transparent.
TILE = [(rect(0.0, 0.0, 1.0, 1.0), (180, 140, 20)), (rect(0.07, 0.07, 0.93, 0.93), YELLOW)]
MEMBER = TILE + [
    (circle(0.5, 0.5, 0.34), DARK),
    (circle(0.5, 0.5, 0.3), SKIN),
    (circle(0.38, 0.42, 0.05), DARK),
    (circle(0.62, 0.42, 0.05), DARK),
    (ring(0.5, 0.52, 0.14, 0.2), DARK),
    (rect(0.25, 0.3, 0.75, 0.58), SKIN),
    (circle(0.38, 0.42, 0.05), DARK),
    (circle(0.62, 0.42, 0.05), DARK),
]
OPERATOR = TILE + [
    (ring(0.31, 0.5, 0.1, 0.2), DARK),
    (rect(0.55, 0.28, 0.63, 0.74), DARK),
    (ring(0.64, 0.41, 0.06, 0.14), DARK),
    (rect(0.55, 0.27, 0.64, 0.55), DARK),
]


def tile(rows, width):
    """The middle columns, with the four corner pixels left to the
    background."""
    left = (len(rows[0]) - width) // 2
    out = [row[left:left + width] for row in rows]
    for y in (0, len(out) - 1):
        for x in (0, width - 1):
            out[y][x] = (0, 0, 0, 0)
    return out


for name, size, grey in (("114", 16, False), ("139", 16, True), ("133", 32, False), ("145", 32, True),
                         ("280", 16, False), ("267", 32, False)):
    write_png("bitmaps/%s.png" % name, strip(TOOLBAR, size, grey))
for name, picture in (("199", MEMBER), ("200", OPERATOR)):
    write_bmp24("bitmaps/%s.bmp" % name, tile(render(picture, 16), 14))


# The 16 colours of the standard palette.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
         (0, 255, 255), (255, 255, 255)]


def in_vga16(rows, back=(192, 192, 192)):
    """Each pixel over the background, then the nearest of the 16 colours."""
    out = []
    for row in rows:
        line = []
        for r, g, b, a in row:
            mix = [(c * a + k * (255 - a)) // 255 for c, k in zip((r, g, b), back)]
            best = min(VGA16, key=lambda v: sum((x - y) ** 2 for x, y in zip(mix, v)))
            line.append(best + (255,))
        out.append(line)
    return out


LIST_PAGE = [
    (poly((0.18, 0.06), (0.62, 0.06), (0.84, 0.3), (0.84, 0.95), (0.18, 0.95)), (0, 0, 0)),
    (poly((0.25, 0.12), (0.58, 0.12), (0.77, 0.33), (0.77, 0.89), (0.25, 0.89)), (255, 255, 0)),
    (poly((0.58, 0.12), (0.58, 0.33), (0.77, 0.33)), (128, 128, 0)),
    (rect(0.32, 0.5, 0.7, 0.56), (128, 128, 0)),
    (rect(0.32, 0.69, 0.7, 0.75), (128, 128, 0)),
]
write_bmp24("bitmaps/198.bmp", in_vga16(tile(render(LIST_PAGE, 16), 14)))
