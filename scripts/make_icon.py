#!/usr/bin/env python3
"""Draws the program icon MAINICON (a glossy green arrow pointing down) and writes
res/Oxmere.ico with 16, 32, 48 and 128 pixel images.

Standard library only. Every image is PNG-compressed, which the icon loader has understood
at any size since Windows Vista: the 32-bit DIBs with an AND mask that older loaders need
took three times the room in the program file.

Each size gets its own geometry snapped to whole pixels, so the straight edges stay sharp;
from 32 pixels up the diagonals of the arrow head are anti-aliased.

Usage: python3 scripts/make_icon.py [output.ico]
"""
import math
import os
import struct
import sys
import zlib

# Supersampling grid per pixel (n x n samples). The 16 pixel image takes one sample at each
# pixel centre: at that size a clean staircase reads sharper than half-covered edge pixels.
SAMPLES = {16: 1, 32: 6, 48: 5, 128: 3}

OUTLINE = (10, 72, 16)        # dark green rim
TOP = (150, 236, 110)         # light green at the top of the body
BOTTOM = (22, 138, 30)        # deep green at the tip
SHADOW_ALPHA = 0.30


def geometry(size):
    """The arrow polygon in pixel units (clockwise), plus the rim width."""
    s = size
    if s == 16:
        # Hand-placed for 16 px: a 6 px shaft, a 14 px head with 45 degree sides.
        shaft_l, shaft_r, top, neck = 5, 11, 1, 8
        head_l, head_r, tip_y = 1, 15, 15
    else:
        shaft_l = round(s * 0.31)
        shaft_r = s - shaft_l
        top = round(s * 0.05)
        neck = round(s * 0.49)
        head_l = round(s * 0.05)
        head_r = s - head_l
        tip_y = s - round(s * 0.06)
    tip_x = s / 2
    poly = [(shaft_l, top), (shaft_r, top), (shaft_r, neck), (head_r, neck),
            (tip_x, tip_y), (head_l, neck), (shaft_l, neck)]
    rim = 1.0 if s <= 16 else max(1.25, s / 26)
    return poly, rim


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


def inside(px, py, poly):
    c = False
    n = len(poly)
    for i in range(n):
        ax, ay = poly[i]
        bx, by = poly[(i + 1) % n]
        if (ay > py) != (by > py):
            x = ax + (py - ay) * (bx - ax) / (by - ay)
            if px < x:
                c = not c
    return c


def signed_distance(px, py, poly):
    n = len(poly)
    d = min(seg_dist(px, py, *poly[i], *poly[(i + 1) % n]) for i in range(n))
    return -d if inside(px, py, poly) else d


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def body_colour(x, y, size, poly):
    """Vertical gradient with a glossy highlight over the upper half."""
    top = poly[0][1]
    bottom = poly[4][1]
    t = min(1.0, max(0.0, (y - top) / (bottom - top)))
    c = lerp(TOP, BOTTOM, t ** 0.9)
    # Gloss: a bright band across the upper part, fading downwards and to the right, with a
    # soft edge where it meets the darker lower half.
    gloss_end = top + (bottom - top) * 0.52
    if y < gloss_end:
        g = 0.55 * (1 - (y - top) / (gloss_end - top)) ** 0.6
        g *= 1 - 0.45 * (x / size)
        c = lerp(c, (255, 255, 255), max(0.0, g))
    return c


def render(size):
    poly, rim = geometry(size)
    n = SAMPLES[size]
    shadow_off = max(1.0, size / 24)
    px = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(n):
                for sx in range(n):
                    fx = x + (sx + 0.5) / n
                    fy = y + (sy + 0.5) / n
                    d = signed_distance(fx, fy, poly)
                    if d <= 0:
                        col = OUTLINE if d > -rim else body_colour(fx, fy, size, poly)
                        a = 1.0
                    elif size > 16 and signed_distance(fx - shadow_off * 0.5, fy - shadow_off, poly) <= 0:
                        col, a = (0, 0, 0), SHADOW_ALPHA
                    else:
                        continue
                    acc[0] += col[0] * a
                    acc[1] += col[1] * a
                    acc[2] += col[2] * a
                    acc[3] += a
            k = n * n
            a = acc[3] / k
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),))
        px.append(row)
    return px


def png_bytes(px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_bytes(px):
    h, w = len(px), len(px[0])
    colour = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(px) for p in row)
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def ico_bytes(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "res", "Oxmere.ico")
    images = []
    for size in (16, 32, 48, 128):
        px = render(size)
        images.append((size, png_bytes(px) if size >= 16 else dib_bytes(px)))
    with open(target, "wb") as f:
        f.write(ico_bytes(images))


if __name__ == "__main__":
    main()
