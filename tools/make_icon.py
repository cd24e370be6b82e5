#!/usr/bin/env python3
"""Draws the program's icon: a gold arrow down into a light tray on a plum
tile, the colours of the program's skin. Writes resources/tuvalen.ico with
one image for each size Windows asks for: 16, 24, 32 and 48 pixels as
32-bit bitmaps with an alpha channel (and the mask older Windows reads), and
256 pixels as PNG (Vista and later).

    python3 tools/make_icon.py [OUTPUT]

The shapes are laid out on a 16-unit grid, so the 16, 32, 48 and 256 pixel
images keep their edges on whole pixels.
"""
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)
GRID = 16.0

TILE_TOP = (0x6E, 0x58, 0x6B)
TILE_BOTTOM = (0x3A, 0x2E, 0x39)
ARROW = (0xF2, 0xC1, 0x4E)
TRAY = (0xFB, 0xF6, 0xEE)

# Polygons in grid units, (x, y) with y downwards.
ARROW_SHAPE = [(6, 2), (10, 2), (10, 6), (13.5, 6), (8, 11.5), (2.5, 6), (6, 6)]
TRAY_SHAPE = [(2, 9), (4, 9), (4, 12), (12, 12), (12, 9), (14, 9), (14, 14), (2, 14)]


def inside_polygon(x, y, polygon):
    """Even-odd rule."""
    result = False
    n = len(polygon)
    for i in range(n):
        x1, y1 = polygon[i]
        x2, y2 = polygon[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                result = not result
    return result


def inside_tile(x, y, radius=3.0):
    """A rounded square filling the grid."""
    cx = min(max(x, radius), GRID - radius)
    cy = min(max(y, radius), GRID - radius)
    return 0 <= x <= GRID and 0 <= y <= GRID and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(x, y):
    """RGB of the icon at a grid point, or None outside the tile."""
    if inside_polygon(x, y, ARROW_SHAPE):
        return ARROW
    if inside_polygon(x, y, TRAY_SHAPE):
        return TRAY
    if inside_tile(x, y):
        t = y / GRID
        return tuple(round(a + (b - a) * t) for a, b in zip(TILE_TOP, TILE_BOTTOM))
    return None


def render(size):
    """Rows of straight (not premultiplied) RGBA pixels, top row first."""
    samples = 4 if size >= 128 else 8
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) * GRID / size,
                                  (py + (sy + 0.5) / samples) * GRID / size)
                    if c:
                        for i in range(3):
                            acc[i] += c[i]
                        covered += 1
            if covered:
                row.append(tuple(acc[i] // covered for i in range(3)) + (covered * 255 // samples ** 2,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """The icon image as Windows stores it: a BITMAPINFOHEADER of twice the
    height, the BGRA rows bottom up, then the 1-bit mask (1 = transparent)."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colour + bytes(mask)


def icon_file(images):
    """An .ico of (size, bytes) pairs."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dimension = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "resources", "tuvalen.ico")
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(rows) if size >= 256 else dib(rows)))
    with open(out, "wb") as f:
        f.write(icon_file(images))
    print(f"wrote {out} ({os.path.getsize(out)} bytes)")


if __name__ == "__main__":
    main()
