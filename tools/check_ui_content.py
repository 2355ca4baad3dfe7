#!/usr/bin/env python3
"""Checks the interface art in the content folder: the font, the control and HUD sheet, the sound
icons, the area intro pictures, the title pictures and the score popups.

usage: check_ui_content.py [--content DIR]

It checks, and exits 1 with one line per problem:
- every .sprite in the folder parses (palette entries `CHAR COLOUR`, rectangular frames drawn with
  palette characters, unique frame names);
- every .json parses once `//` comments are stripped, and every sprite reference and template path
  it names exists (`PATH:FRAME` must name a frame of PATH.sprite);
- Fonts/Main has one 8-row, white frame for every character the game writes;
- Sprites/Ui, Sprites/Title, SoundOn, SoundOff and Area1-intro ... Area6-intro have the frames the
  scenes use, at the sizes the scenes were laid out for;
- the ten score popups exist, each a sprite and nothing else, showing its own value's frame.

To look at the art, tools/sprite_preview.py renders frames to a PNG.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_formats import read_sprite, strip_json_comments  # noqa: E402

REFERENCE = re.compile(r"^[A-Za-z0-9_\-]+(/[A-Za-z0-9_\-]+)*(:[A-Za-z0-9_\-]+)?$")

FONT_NAMES = (
    [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + [chr(c) for c in range(ord("a"), ord("z") + 1)]
    + [chr(c) for c in range(ord("0"), ord("9") + 1)]
    + ["space", "period", "comma", "colon", "semicolon", "dash", "plus", "slash", "exclam",
       "question", "apostrophe", "quote", "lparen", "rparen", "percent", "equals", "underscore",
       "hash", "amp", "lt", "gt", "star"]
)

# frame name -> (width, height) the scene layouts were drawn for; None: any size
UI_FRAMES = {
    "dpad_up": (32, 32), "dpad_up_pressed": (32, 32), "dpad_down": (32, 32),
    "dpad_down_pressed": (32, 32), "dpad_left": (32, 32), "dpad_left_pressed": (32, 32),
    "dpad_right": (32, 32), "dpad_right_pressed": (32, 32), "dpad_base": (48, 48),
    "bomb_button": (40, 40), "bomb_button_pressed": (40, 40),
    "bomb_icon": (24, 24), "bomb_icon_detonator": (24, 24),
    "detonator_button": (32, 32), "detonator_button_pressed": (32, 32),
    "joystick_base": (48, 48), "joystick_knob": (24, 24),
    "settings_button": (24, 24), "settings_button_pressed": (24, 24),
    "pause_button": (24, 24), "pause_button_pressed": (24, 24),
    "icon_clock": (16, 16), "icon_heart": (16, 16), "icon_bomb": (16, 16), "icon_flame": (16, 16),
    "icon_dpad": (16, 16), "icon_joystick": (16, 16), "icon_home": (16, 16), "icon_play": (16, 16),
    "panel_small": (48, 32), "panel_medium": (96, 64), "panel_large": (160, 112),
    "panel_fill": None, "shade_fill": None, "divider": None, "banner": (160, 40),
    "toggle_on": (24, 12), "toggle_off": (24, 12), "check_on": (12, 12), "check_off": (12, 12),
    "slider_track": None, "slider_fill": None, "slider_handle": None,
    "button": (48, 16), "button_pressed": (48, 16), "button_wide": (96, 16),
    "button_wide_pressed": (96, 16), "button_red": (48, 16), "button_red_pressed": (48, 16),
    "button_green": (48, 16), "button_green_pressed": (48, 16),
    "close_button": (16, 16), "close_button_pressed": (16, 16),
    "loadbar_frame": None, "loadbar_fill": None,
}
PAIRS_SAME_SIZE = [(n, n + "_pressed") for n in UI_FRAMES if n + "_pressed" in UI_FRAMES]

SCORE_VALUES = [100, 200, 400, 800, 1000, 1600, 2000, 3200, 4000, 8000]
INTRO_SIZE = (160, 90)


def parse_sprite(path):
    """Returns (frames, errors); frames is a list of (name, rows of RGBA tuples)."""
    frames, errors = read_sprite(path)
    return [(f.name, f.rows) for f in frames], [f"{path}:{n}: {m}" for n, m in errors]



class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.sheets = {}  # resource path -> {frame name: (w, h, rows)}

    def load(self):
        for dirpath, dirs, files in os.walk(self.root):
            dirs.sort()
            for fn in sorted(files):
                if fn.endswith(".sprite"):
                    p = os.path.join(dirpath, fn)
                    frames, errs = parse_sprite(p)
                    self.errors += [e.replace(self.root + os.sep, "") for e in errs]
                    res = os.path.relpath(p, self.root)[: -len(".sprite")].replace(os.sep, "/")
                    self.sheets[res] = {n: (len(r[0]), len(r), r) for n, r in frames}
                    self.sheets[res]["\0order"] = [n for n, _ in frames]

    def frames(self, res):
        s = self.sheets.get(res)
        return None if s is None else {k: v for k, v in s.items() if k != "\0order"}

    def ref_exists(self, ref):
        path, _, frame = ref.partition(":")
        s = self.frames(path)
        return s is not None and (not frame or frame in s)

    # ---- json --------------------------------------------------------------------------------
    def check_json_tree(self):
        for dirpath, dirs, files in os.walk(self.root):
            dirs.sort()
            for fn in sorted(files):
                if not fn.endswith(".json"):
                    continue
                p = os.path.join(dirpath, fn)
                where = os.path.relpath(p, self.root)
                try:
                    with open(p, encoding="utf-8") as f:
                        doc = json.loads(strip_json_comments(f.read()))
                except (ValueError, UnicodeDecodeError) as e:
                    self.errors.append(f"{where}: not JSON: {e}")
                    continue
                self.walk_refs(where, doc)

    def walk_refs(self, where, node, key=None):
        if isinstance(node, dict):
            for k, v in node.items():
                if k == "template" and isinstance(v, str):
                    if not os.path.exists(os.path.join(self.root, v + ".json")):
                        self.errors.append(f"{where}: template {v!r}: no file {v}.json")
                elif k in ("sprite", "knob", "onSprite", "offSprite") and isinstance(v, str):
                    self.check_ref(where, v)
                elif k == "frames" and isinstance(v, list):
                    for r in v:
                        self.check_ref(where, r)
                else:
                    self.walk_refs(where, v, k)
        elif isinstance(node, list):
            for v in node:
                self.walk_refs(where, v, key)

    def check_ref(self, where, ref):
        if not isinstance(ref, str) or not REFERENCE.match(ref):
            self.errors.append(f"{where}: not a sprite reference: {ref!r}")
        elif ref and not self.ref_exists(ref):
            self.errors.append(f"{where}: sprite {ref!r} does not exist")

    # ---- the interface art -------------------------------------------------------------------
    def need(self, res):
        s = self.frames(res)
        if s is None:
            self.errors.append(f"{res}.sprite is missing")
        return s

    def check_font(self):
        s = self.need("Fonts/Main")
        if s is None:
            return
        for name in FONT_NAMES:
            if name not in s:
                self.errors.append(f"Fonts/Main: no glyph {name}")
                continue
            w, h, rows = s[name]
            if h != 8:
                self.errors.append(f"Fonts/Main:{name}: {h} rows, glyphs are 8 rows high")
            inks = {px for r in rows for px in r if px[3] > 0}
            if any(px[:3] != (255, 255, 255) for px in inks):
                self.errors.append(f"Fonts/Main:{name}: glyphs must be white, the text colour tints them")
            if name != "space" and not inks:
                self.errors.append(f"Fonts/Main:{name}: the glyph is empty")
            # row 7 holds descenders only: capitals and digits stand on row 6
            if (name.isupper() or name.isdigit()) and any(px[3] for px in rows[7]):
                self.errors.append(f"Fonts/Main:{name}: capitals and digits must leave row 7 empty")
        extra = set(s) - set(FONT_NAMES)
        for name in sorted(extra):
            self.errors.append(f"Fonts/Main: frame {name} is not a glyph name")

    def check_sizes(self, res, wanted):
        s = self.need(res)
        if s is None:
            return
        for name, size in wanted.items():
            if name not in s:
                self.errors.append(f"{res}: no frame {name}")
            elif size and s[name][:2] != size:
                self.errors.append(f"{res}:{name}: {s[name][0]}x{s[name][1]}, expected {size[0]}x{size[1]}")
        for a, b in PAIRS_SAME_SIZE if res == "Sprites/Ui" else []:
            if a in s and b in s and s[a][:2] != s[b][:2]:
                self.errors.append(f"{res}: {a} and {b} differ in size")

    def check_pictures(self):
        self.check_sizes("Sprites/Ui", UI_FRAMES)
        for res in ("SoundOn", "SoundOff"):
            s = self.need(res)
            if s is not None and len(s) != 1:
                self.errors.append(f"{res}: one frame expected, found {len(s)}")
        for area in range(1, 7):
            res = f"Area{area}-intro"
            s = self.need(res)
            if s is None:
                continue
            first = self.sheets[res]["\0order"][0]
            w, h, rows = s[first]
            if (w, h) != INTRO_SIZE:
                self.errors.append(f"{res}: {w}x{h}, the intro screen is laid out for 160x90")
            if any(px[3] != 255 for r in rows for px in r):
                self.errors.append(f"{res}: an intro picture fills the screen and must be opaque")
            colours = {px for r in rows for px in r}
            if len(colours) < 12:
                self.errors.append(f"{res}: only {len(colours)} colours; this is a scene, not a placeholder")
        s = self.need("Sprites/Title")
        if s is not None:
            for name in ("logo", "background"):
                if name not in s:
                    self.errors.append(f"Sprites/Title: no frame {name}")
            if "background" in s and s["background"][:2] != INTRO_SIZE:
                self.errors.append("Sprites/Title:background: expected 160x90")

    def check_scores(self):
        s = self.need("Sprites/Scores")
        for v in SCORE_VALUES:
            if s is not None and f"score_{v}" not in s:
                self.errors.append(f"Sprites/Scores: no frame score_{v}")
            res = f"Prefabs/Scores_{v}"
            p = os.path.join(self.root, res + ".json")
            if not os.path.exists(p):
                self.errors.append(f"{res}.json is missing")
                continue
            try:
                with open(p, encoding="utf-8") as f:
                    doc = json.loads(strip_json_comments(f.read()))
            except ValueError:
                continue  # reported by the JSON pass
            extra = set(doc) - {"name", "sprite", "position", "rotation", "scale"}
            if extra:
                self.errors.append(f"{res}: a popup is a picture only, found {sorted(extra)}")
            if doc.get("position", [0, 0, 0]) != [0, 0, 0]:
                self.errors.append(f"{res}: the root position must be [0, 0, 0]")
            ref = (doc.get("sprite") or {}).get("sprite")
            if ref != f"Sprites/Scores:score_{v}":
                self.errors.append(f"{res}: shows {ref!r}, expected Sprites/Scores:score_{v}")

    def run(self):
        self.load()
        self.check_json_tree()
        self.check_font()
        self.check_pictures()
        self.check_scores()
        return self.errors


def main():
    args = sys.argv[1:]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    while args:
        a = args.pop(0)
        if a == "--content":
            root = args.pop(0)
        elif a in ("-h", "--help"):
            print(__doc__)
            return 0
        else:
            sys.exit("unknown argument %r\n%s" % (a, __doc__))
    errors = Checker(os.path.normpath(root)).run()
    for e in errors:
        print(e)
    print(f"interface art: {len(errors)} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
