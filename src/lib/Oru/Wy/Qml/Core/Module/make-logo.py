#!/usr/bin/python3
"""Writes the module's logo: a neutral placeholder of plain shapes, as a PNG file.

Usage: make-logo.py <output .png>
"""
import struct
import sys
import zlib

WIDTH = 32
HEIGHT = 32


def pixel(x, y):
    # A light ring on a transparent ground, with a filled square in its middle.
    dx, dy = x - WIDTH / 2 + 0.5, y - HEIGHT / 2 + 0.5
    distance = (dx * dx + dy * dy) ** 0.5
    if 12 <= distance <= 15:
        return (0xE0, 0xE0, 0xE0, 0xFF)
    if abs(dx) <= 5 and abs(dy) <= 5:
        return (0x9E, 0x9E, 0x9E, 0xFF)
    return (0, 0, 0, 0)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\x00" + bytes(c for x in range(WIDTH) for c in pixel(x, y)) for y in range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as output:
        output.write(png)


if __name__ == "__main__":
    main()
