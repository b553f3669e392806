#!/usr/bin/env python3
"""Compares the icons an X window carries (_NET_WM_ICON, as Wine sets it from the window's
class icon) with PLX's icon as tools/makeIcon.py draws it.

    xprop -id WID -notype 32c _NET_WM_ICON | wmIcon.py

Prints each image's size and how many of its pixels differ; exit status 0 when there is at
least one image and every one is PLX's icon (at most 2% of pixels off by more than 8 levels).
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import makeIcon  # noqa: E402

text = sys.stdin.read()
m = re.search(r"_NET_WM_ICON\s*=\s*(.*)", text, re.S)
numbers = [int(v) for v in re.findall(r"\d+", m.group(1))] if m else []
ok = bool(numbers)
i = 0
while i + 2 <= len(numbers):
    w, h = numbers[i], numbers[i + 1]
    data = numbers[i + 2:i + 2 + w * h]
    i += 2 + w * h
    if w != h or len(data) != w * h:
        print(f"image {w}x{h}: malformed")
        ok = False
        continue
    want = makeIcon.draw(w)
    off = 0
    for k, argb in enumerate(data):
        r, g, b, a = want[k // w][k % w]
        got = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255)
        if a < 255:  # edges may be premultiplied or not: compare only opaque pixels
            continue
        if max(abs(x - y) for x, y in zip(got, (r, g, b, a))) > 8:
            off += 1
    print(f"image {w}x{h}: {off} of {w * h} pixels differ")
    if off > w * h // 50:
        ok = False
sys.exit(0 if ok else 1)
