"""Pictures drawn from shapes: what the toolbar-picture scripts share.

A picture is a list of (shape, colour), later ones drawn over earlier ones;
a shape tells whether a point lies in it, with coordinates from 0 to 1.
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


def write_bmp24(path, rows, back=(192, 192, 192)):
    """A 24-bit BMP over the background colour (light grey), which stays in
    the lower left corner where the picture leaves it."""
    width, height = len(rows[0]), len(rows)
    pad = (4 - width * 3 % 4) % 4
    data = b""
    for row in reversed(rows):
        line = b""
        for r, g, b, a in row:
            mix = [(c * a + k * (255 - a)) // 255 for c, k in zip((r, g, b), back)]
            line += bytes((mix[2], mix[1], mix[0]))
        data += line + b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)
