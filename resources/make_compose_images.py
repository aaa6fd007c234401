#!/usr/bin/env python3
"""Draws the compose window's toolbar pictures.

Run from the resources folder; the images are kept in the repository.
- bitmaps/183.png, 184.png (16 x 16) and 182.png, 185.png (32 x 32): the
  toolbar strips in colour and in grey, one picture per button: Send Now,
  Send Later, Address Book, Insert, Save As, Attachment, Stop.
"""
from picture_shapes import circle, line, poly, rect, ring, strip, write_png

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





for name, size, grey in (("183", 16, False), ("184", 16, True), ("182", 32, False), ("185", 32, True)):
    write_png("bitmaps/%s.png" % name, strip(TOOLBAR, size, grey))
