#!/usr/bin/env python3
"""Reference values for collide_golden_test.cpp, computed apart from the C++ code.

Python floats are IEEE doubles, so each expression below is carried in double precision
operation by operation, in the written order; f() rounds a double to the nearest single
(ties to even) when a value is stored. The script searches random touching pairs for ones
where the usual slips give other bits:
  parts:    the eight parts and closing kept in double instead of rounded to single;
  familiar: the velocities written as own tangential part + the 1-D rule on the normal parts;
  limit:    the radius sum rounded to single before it is squared;
  d2:       the squared distance compared in double, unrounded.
and prints them as C++ table rows with hexadecimal float literals.
Run: python3 tests/unit/collide_goldenRef.py
"""
import math
import random
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def hexf(x):
    if x == 0:
        return '-0.0f' if struct.pack('<d', x)[7] & 0x80 else '0.0f'
    mant, exp = float.hex(x).split('p')
    mant = mant.rstrip('0').rstrip('.')
    return '%sp%sf' % (mant, exp)


def collide(b1, b2, parts_in_double=False, familiar=False, single_sum=False, d2_in_double=False):
    """One pair; b = [x, y, vx, vy, r, m], all singles. Returns the new (vx, vy) of both."""
    xi, yi, vxi, vyi, ri, mi = b1
    xj, yj, vxj, vyj, rj, mj = b2
    g = (lambda v: v) if parts_in_double else f
    dx = f(xj - xi)
    dy = f(yj - yi)
    d2 = dy * dy + dx * dx if d2_in_double else f(dy * dy + dx * dx)
    s = f(ri + rj) if single_sum else ri + rj
    limit = f(s * s)
    if d2 > limit or d2 == 0:
        return None
    nxi = g(dx * (dy * vyi + dx * vxi) / d2)
    nyi = g(dy * (dy * vyi + dx * vxi) / d2)
    txi = g(dy * (dy * vxi - dx * vyi) / d2)
    tyi = g(dx * (dx * vyi - dy * vxi) / d2)
    nxj = g(dx * (dy * vyj + dx * vxj) / d2)
    nyj = g(dy * (dy * vyj + dx * vxj) / d2)
    txj = g(dy * (dy * vxj - dx * vyj) / d2)
    tyj = g(dx * (dx * vyj - dy * vxj) / d2)
    closing = g(dy * (nyj - nyi) + dx * (nxj - nxi))
    if closing >= 0:
        return (vxi, vyi, vxj, vyj)
    if familiar:
        return (f(txi + ((mi - mj) * nxi + (2 * mj) * nxj) / (mi + mj)),
                f(tyi + ((mi - mj) * nyi + (2 * mj) * nyj) / (mi + mj)),
                f(txj + ((mj - mi) * nxj + (2 * mi) * nxi) / (mi + mj)),
                f(tyj + ((mj - mi) * nyj + (2 * mi) * nyi) / (mi + mj)))
    return (f(((mi - mj) * vxi + (2 * mj) * (nxj + txi)) / (mj + mi)),
            f(((mi - mj) * vyi + (2 * mj) * (nyj + tyi)) / (mj + mi)),
            f(((mj - mi) * vxj + (2 * mi) * (nxi + txj)) / (mj + mi)),
            f(((mj - mi) * vyj + (2 * mi) * (nyi + tyj)) / (mj + mi)))


def ball(rnd, r, x, y):
    return [f(x), f(y), f(rnd.uniform(-15, 15)), f(rnd.uniform(-15, 15)), f(r), f(f(r) ** (1.0 / 3.0))]


def main():
    rnd = random.Random(20261223)
    want = {'parts': 4, 'familiar': 4, 'limit': 2, 'd2': 2}
    found = []
    tries = 0
    while any(want.values()) and tries < 5_000_000:
        tries += 1
        kind = rnd.random()
        r1 = rnd.choice([400.0, rnd.uniform(1, 400)])
        r2 = r1 if kind < 0.3 else rnd.uniform(1, 400)
        x1, y1 = rnd.uniform(-7000, 7000), rnd.uniform(-5000, 5000)
        # Touching: the centres closer than the sum, some of them right at it.
        if want['limit'] or want['d2']:
            dist = (f(r1) + f(r2)) * (1 - rnd.random() * 1e-6)
        else:
            dist = (r1 + r2) * rnd.uniform(0.2, 1.0)
        ang = rnd.uniform(0, 6.283185307179586)
        b1 = ball(rnd, r1, x1, y1)
        b2 = ball(rnd, r2, x1 + dist * math.cos(ang), y1 + dist * math.sin(ang))
        ref = collide(b1, b2)
        if ref is None or ref == (b1[2], b1[3], b2[2], b2[3]):
            continue
        tags = []
        for name, kw in (('parts', dict(parts_in_double=True)), ('familiar', dict(familiar=True)),
                         ('limit', dict(single_sum=True)), ('d2', dict(d2_in_double=True))):
            if collide(b1, b2, **kw) != ref:
                tags.append(name)
        if not tags or not any(want[t] for t in tags):
            continue
        for t in tags:
            want[t] = max(0, want[t] - 1)
        found.append((tags, b1, b2, ref))
    for tags, b1, b2, ref in found:
        print('    // other bits with: %s' % ', '.join(tags))
        print('    {{%s},\n     {%s},\n     {%s}},' % (
            ', '.join(hexf(v) for v in b1), ', '.join(hexf(v) for v in b2), ', '.join(hexf(v) for v in ref)))


if __name__ == '__main__':
    main()
