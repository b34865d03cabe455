#!/usr/bin/env python3
"""Draws the sponsor banner (bitmap 105) as a PNG: a dusk gradient with a
rising bar chart and a trend line. Run it to remake banner105.png."""
import struct, sys, zlib, math

W, H = 110, 260

def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))

top, bottom = (250, 160, 60), (70, 30, 110)
img = [[lerp(top, bottom, y / (H - 1)) for x in range(W)] for y in range(H)]

# a sun disc
cx, cy, r = 78, 58, 22
for y in range(H):
    for x in range(W):
        d = math.hypot(x - cx, y - cy)
        if d < r:
            img[y][x] = lerp(img[y][x], (255, 236, 170), min(1.0, (r - d) / 2.0))

# rising bars
bars = [40, 58, 50, 76, 92, 84, 118]
base = 230
for i, h in enumerate(bars):
    x0 = 8 + i * 14
    for y in range(base - h, base):
        for x in range(x0, x0 + 10):
            t = (y - (base - h)) / max(1, h)
            img[y][x] = lerp((255, 255, 255), (200, 215, 255), t)

# trend line through the bar tops
pts = [(8 + i * 14 + 5, base - h - 10) for i, h in enumerate(bars)]
for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
    steps = max(abs(x2 - x1), abs(y2 - y1)) * 2
    for s in range(steps + 1):
        x = x1 + (x2 - x1) * s / steps
        y = y1 + (y2 - y1) * s / steps
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                xi, yi = int(x) + dx, int(y) + dy
                if 0 <= xi < W and 0 <= yi < H:
                    img[yi][xi] = (40, 220, 140)

# ground strip
for y in range(base, H):
    for x in range(W):
        img[y][x] = lerp((45, 20, 80), (25, 10, 50), (y - base) / (H - base))

raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)

def chunk(tag, data):
    c = struct.pack(">I", len(data)) + tag + data
    return c + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
open(sys.argv[1] if len(sys.argv) > 1 else "banner105.png", "wb").write(png)
