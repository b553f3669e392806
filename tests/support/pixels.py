#!/usr/bin/env python3
"""Pixel queries on screenshots for the end-to-end tests.

Images are read through ImageMagick's `convert` (as binary PPM); .ppm files are
read directly. Colours are written RRGGBB (lower-case hex, '#' optional). A box
is X0 Y0 X1 Y1 with X1/Y1 exclusive, clipped to the image; the default box is
the whole image.

  size FILE                         -> "W H"
  at FILE X Y                       -> RRGGBB
  count FILE RRGGBB [BOX] [--tol N] -> number of pixels of that colour
  colors FILE [BOX] [--top N]       -> "RRGGBB COUNT" lines, most common first
  diff A B [BOX]                    -> number of pixels that differ
  bbox FILE RRGGBB [BOX] [--tol N]  -> "X0 Y0 X1 Y1" of that colour (exit 1 if none)

count and diff take --min N / --max N: the number is still printed, and the
exit status is 1 when it lies outside [min, max]. Usage and I/O errors exit 2.
--tol N accepts colours whose channels each differ by at most N.
"""

import argparse
import collections
import subprocess
import sys


class PixelError(Exception):
    pass


class Image:
    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data  # RGB bytes, row-major

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        start = (y * self.width + x0) * 3
        return self.data[start:start + (x1 - x0) * 3]

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise PixelError(f"({x}, {y}) lies outside the {self.width}x{self.height} image")
        i = (y * self.width + x) * 3
        return self.data[i:i + 3]


def parse_ppm(blob):
    """Parses a binary (P6) PPM with maxval 255."""
    if not blob.startswith(b"P6"):
        raise PixelError("not a binary PPM (P6)")
    fields = []
    pos = 2
    while len(fields) < 3:
        while pos < len(blob) and blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            while pos < len(blob) and blob[pos:pos + 1] not in (b"\n", b"\r"):
                pos += 1
            continue
        start = pos
        while pos < len(blob) and blob[pos:pos + 1].isdigit():
            pos += 1
        if start == pos:
            raise PixelError("malformed PPM header")
        fields.append(int(blob[start:pos]))
    pos += 1  # the single whitespace byte before the raster
    width, height, maxval = fields
    if maxval != 255:
        raise PixelError(f"PPM maxval {maxval} is not supported (need 255)")
    size = width * height * 3
    data = blob[pos:pos + size]
    if len(data) != size:
        raise PixelError(f"PPM raster is {len(data)} bytes, expected {size}")
    return Image(width, height, data)


def load(path):
    if path.lower().endswith(".ppm"):
        try:
            with open(path, "rb") as f:
                return parse_ppm(f.read())
        except OSError as e:
            raise PixelError(str(e)) from e
    try:
        proc = subprocess.run(["convert", path, "-depth", "8", "ppm:-"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, check=False)
    except OSError as e:
        raise PixelError(f"cannot run convert: {e}") from e
    if proc.returncode != 0 or not proc.stdout:
        msg = proc.stderr.decode(errors="replace").strip()
        raise PixelError(f"convert could not read {path}: {msg}")
    return parse_ppm(proc.stdout)


def parse_color(text):
    t = text[1:] if text.startswith("#") else text
    if len(t) != 6:
        raise PixelError(f"bad colour '{text}', expected RRGGBB")
    try:
        return bytes.fromhex(t)
    except ValueError as e:
        raise PixelError(f"bad colour '{text}', expected RRGGBB") from e


def box_of(img, coords):
    """Clips a box given as [] or [x0, y0, x1, y1] (x1/y1 exclusive)."""
    if not coords:
        return 0, 0, img.width, img.height
    if len(coords) != 4:
        raise PixelError("a box is X0 Y0 X1 Y1")
    x0, y0, x1, y1 = coords
    x0, x1 = max(0, x0), min(img.width, x1)
    y0, y1 = max(0, y0), min(img.height, y1)
    if x1 < x0:
        x1 = x0
    if y1 < y0:
        y1 = y0
    return x0, y0, x1, y1


def matcher(color, tol):
    if tol <= 0:
        return lambda px: px == color
    r, g, b = color
    return lambda px: (abs(px[0] - r) <= tol and abs(px[1] - g) <= tol
                       and abs(px[2] - b) <= tol)


def count_color(img, color, box, tol=0):
    x0, y0, x1, y1 = box
    n = x1 - x0
    if n <= 0:
        return 0
    full = color * n
    match = matcher(color, tol)
    total = 0
    for y in range(y0, y1):
        row = img.row(y, x0, x1)
        if tol <= 0 and row == full:
            total += n
            continue
        total += sum(1 for i in range(0, len(row), 3) if match(row[i:i + 3]))
    return total


def histogram(img, box):
    x0, y0, x1, y1 = box
    hist = collections.Counter()
    if x1 <= x0:
        return hist
    for y in range(y0, y1):
        row = img.row(y, x0, x1)
        first = row[0:3]
        if row == first * (x1 - x0):
            hist[first] += x1 - x0
            continue
        hist.update(row[i:i + 3] for i in range(0, len(row), 3))
    return hist


def diff_count(a, b, box):
    if (a.width, a.height) != (b.width, b.height):
        raise PixelError(f"sizes differ: {a.width}x{a.height} and {b.width}x{b.height}")
    x0, y0, x1, y1 = box
    total = 0
    for y in range(y0, y1):
        ra, rb = a.row(y, x0, x1), b.row(y, x0, x1)
        if ra == rb:
            continue
        total += sum(1 for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])
    return total


