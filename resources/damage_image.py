#!/usr/bin/env python3
"""Writes a damaged copy of a PE image: same length, its "PE" signature spoilt,
so no loader accepts it. Used for the test build whose skin library must fail
to load.

Usage: damage_image.py INPUT OUTPUT
"""
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as source:
        image = bytearray(source.read())
    (lfanew,) = struct.unpack_from("<I", image, 60)
    image[lfanew:lfanew + 4] = b"XX\0\0"
    with open(sys.argv[2], "wb") as out:
        out.write(image)


if __name__ == "__main__":
    main()
