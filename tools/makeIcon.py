#!/usr/bin/env python3
"""Draws PLX's icon, four rings on a blue tile, and writes it as a multi-size .ico.

    makeIcon.py OUT.ico [--png SIZE OUT.png]

Sizes 16, 24, 32, 48 (32-bit BMP with alpha) and 256 (PNG), as Explorer and the title bars
pick them. Only the standard library: every pixel's coverage comes from its distance to the
shape's edge, so the edges are smooth at every size without supersampling.
"""
import struct
import sys
import zlib

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
# Rings in units of the icon's side: centre x, centre y, radius, colour. The field's own colours:
# black balls on the default blue, and one red ball as the player adds them.
RINGS = [
    (0.34, 0.36, 0.20, BLACK),
    (0.68, 0.66, 0.20, RED),
    (0.75, 0.27, 0.11, BLACK),
    (0.27, 0.77, 0.09, BLACK),
]
SIZES = [16, 24, 32, 48, 256]


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def tile_coverage(px, py, n):
    """Coverage of the rounded blue tile at the pixel centre (px, py) of an n x n icon."""
    inset = max(0.5, n / 32.0)  # a thin transparent margin
    corner = n * 0.16
    half = n / 2.0 - inset
    qx = abs(px - n / 2.0) - (half - corner)
    qy = abs(py - n / 2.0) - (half - corner)
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5 + min(max(qx, qy), 0.0)
    return clamp01(0.5 - (outside - corner))


def ring_coverage(px, py, n, ring):
    cx, cy, r, _ = ring
    width = max(1.3, n * 0.065)  # the stroke, never thinner than about a pixel
    d = ((px - cx * n) ** 2 + (py - cy * n) ** 2) ** 0.5
    return clamp01(0.5 + width / 2.0 - abs(d - r * n))


def draw(n):
    """Rows of (r, g, b, a) tuples, top row first, each channel 0..255."""
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            a = tile_coverage(px, py, n)
            rgb = list(BLUE)
            for ring in RINGS:
                c = ring_coverage(px, py, n, ring) * a
                rgb = [rgb[i] * (1.0 - c) + ring[3][i] * c for i in range(3)]
            row.append(tuple(int(round(v)) for v in rgb) + (int(round(a * 255)),))
        rows.append(row)
    return rows


def bmp_entry(rows):
    """An icon image as Windows stores it: BITMAPINFOHEADER, bottom-up BGRA, an empty AND mask."""
    n = len(rows)
    head = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((n + 31) // 32) * 4
    return head + pixels + bytes(mask_row * n)


def png(rows):
    n = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """images: list of (size, data). Returns the .ico file's bytes."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main(argv):
    if len(argv) not in (2, 5) or (len(argv) == 5 and argv[2] != "--png"):
        sys.stderr.write(__doc__)
        return 2
    images = []
    for n in SIZES:
        rows = draw(n)
        images.append((n, png(rows) if n >= 256 else bmp_entry(rows)))
    with open(argv[1], "wb") as f:
        f.write(ico(images))
    if len(argv) == 5:
        with open(argv[4], "wb") as f:
            f.write(png(draw(int(argv[3]))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
