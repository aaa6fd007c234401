#!/usr/bin/env python3
"""Draws the arrow buttons of the toolbar configuration dialogs as BMP files
in bitmaps/: 21 x 29 pixels, 24 bits, one picture per state.

Up: 24614 normal, 24615 pressed, 24616 disabled, 24618 focused.
Down: 24622 normal, 24620 pressed, 24619 disabled, 24621 focused.
Run from the resources folder; the images are kept in the repository.
"""
import struct

W, H = 21, 29
FACE, LIGHT, SHADOW, DARK, BLACK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (64, 64, 64), (0, 0, 0)


def write_bmp(path, pixels):
    row = W * 3
    pad = (4 - row % 4) % 4
    data = b""
    for y in range(H - 1, -1, -1):
        data += b"".join(bytes((b, g, r)) for (r, g, b) in pixels[y]) + b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def draw(up, state):
    px = [[FACE] * W for _ in range(H)]
    pressed = state == "pressed"
    top_left, bottom_right = (SHADOW, LIGHT) if pressed else (LIGHT, DARK)
    for x in range(W):
        px[0][x] = top_left
        px[H - 1][x] = bottom_right
    for y in range(H):
        px[y][0] = top_left
        px[y][W - 1] = bottom_right
    if not pressed:
        for x in range(1, W - 1):
            px[H - 2][x] = SHADOW
        for y in range(1, H - 1):
            px[y][W - 2] = SHADOW
    shift = 1 if pressed else 0
    colour = SHADOW if state == "disabled" else BLACK
    # A triangle six rows high, eleven pixels wide at its base.
    for i in range(6):
        y = (11 + i if up else 17 - i) + shift
        for x in range(10 - i, 11 + i):
            if state == "disabled":
                px[y + 1][x + 1 + shift] = LIGHT
            px[y][x + shift] = colour
    if state == "focused":
        for x in range(3, W - 3, 2):
            px[3][x] = BLACK
            px[H - 4][x] = BLACK
        for y in range(3, H - 3, 2):
            px[y][3] = BLACK
            px[y][W - 4] = BLACK
    return px


IDS = {True: {"normal": 24614, "pressed": 24615, "disabled": 24616, "focused": 24618},
       False: {"normal": 24622, "pressed": 24620, "disabled": 24619, "focused": 24621}}
for up, states in IDS.items():
    for state, rid in states.items():
        write_bmp(f"bitmaps/{rid}.bmp", draw(up, state))
