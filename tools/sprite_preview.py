#!/usr/bin/env python3
"""Renders the frames of .sprite files to one PNG sheet, for looking at pixel art while drawing it.

usage: sprite_preview.py OUT.png [--scale N] [--bg RRGGBB] FILE.sprite [FILE.sprite ...]
Frames are laid left to right, one file per row, each scaled by N (default 4).
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_formats import read_sprite  # noqa: E402


def parse(path):
    """The frames of one file as (name, rows of RGBA tuples); stops at the first error."""
    frames, errors = read_sprite(path)
    if errors:
        line, msg = errors[0]
        sys.exit(f"{path}:{line}: {msg}")
    return [(f.name, f.rows) for f in frames]


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px) for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    out = args.pop(0)
    scale, bg = 4, (40, 40, 48, 255)
    files = []
    while args:
        a = args.pop(0)
        if a == "--scale":
            scale = int(args.pop(0))
        elif a == "--bg":
            h = args.pop(0)
            bg = (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), 255)
        else:
            files.append(a)
    sheets = [parse(f) for f in files]
    gap = 2
    width = max(sum(len(r[0]) * scale + gap for _, r in fr) for fr in sheets) + gap
    height = sum(max(len(r) for _, r in fr) * scale + gap for fr in sheets) + gap
    pix = [bg] * (width * height)
    y0 = gap
    for fr in sheets:
        x0 = gap
        for _, rows in fr:
            for y, row in enumerate(rows):
                for x, c in enumerate(row):
                    if c[3] == 0:
                        continue
                    a = c[3] / 255
                    for dy in range(scale):
                        for dx in range(scale):
                            i = (y0 + y * scale + dy) * width + x0 + x * scale + dx
                            b = pix[i]
                            pix[i] = tuple(int(c[k] * a + b[k] * (1 - a)) for k in range(3)) + (255,)
            x0 += len(rows[0]) * scale + gap
        y0 += max(len(r) for _, r in fr) * scale + gap
    write_png(out, width, height, pix)


if __name__ == "__main__":
    main()
