#!/usr/bin/env python3
"""Checks the game's content folder without running the game.

usage: check_content.py [--root DIR] [--allow-missing PREFIX ...]

Reads every .json (with // and /* */ comments stripped) and every .sprite under the content folder
and reports, with file and line where it can:
  - files that do not parse, sprite frames with ragged rows or colours not in the palette;
  - object keys that the template format does not have;
  - sprite references (PATH:FRAME or PATH) and template, sound and font paths that name nothing;
  - colliders that would reach into the neighbouring cell (a box wider than 0.9, a circle with a
    radius over 0.45);
  - templates whose root is not at [0, 0, 0];
  - bricks whose crumble outlasts their 0.45 s, flame pieces whose burn does not fit their life;
  - layouts in Levels/ whose walls are not exactly the pillar cells and the border ring.

--allow-missing PREFIX turns a missing reference under PREFIX (for example "Enemies/", drawn by
someone else and not there yet) into a warning. Exits 1 if there is any error.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_formats import read_sprite, strip_json_comments  # noqa: E402

DEFAULT_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

OBJECT_KEYS = {
    "name", "tag", "active", "early", "persistent", "position", "rotation", "scale", "sprite",
    "animator", "colliders", "body", "audio", "camera", "behaviours", "children", "template", "ui",
    "image", "text", "button", "toggle", "slider", "outline", "joystick",
}
SPRITE_KEYS = {"sprite", "color", "order", "flipX", "visible"}
ANIMATOR_KEYS = {"enabled", "default", "clips", "states"}
CLIP_KEYS = {"frames", "fps", "loop"}
COLLIDER_KEYS = {"shape", "radius", "size", "offset", "trigger", "enabled"}
RESOURCE_FOLDERS = ("Prefabs/", "Enemies/", "PowerUp/", "Levels/", "Sprites/", "Sounds/", "Fonts/",
                    "Scenes/")
TEMPLATE_FOLDERS = ("Prefabs/", "Enemies/", "PowerUp/")
MAX_BOX = 0.9
MAX_RADIUS = 0.45
BRICK_LIFE = 0.45   # a crumbling brick is removed this long after the first flame touches it
FLAME_LIFE = 0.45   # a flame piece removes itself this long after its first frame
ARENA_LINES = 11
ORIGIN_X, ORIGIN_Y = -6, 4


class Report:
    def __init__(self, allow_missing):
        self.errors = []
        self.warnings = []
        self.allow_missing = allow_missing

    def error(self, where, msg):
        self.errors.append(f"{where}: {msg}")

    def missing(self, where, ref, msg):
        if any(ref.startswith(p) for p in self.allow_missing):
            self.warnings.append(f"{where}: {msg}")
        else:
            self.error(where, msg)


def parse_sheet(path, rel, report):
    """Returns {frame name: (width, height)} in file order, reporting what is malformed."""
    frames, errors = read_sprite(path)
    for line, msg in errors:
        report.error(f"{rel}:{line}", msg)
    return {f.name: (f.width, f.height) for f in frames}


class Content:
    def __init__(self, root, report):
        self.root = root
        self.report = report
        self.sheets = {}     # resource path -> frames
        self.json = {}       # resource path -> (parsed, rel file)

    def load(self):
        for dirpath, _, files in os.walk(self.root):
            for fn in sorted(files):
                full = os.path.join(dirpath, fn)
                rel = os.path.relpath(full, self.root).replace(os.sep, "/")
                stem, ext = os.path.splitext(rel)
                if ext == ".sprite":
                    self.sheets[stem] = parse_sheet(full, rel, self.report)
                elif ext == ".json":
                    with open(full, encoding="utf-8") as f:
                        text = f.read()
                    try:
                        self.json[stem] = (json.loads(strip_json_comments(text)), rel)
                    except json.JSONDecodeError as e:
                        self.report.error(f"{rel}:{e.lineno}", f"not valid JSON: {e.msg}")

    def exists(self, path, ending):
        return os.path.isfile(os.path.join(self.root, path + ending))

    # -- references --

    def check_sprite_ref(self, where, ref):
        if not isinstance(ref, str) or not ref:
            self.report.error(where, f"sprite reference must be a text, got {ref!r}")
            return
        path, _, frame = ref.partition(":")
        if path not in self.sheets:
            self.report.missing(where, path, f"sprite {ref!r}: no file {path}.sprite")
        elif frame and frame not in self.sheets[path]:
            self.report.missing(where, path, f"sprite {ref!r}: {path}.sprite has no frame {frame!r}")

    def check_resource(self, where, ref):
        """A behaviour field that names content: a sprite reference or a template/sound path."""
        if ":" in ref or ref.startswith("Sprites/"):
            self.check_sprite_ref(where, ref)
        elif not any(self.exists(ref, e) for e in (".json", ".sprite", ".sfx")):
            self.report.missing(where, ref, f"{ref!r} names no content file")

    # -- objects --

    def check_object(self, node, where, is_root, path):
        rep = self.report
        if not isinstance(node, dict):
            rep.error(where, "an object must be a JSON object")
            return
        for key in node:
            if key not in OBJECT_KEYS:
                rep.error(where, f"unknown key {key!r}")
        if "template" in node:
            t = node["template"]
            if not isinstance(t, str) or not self.exists(t, ".json"):
                rep.missing(where, str(t), f"template {t!r} does not exist")
        for key in ("position", "rotation", "scale"):
            if key in node and not (isinstance(node[key], list) and len(node[key]) == 3
                                    and all(isinstance(v, (int, float)) for v in node[key])):
                rep.error(where, f"{key} must be three numbers")
        if is_root and path.startswith(TEMPLATE_FOLDERS) and node.get("position", [0, 0, 0]) != [0, 0, 0]:
            rep.error(where, "a template's root stays at [0, 0, 0]; the game places it")
        if "sprite" in node:
            sp = node["sprite"]
            if not isinstance(sp, dict) or "sprite" not in sp:
                rep.error(where, 'sprite must be {"sprite": REFERENCE, ...}')
            else:
                for key in sp:
                    if key not in SPRITE_KEYS:
                        rep.error(where, f"unknown sprite key {key!r}")
                self.check_sprite_ref(where, sp["sprite"])
        if "image" in node and isinstance(node["image"], dict) and "sprite" in node["image"]:
            self.check_sprite_ref(where, node["image"]["sprite"])
        if "joystick" in node and isinstance(node["joystick"], dict) and "knob" in node["joystick"]:
            self.check_sprite_ref(where, node["joystick"]["knob"])
        if "text" in node and isinstance(node["text"], dict) and "font" in node["text"]:
            font = node["text"]["font"]
            if font not in self.sheets:
                rep.missing(where, font, f"font {font!r}: no file {font}.sprite")
        if "audio" in node and isinstance(node["audio"], dict) and "clip" in node["audio"]:
            clip = node["audio"]["clip"]
            if not self.exists(clip, ".sfx"):
                rep.missing(where, clip, f"sound {clip!r}: no file {clip}.sfx")
        if "animator" in node:
            self.check_animator(node["animator"], where)
        for i, col in enumerate(node.get("colliders", [])):
            self.check_collider(col, f"{where} collider {i}")
        for b in node.get("behaviours", []):
            if not isinstance(b, dict) or not isinstance(b.get("type"), str):
                rep.error(where, 'a behaviour must be {"type": NAME, "fields": {...}}')
                continue
            for fname, value in b.get("fields", {}).items():
                values = value if isinstance(value, list) else [value]
                for v in values:
                    if isinstance(v, str) and v.startswith(RESOURCE_FOLDERS):
                        self.check_resource(f"{where} {b['type']}.{fname}", v)
        for i, child in enumerate(node.get("children", [])):
            name = child.get("name", i) if isinstance(child, dict) else i
            self.check_object(child, f"{where} > {name}", False, path)

    def check_animator(self, an, where):
        rep = self.report
        if not isinstance(an, dict):
            rep.error(where, "animator must be an object")
            return
        for key in an:
            if key not in ANIMATOR_KEYS:
                rep.error(where, f"unknown animator key {key!r}")
        clips = an.get("clips", {})
        if not isinstance(clips, dict) or not clips:
            rep.error(where, "animator has no clips")
            return
        for cname, clip in clips.items():
            for key in clip:
                if key not in CLIP_KEYS:
                    rep.error(where, f"clip {cname}: unknown key {key!r}")
            frames = clip.get("frames", [])
            if not frames:
                rep.error(where, f"clip {cname} has no frames")
            for fr in frames:
                self.check_sprite_ref(f"{where} clip {cname}", fr)
            fps = clip.get("fps", 8)
            if not isinstance(fps, (int, float)) or fps <= 0:
                rep.error(where, f"clip {cname}: fps must be a positive number")
        if "default" in an and an["default"] not in clips:
            rep.error(where, f"default clip {an['default']!r} is not among the clips")
        for st in an.get("states", []):
            if st.get("clip") not in clips:
                rep.error(where, f"state {st.get('param')!r} names no clip {st.get('clip')!r}")

    def check_collider(self, col, where):
        rep = self.report
        if not isinstance(col, dict):
            rep.error(where, "a collider must be an object")
            return
        for key in col:
            if key not in COLLIDER_KEYS:
                rep.error(where, f"unknown key {key!r}")
        shape = col.get("shape", "box")
        if shape == "box":
            size = col.get("size")
            if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, (int, float)) for v in size)):
                rep.error(where, "a box needs a size [w, h]")
            elif max(size) > MAX_BOX + 1e-9:
                rep.error(where, f"box {size} reaches into the next cell (at most {MAX_BOX})")
        elif shape == "circle":
            r = col.get("radius")
            if not isinstance(r, (int, float)) or r <= 0:
                rep.error(where, "a circle needs a positive radius")
            elif r > MAX_RADIUS + 1e-9:
                rep.error(where, f"radius {r} reaches into the next cell (at most {MAX_RADIUS})")
        else:
            rep.error(where, f"shape must be box or circle, got {shape!r}")
        if "trigger" in col and not isinstance(col["trigger"], bool):
            rep.error(where, "trigger must be true or false")

    # -- rules the game's timing relies on --

    def clip_time(self, an, name):
        clip = an.get("clips", {}).get(name, {})
        return len(clip.get("frames", [])) / clip.get("fps", 8)

    def check_timing(self, node, where):
        types = {b.get("type") for b in node.get("behaviours", []) if isinstance(b, dict)}
        an = node.get("animator")
        if "TileDestroyable" in types:
            if not isinstance(an, dict) or an.get("enabled", True) is not False:
                self.report.error(where, "a brick's animator must start switched off")
            elif self.clip_time(an, an.get("default")) > BRICK_LIFE + 1e-9:
                self.report.error(where, f"the crumble lasts {self.clip_time(an, an['default']):.3f} s, "
                                         f"longer than the brick's {BRICK_LIFE} s")
        if "Explosion" in types and isinstance(an, dict):
            t = self.clip_time(an, an.get("default"))
            if not (FLAME_LIFE - 0.1 <= t <= FLAME_LIFE + 0.05):
                self.report.error(where, f"the burn lasts {t:.3f} s, not about the flame's {FLAME_LIFE} s")

    def check_layout(self, name, node, rel):
        """Placed at its layout position, the walls cover the pillar cells and the ring, nothing else."""
        columns = 29 if name.endswith("-Wide") or name == "AreaBonus" else 13
        px, py = (0.5, 0.5) if columns == 13 else (8.5, 0.5)
        want = {(c, l) for l in range(ARENA_LINES) for c in range(columns) if c % 2 and l % 2}
        want |= {(c, l) for c in range(-1, columns + 1) for l in (-1, ARENA_LINES)}
        want |= {(c, l) for c in (-1, columns) for l in range(ARENA_LINES)}
        seen = {}
        rx, ry, _ = node.get("position", [0, 0, 0])

        def walk(n, ox, oy):
            for ch in n.get("children", []):
                x, y, z = ch.get("position", [0, 0, 0])
                wx, wy = ox + x, oy + y
                if ch.get("tag") == "Wall":
                    c, l = wx - ORIGIN_X, ORIGIN_Y - wy
                    cell = (round(c), round(l))
                    if abs(c - cell[0]) > 1e-6 or abs(l - cell[1]) > 1e-6:
                        self.report.error(rel, f"wall {ch.get('name')} is off the grid at ({wx}, {wy})")
                        continue
                    if z != 0:
                        self.report.error(rel, f"wall {ch.get('name')} has z {z}, not 0")
                    solid = [c for c in ch.get("colliders", [])
                             if c.get("shape") == "box" and c.get("trigger", False) is False]
                    if len(solid) != 1:
                        self.report.error(rel, f"wall {ch.get('name')} needs one solid box collider")
                    if "sprite" not in ch:
                        self.report.error(rel, f"wall {ch.get('name')} has no sprite")
                    seen[cell] = seen.get(cell, 0) + 1
                walk(ch, wx, wy)

        walk(node, px + rx, py + ry)
        extra = sorted(set(seen) - want)
        lacking = sorted(want - set(seen))
        twice = sorted(c for c, k in seen.items() if k > 1)
        if extra:
            self.report.error(rel, f"walls on cells that must stay free (column, line): {extra[:8]}")
        if lacking:
            self.report.error(rel, f"no wall on (column, line): {lacking[:8]}")
        if twice:
            self.report.error(rel, f"more than one wall on (column, line): {twice[:8]}")

    def check_adverts(self, node, rel):
        # Our own adverts: lists of creatives, each naming a picture.
        if not isinstance(node, dict):
            self.report.error(rel, "the adverts are an object")
            return
        for key in set(node) - {"close", "banners", "interstitials"}:
            self.report.error(rel, f"unknown key {key!r}")
        if isinstance(node.get("close"), str):
            self.check_sprite_ref(rel, node["close"])
        for key in ("banners", "interstitials"):
            items = node.get(key)
            if not isinstance(items, list) or not items:
                self.report.error(rel, f"needs a list {key!r}")
                continue
            for i, c in enumerate(items):
                if not isinstance(c, dict) or not isinstance(c.get("picture"), str):
                    self.report.error(rel, f"{key}[{i}] needs a picture")
                    continue
                self.check_sprite_ref(f"{rel} {key}[{i}]", c["picture"])

    def check(self):
        for path, (node, rel) in sorted(self.json.items()):
            if path.startswith("Ads/"):
                self.check_adverts(node, rel)
                continue
            if path.startswith("Scenes/"):
                objs = node.get("objects") if isinstance(node, dict) else None
                if not isinstance(objs, list):
                    self.report.error(rel, 'a scene is {"objects": [...]}')
                    continue
                for i, o in enumerate(objs):
                    if isinstance(o, dict) and set(o) == {"include"}:
                        # A scene part placed here: it must be a scene file of its own.
                        part = o["include"]
                        if not isinstance(part, str) or part not in self.json:
                            self.report.error(rel, f"objects[{i}] includes a missing part {part!r}")
                        continue
                    self.check_object(o, f"{rel} objects[{i}]", True, path)
                continue
            self.check_object(node, rel, True, path)
            if isinstance(node, dict):
                self.check_timing(node, rel)
                if path.startswith("Levels/"):
                    self.check_layout(path.split("/", 1)[1], node, rel)


def main():
    args = sys.argv[1:]
    root = DEFAULT_ROOT
    allow = []
    while args:
        a = args.pop(0)
        if a == "--root" and args:
            root = args.pop(0)
        elif a == "--allow-missing" and args:
            allow.append(args.pop(0))
        else:
            sys.exit(__doc__)
    report = Report(allow)
    content = Content(os.path.normpath(root), report)
    content.load()
    content.check()
    for w in report.warnings:
        print("warning:", w)
    for e in report.errors:
        print("error:", e)
    n = len(content.sheets) + len(content.json)
    print(f"{n} files checked: {len(report.errors)} errors, {len(report.warnings)} warnings")
    sys.exit(1 if report.errors else 0)


if __name__ == "__main__":
    main()