def bounding_box(img, color, box, tol=0):
    x0, y0, x1, y1 = box
    match = matcher(color, tol)
    found = None
    for y in range(y0, y1):
        row = img.row(y, x0, x1)
        xs = [x0 + i // 3 for i in range(0, len(row), 3) if match(row[i:i + 3])]
        if not xs:
            continue
        if found is None:
            found = [xs[0], y, xs[-1] + 1, y + 1]
        else:
            found[0] = min(found[0], xs[0])
            found[2] = max(found[2], xs[-1] + 1)
            found[3] = y + 1
    return found


def check_range(value, args):
    lo, hi = args.min, args.max
    return (lo is None or value >= lo) and (hi is None or value <= hi)


class Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        print(f"pixels: {message}", file=sys.stderr)
        sys.exit(2)


def build_parser():
    p = Parser(prog="pixels.py", description=__doc__.split("\n")[0])
    sub = p.add_subparsers(dest="cmd", required=True)

    s = sub.add_parser("size")
    s.add_argument("file")

    s = sub.add_parser("at")
    s.add_argument("file")
    s.add_argument("x", type=int)
    s.add_argument("y", type=int)

    s = sub.add_parser("count")
    s.add_argument("file")
    s.add_argument("color")
    s.add_argument("box", type=int, nargs="*")
    s.add_argument("--tol", type=int, default=0)
    s.add_argument("--min", type=int)
    s.add_argument("--max", type=int)

    s = sub.add_parser("colors")
    s.add_argument("file")
    s.add_argument("box", type=int, nargs="*")
    s.add_argument("--top", type=int, default=10)

    s = sub.add_parser("diff")
    s.add_argument("a")
    s.add_argument("b")
    s.add_argument("box", type=int, nargs="*")
    s.add_argument("--min", type=int)
    s.add_argument("--max", type=int)

    s = sub.add_parser("bbox")
    s.add_argument("file")
    s.add_argument("color")
    s.add_argument("box", type=int, nargs="*")
    s.add_argument("--tol", type=int, default=0)
    return p


def main(argv):
    args = build_parser().parse_args(argv)
    try:
        if args.cmd == "size":
            img = load(args.file)
            print(img.width, img.height)
        elif args.cmd == "at":
            print(load(args.file).pixel(args.x, args.y).hex())
        elif args.cmd == "count":
            color = parse_color(args.color)
            img = load(args.file)
            n = count_color(img, color, box_of(img, args.box), args.tol)
            print(n)
            return 0 if check_range(n, args) else 1
        elif args.cmd == "colors":
            img = load(args.file)
            hist = histogram(img, box_of(img, args.box))
            for color, n in hist.most_common(args.top if args.top > 0 else None):
                print(color.hex(), n)
        elif args.cmd == "diff":
            a, b = load(args.a), load(args.b)
            n = diff_count(a, b, box_of(a, args.box))
            print(n)
            return 0 if check_range(n, args) else 1
        elif args.cmd == "bbox":
            color = parse_color(args.color)
            img = load(args.file)
            found = bounding_box(img, color, box_of(img, args.box), args.tol)
            if found is None:
                return 1
            print(*found)
    except PixelError as e:
        print(f"pixels: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
