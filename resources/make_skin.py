#!/usr/bin/env python3
"""Writes the program's skin file (".LQR", see docs/skin-format.md).

Usage: make_skin.py OUTPUT

The colour scheme: a plum background with light text and gold group captions,
light fields for edits and lists.
"""
import struct
import sys

VERSION = 1

# role: (name, (red, green, blue))
SCHEME = {
    1: ("window background", (0x3A, 0x2E, 0x39)),
    2: ("window text", (0xF4, 0xE9, 0xD8)),
    3: ("group box text", (0xE0, 0xB8, 0x72)),
    4: ("button face", (0x5C, 0x4A, 0x5A)),
    5: ("button text", (0xFF, 0xFF, 0xFF)),
    6: ("edit background", (0xFB, 0xF6, 0xEE)),
    7: ("edit text", (0x2A, 0x1F, 0x29)),
    8: ("list background", (0xFB, 0xF6, 0xEE)),
    9: ("list text", (0x2A, 0x1F, 0x29)),
}


def skin_bytes():
    data = bytearray(b".LQR")
    data += struct.pack("<HH", VERSION, len(SCHEME))
    for role, (_, (red, green, blue)) in sorted(SCHEME.items()):
        data += struct.pack("<HBBBB", role, red, green, blue, 0)
    return bytes(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as out:
        out.write(skin_bytes())


if __name__ == "__main__":
    main()
