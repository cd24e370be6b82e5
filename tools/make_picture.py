#!/usr/bin/env python3
"""Draws the program's picture: a 200 x 200 RGBA PNG of green hills and a
yellow sun on a transparent background. Writes resources/picture.png.

    python3 tools/make_picture.py [OUTPUT [PIXELS]]

With PIXELS, the same scene drawn PIXELS wide and high: the program carries
it at 600 (resources/picture-600.png) for the sizes above 200 that high DPI
asks for, so the picture is only ever scaled down.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 200
SUPERSAMPLE = 4


def colour_at(x, y):
    """RGBA of the scene at a point (0..SIZE), or None for background."""
    # Sun with a soft rim.
    sx, sy, sr = 140.0, 58.0, 30.0
    if math.hypot(x - sx, y - sy) <= sr:
        return (250, 204, 21, 255)
    # Sun rays: short wedges around the sun.
    angle = math.atan2(y - sy, x - sx)
    dist = math.hypot(x - sx, y - sy)
    if sr + 6 <= dist <= sr + 18 and (math.degrees(angle) % 45) < 9:
        return (250, 204, 21, 255)
    # Back hill (lighter), front hill (darker).
    back = 150 - 40 * math.exp(-((x - 60) / 55.0) ** 2)
    front = 175 - 45 * math.exp(-((x - 150) / 50.0) ** 2)
    if y >= front and y <= 190:
        return (34, 139, 34, 255)
    if y >= back and y <= 190:
        return (107, 190, 69, 255)
    return None


def render(pixels=SIZE):
    rows = []
    n = SUPERSAMPLE
    scale = SIZE / pixels
    for py in range(pixels):
        row = bytearray([0])  # filter type: none
        for px in range(pixels):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) * scale, (py + (sy + 0.5) / n) * scale)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            alpha = acc[3] // (n * n)
            if acc[3]:
                rgb = [acc[i] // acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [alpha])
        rows.append(bytes(row))
    return b"".join(rows)


def png(raw, pixels=SIZE):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", pixels, pixels, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "resources", "picture.png")
    pixels = int(sys.argv[2]) if len(sys.argv) > 2 else SIZE
    with open(out, "wb") as f:
        f.write(png(render(pixels), pixels))
    print(f"wrote {out} ({os.path.getsize(out)} bytes)")


if __name__ == "__main__":
    main()
