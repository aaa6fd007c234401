#!/usr/bin/env python3
"""Draws the web window's toolbar strips, bitmaps/109.png (16 x 16) and
bitmaps/130.png (32 x 32), one picture per button: Open File, Print, Go to
Bookmarks, Find, Home Page, Go Back, Go Forward, Search Page, Reload, Stop.
Run it in this folder."""
import math

from picture_shapes import circle, line, poly, rect, ring, strip, write_png

DARK = (40, 40, 40)
PAPER = (255, 255, 255)
BLUE = (40, 90, 170)
GREEN = (30, 140, 60)
RED = (200, 30, 30)
FOLDER = (250, 205, 70)
FOLDER_EDGE = (140, 100, 20)
GREY = (150, 150, 160)
BROWN = (150, 60, 40)

OPEN_FILE = [
    (poly((0.05, 0.25), (0.4, 0.25), (0.47, 0.33), (0.9, 0.33), (0.9, 0.88), (0.05, 0.88)), FOLDER_EDGE),
    (poly((0.1, 0.3), (0.38, 0.3), (0.45, 0.38), (0.85, 0.38), (0.85, 0.83), (0.1, 0.83)), FOLDER),
    (poly((0.25, 0.5), (1.0, 0.5), (0.85, 0.88), (0.05, 0.88)), FOLDER_EDGE),
    (poly((0.29, 0.55), (0.93, 0.55), (0.81, 0.83), (0.12, 0.83)), (255, 235, 120)),
]
PRINT = [
    (rect(0.25, 0.08, 0.75, 0.45), DARK),
    (rect(0.29, 0.12, 0.71, 0.45), PAPER),
    (rect(0.08, 0.4, 0.92, 0.78), DARK),
    (rect(0.12, 0.44, 0.88, 0.74), GREY),
    (rect(0.25, 0.62, 0.75, 0.95), DARK),
    (rect(0.29, 0.66, 0.71, 0.91), PAPER),
    (circle(0.8, 0.52, 0.04), GREEN),
]
BOOKMARKS = [
    (rect(0.15, 0.08, 0.85, 0.92), BROWN),
    (rect(0.22, 0.12, 0.82, 0.88), (240, 230, 200)),
    (poly((0.55, 0.08), (0.72, 0.08), (0.72, 0.55), (0.635, 0.45), (0.55, 0.55)), RED),
]
FIND = [
    (ring(0.4, 0.4, 0.2, 0.29), DARK),
    (circle(0.4, 0.4, 0.2), (200, 225, 250)),
    (line(0.6, 0.6, 0.9, 0.9, 0.07), DARK),
]
HOME = [
    (poly((0.5, 0.08), (0.95, 0.5), (0.83, 0.5), (0.83, 0.92), (0.17, 0.92), (0.17, 0.5), (0.05, 0.5)), DARK),
    (poly((0.5, 0.16), (0.78, 0.44), (0.78, 0.87), (0.22, 0.87), (0.22, 0.44)), (240, 220, 170)),
    (rect(0.42, 0.58, 0.58, 0.87), BROWN),
    (poly((0.5, 0.08), (0.95, 0.5), (0.87, 0.55), (0.5, 0.2), (0.13, 0.55), (0.05, 0.5)), RED),
]
BACK = [
    (poly((0.05, 0.5), (0.45, 0.12), (0.45, 0.35), (0.92, 0.35), (0.92, 0.65), (0.45, 0.65), (0.45, 0.88)), GREEN),
]
FORWARD = [
    (poly((0.95, 0.5), (0.55, 0.12), (0.55, 0.35), (0.08, 0.35), (0.08, 0.65), (0.55, 0.65), (0.55, 0.88)), GREEN),
]
SEARCH = [
    (circle(0.42, 0.42, 0.34), BLUE),
    (poly((0.25, 0.2), (0.45, 0.18), (0.5, 0.35), (0.35, 0.5), (0.2, 0.4)), GREEN),
    (poly((0.5, 0.5), (0.65, 0.45), (0.7, 0.6), (0.55, 0.7)), GREEN),
    (ring(0.42, 0.42, 0.34, 0.4), DARK),
    (line(0.7, 0.7, 0.93, 0.93, 0.07), DARK),
]


def arc(x, y):
    """The reload arrow's body: three quarters of a ring, open at the top right."""
    angle = math.atan2(y - 0.5, x - 0.5)
    return ring(0.5, 0.5, 0.24, 0.36)(x, y) and not (-math.pi / 2 < angle < 0)


RELOAD = [
    (arc, BLUE),
    (poly((0.5, 0.02), (0.78, 0.2), (0.5, 0.38)), BLUE),
]
STOP = [
    (poly((0.32, 0.05), (0.68, 0.05), (0.95, 0.32), (0.95, 0.68), (0.68, 0.95), (0.32, 0.95), (0.05, 0.68),
          (0.05, 0.32)), RED),
    (rect(0.22, 0.44, 0.78, 0.56), PAPER),
]
TOOLBAR = [OPEN_FILE, PRINT, BOOKMARKS, FIND, HOME, BACK, FORWARD, SEARCH, RELOAD, STOP]

for name, size in (("109", 16), ("130", 32)):
    write_png("bitmaps/%s.png" % name, strip(TOOLBAR, size, False))
