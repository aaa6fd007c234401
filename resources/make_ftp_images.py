#!/usr/bin/env python3
"""Draws the FTP window's pictures.

Run from the resources folder; the images are kept in the repository.
- bitmaps/106.bmp, 322.bmp: the tree's current directory (an open folder)
  and every other directory (a closed folder), 18 x 18.
- bitmaps/220.bmp, 151.bmp: the file list's file and link pictures, 18 x 18.
  The tree pictures are 24-bit BMPs whose lower left pixel (light grey) is
  the transparent colour.
- bitmaps/113.png, 138.png (16 x 16) and 132.png, 144.png (32 x 32): the
  toolbar strips in colour and in grey, one picture per button: Connect,
  View File, Download, Upload, Binary, Ascii, Stop.
"""
import struct

from picture_shapes import circle, poly, rect, render, ring, strip, write_bmp24, write_png

# A picture is a list of (shape, colour), later ones drawn over earlier ones;
# coordinates run from 0 to 1.
FOLDER_BACK = (200, 150, 30)
FOLDER = (250, 205, 70)
OUTLINE = (90, 60, 10)

CLOSED_FOLDER = [
    (poly((0.05, 0.25), (0.4, 0.25), (0.47, 0.33), (0.95, 0.33), (0.95, 0.88), (0.05, 0.88)), OUTLINE),
    (poly((0.1, 0.3), (0.38, 0.3), (0.45, 0.38), (0.9, 0.38), (0.9, 0.83), (0.1, 0.83)), FOLDER),
]
OPEN_FOLDER = [
    (poly((0.05, 0.2), (0.4, 0.2), (0.47, 0.28), (0.9, 0.28), (0.9, 0.88), (0.05, 0.88)), OUTLINE),
    (poly((0.1, 0.25), (0.38, 0.25), (0.45, 0.33), (0.85, 0.33), (0.85, 0.83), (0.1, 0.83)), FOLDER_BACK),
    (poly((0.25, 0.45), (1.0, 0.45), (0.85, 0.88), (0.05, 0.88)), OUTLINE),
    (poly((0.29, 0.5), (0.93, 0.5), (0.81, 0.83), (0.12, 0.83)), (255, 235, 120)),
]
PAGE = [
    (poly((0.18, 0.05), (0.62, 0.05), (0.84, 0.27), (0.84, 0.95), (0.18, 0.95)), (60, 60, 60)),
    (poly((0.23, 0.1), (0.58, 0.1), (0.79, 0.31), (0.79, 0.9), (0.23, 0.9)), (255, 255, 255)),
    (poly((0.58, 0.1), (0.58, 0.31), (0.79, 0.31)), (170, 170, 170)),
    (rect(0.31, 0.42, 0.71, 0.47), (90, 110, 200)),
    (rect(0.31, 0.56, 0.71, 0.61), (90, 110, 200)),
    (rect(0.31, 0.70, 0.62, 0.75), (90, 110, 200)),
]
LINK = PAGE[:3] + [
    (poly((0.3, 0.75), (0.3, 0.6), (0.55, 0.45), (0.55, 0.35), (0.75, 0.55), (0.55, 0.75), (0.55, 0.62),
          (0.4, 0.72)), (30, 130, 60)),
]

BLUE = (40, 90, 210)
GREEN = (30, 150, 60)


def arrow(down, colour):
    if down:
        pts = ((0.38, 0.08), (0.62, 0.08), (0.62, 0.45), (0.8, 0.45), (0.5, 0.75), (0.2, 0.45), (0.38, 0.45))
    else:
        pts = ((0.5, 0.08), (0.8, 0.38), (0.62, 0.38), (0.62, 0.72), (0.38, 0.72), (0.38, 0.38), (0.2, 0.38))
    return [(poly(*pts), colour)]


TRAY = [(rect(0.1, 0.8, 0.9, 0.93), (70, 70, 70))]

CONNECT = [
    (rect(0.08, 0.15, 0.55, 0.55), (60, 60, 60)),
    (rect(0.12, 0.19, 0.51, 0.51), (120, 200, 240)),
    (rect(0.45, 0.45, 0.92, 0.85), (60, 60, 60)),
    (rect(0.49, 0.49, 0.88, 0.81), (120, 200, 240)),
    (poly((0.6, 0.05), (0.42, 0.35), (0.55, 0.35), (0.4, 0.65), (0.72, 0.28), (0.58, 0.28), (0.72, 0.05)),
     (240, 190, 20)),
]
VIEW = [
    (ring(0.42, 0.42, 0.22, 0.32), (60, 60, 60)),
    (circle(0.42, 0.42, 0.22), (200, 235, 255)),
    (poly((0.6, 0.66), (0.66, 0.6), (0.95, 0.89), (0.89, 0.95)), (110, 70, 30)),
]
BINARY = [
    (ring(0.27, 0.5, 0.12, 0.22), BLUE),
    (rect(0.6, 0.22, 0.72, 0.78), BLUE),
    (poly((0.6, 0.22), (0.48, 0.34), (0.52, 0.4), (0.6, 0.33)), BLUE),
]
ASCII = [
    (poly((0.18, 0.85), (0.42, 0.12), (0.58, 0.12), (0.82, 0.85), (0.68, 0.85), (0.5, 0.3), (0.32, 0.85)), BLUE),
    (rect(0.3, 0.55, 0.7, 0.66), BLUE),
]
STOP = [
    (poly((0.32, 0.05), (0.68, 0.05), (0.95, 0.32), (0.95, 0.68), (0.68, 0.95), (0.32, 0.95), (0.05, 0.68),
          (0.05, 0.32)), (200, 20, 20)),
    (rect(0.22, 0.44, 0.78, 0.56), (255, 255, 255)),
]
TOOLBAR = [CONNECT, VIEW, arrow(True, GREEN) + TRAY, arrow(False, BLUE) + TRAY, BINARY, ASCII, STOP]


for name, picture in (("106", OPEN_FOLDER), ("322", CLOSED_FOLDER), ("220", PAGE), ("151", LINK)):
    write_bmp24("bitmaps/%s.bmp" % name, render(picture, 18))
for name, size, grey in (("113", 16, False), ("138", 16, True), ("132", 32, False), ("144", 32, True)):
    write_png("bitmaps/%s.png" % name, strip(TOOLBAR, size, grey))
