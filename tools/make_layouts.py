#!/usr/bin/env python3
"""Writes the twelve arena layouts to content/Levels/.

usage: make_layouts.py [--check]
  --check  writes nothing; exits 1 if a layout file differs from what this script makes.

A layout is one root object that the game spawns at (0.5, 0.5, 0) for a 13-column arena and at
(8.5, 0.5, 0) for a 29-column one. Its children are the fixed walls, at local positions (cell
centre minus the layout position): a block on every cell whose column and line are both odd, and a
closed border ring just outside the arena (columns -1 and W, lines -1 and 11, corners included).
Cell (column c, line l) has its centre at x = -6 + c, y = 4 - l; the arena has 11 lines.
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LINES = 11
ORIGIN_X, ORIGIN_Y = -6, 4
COLLIDER = {"shape": "box", "size": [0.9, 0.9], "trigger": False}

# layout name, columns, sprite sheet of its walls
LAYOUTS = [(f"Area{a}", 13, f"Sprites/Area{a}") for a in range(1, 6)]
LAYOUTS += [(f"Area{a}-Wide", 29, f"Sprites/Area{a}") for a in range(1, 7)]
LAYOUTS += [("AreaBonus", 29, "Sprites/AreaBonus")]


def layout_position(columns):
    return (0.5, 0.5, 0.0) if columns == 13 else (8.5, 0.5, 0.0)


def wall_cells(columns):
    """(column, line, kind) of every wall, pillars first, then the ring clockwise from the top left."""
    cells = [(c, l, "pillar") for l in range(LINES) for c in range(columns) if c % 2 == 1 and l % 2 == 1]
    ring = [(c, -1) for c in range(-1, columns + 1)]
    ring += [(columns, l) for l in range(LINES)]
    ring += [(c, LINES) for c in range(columns, -2, -1)]
    ring += [(-1, l) for l in range(LINES - 1, -1, -1)]
    cells += [(c, l, "wall") for c, l in ring]
    return cells


def number(v):
    return int(v) if float(v).is_integer() else v


def make(name, columns, sheet):
    px, py, _ = layout_position(columns)
    children = []
    for c, l, kind in wall_cells(columns):
        x, y = ORIGIN_X + c - px, ORIGIN_Y - l - py
        children.append({
            "name": ("Pillar" if kind == "pillar" else "Border") + f"_{c}_{l}",
            "tag": "Wall",
            "position": [number(x), number(y), 0],
            "sprite": {"sprite": f"{sheet}:{kind}"},
            "colliders": [COLLIDER],
        })
    lines = [
        "// Made by tools/make_layouts.py; edit the script, not this file.",
        "{",
        f'  "name": {json.dumps(name)},',
        '  "position": [0, 0, 0],',
        '  "children": [',
    ]
    body = [json.dumps(ch, separators=(", ", ": ")) for ch in children]
    lines += ["    " + b + ("," if i + 1 < len(body) else "") for i, b in enumerate(body)]
    lines += ["  ]", "}", ""]
    return "\n".join(lines)


def main():
    check = "--check" in sys.argv[1:]
    out_dir = os.path.join(ROOT, "Levels")
    os.makedirs(out_dir, exist_ok=True)
    stale = []
    for name, columns, sheet in LAYOUTS:
        path = os.path.join(out_dir, name + ".json")
        text = make(name, columns, sheet)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if check:
            if old != text:
                stale.append(path)
        elif old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote", os.path.relpath(path))
    if stale:
        for p in stale:
            print(f"{os.path.relpath(p)}: differs from what tools/make_layouts.py makes", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
