#!/usr/bin/env python3
"""Draws the web page's home-screen icons (a lit bomb on the arena's blue) as PNG files.

Usage: make_page_icons.py OUTPUT_DIR. The art is a 16x16 grid, scaled by whole pixels.
"""
import struct
import sys
import zlib

ART = [
    "................",
    "...........y.y..",
    "............o...",
    "..........oyo...",
    ".........w..y...",
    "........w.......",
    "......kkkk......",
    "....kkkkkkkk....",
    "...kkwwkkkkkk...",
    "...kwwkkkkkkk...",
    "..kkwkkkkkkkkk..",
    "..kkkkkkkkkkkk..",
    "..kkkkkkkkkkgk..",
    "...kkkkkkkkgk...",
    "....kkkkkkkk....",
    "......kkkk......",
]
COLOURS = {
    ".": (40, 72, 168),
    "k": (24, 24, 32),
    "g": (72, 72, 96),
    "w": (232, 232, 240),
    "y": (248, 208, 48),
    "o": (248, 120, 32),
}


def png(size):
    cell = size // 16
    border = (size - cell * 16) // 2
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            gx, gy = (x - border) // cell, (y - border) // cell
            inside = 0 <= gx < 16 and 0 <= gy < 16
            row += bytes(COLOURS[ART[gy][gx] if inside else "."])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
