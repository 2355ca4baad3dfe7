#!/usr/bin/env python3
"""Checks the player and enemy content against what the game's behaviours rely on.

usage: check_characters.py [--content DIR]

tools/check_content.py covers the whole folder (parsing, references, collider sizes); this one
looks at the character templates in depth:
  - every enemy kind the levels name has a template in Enemies/, tagged "Enemy", with a kinematic
    body, one trigger circle collider, a sprite and an animator on its root;
  - its first behaviour is Enemies (BonusEnemies for the bonus balloon) with exactly the tuning
    fields, of the right types, chances in [0, 1], a speed the walk can use, a follow distance
    above 2 where following is on, enemyScore equal to score, and exactly one heading mode;
  - the animator matches the heading mode (four walk states, or one default walk clip), walk clips
    have 2 to 4 frames, the bomb-frog has its "isBomb" state first;
  - the special kinds carry their companion behaviour after the standard one;
  - the player's tree has the shadow on the root and the animated body on the second renderer,
    the nine animation parameters in order, and a death clip that does not loop;
  - every sprite reference names an existing frame; character frames are 16 x 16; the five shared
    death frames exist; no frame of the character sheets is left unused.
Exits 1 if anything is wrong.
"""
import glob
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_formats import read_sprite, strip_json_comments  # noqa: E402

KINDS = ["BalloonPink", "WormBlue", "SquidGreen", "GhostWhite", "BearPink", "BatBlue", "CoinPink",
         "FoxPink", "MopGreen", "CrazyFrogGreen", "CircleBlue", "JawGreen", "MountainBlue",
         "FatFrogGreen", "MaskGreen", "SpinBlue"]
BONUS = "BalloonPinkBonus"
FIELDS = ["score", "speed", "dieImage", "canGoThroughWall", "canFollowPlayer",
          "chanceToFollowPlayer", "followDistance", "chanceToTurn", "canGoBack", "chanceToGoBack",
          "isFourDirectionAnim", "isTwoDirectionAnim", "enemyScore"]
BOOLS = ["canGoThroughWall", "canFollowPlayer", "canGoBack", "isFourDirectionAnim",
         "isTwoDirectionAnim"]
CHANCES = ["chanceToFollowPlayer", "chanceToTurn", "chanceToGoBack"]
FOUR_WAY = ["WalkRight", "WalkLeft", "WalkUp", "WalkDown"]
PLAYER_PARAMS = ["Die"] + FOUR_WAY + ["IdleRight", "IdleLeft", "IdleUp", "IdleDown"]
COMPANIONS = {
    "GhostWhite": "EnemyGhostWhite", "MopGreen": "EnemyMopGreen", "JawGreen": "EnemyJawGreen",
    "MountainBlue": "EnemyMountainBlue", "MaskGreen": "EnemyMaskGreen",
    "FatFrogGreen": "EnemyFatFrogGreen",
}
FROG_FLAMES = {"explosionMidle": "Prefabs/ExplosionMidle",
               "explosionRadio": "Prefabs/ExplosionRadio",
               "explosionRadioEdge": "Prefabs/ExplosionRadioEdge"}
SPEED_RANGE = (0.01, 0.08)
CELL = 16


def is_num(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def parse_sprite(path):
    """Returns ({frame name: (width, height)}, [errors]) following the loader's rules."""
    frames, errors = read_sprite(path)
    return {f.name: (f.width, f.height) for f in frames}, [f"line {n}: {m}" for n, m in errors]


class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.sheets = {}
        self.used = set()

    def error(self, where, msg):
        self.errors.append(f"{where}: {msg}")

    def sheet(self, path):
        if path not in self.sheets:
            file = os.path.join(self.root, path + ".sprite")
            if not os.path.isfile(file):
                self.sheets[path] = None
            else:
                frames, errs = parse_sprite(file)
                for e in errs:
                    self.error(path + ".sprite", e)
                self.sheets[path] = frames
        return self.sheets[path]

    def sprite(self, where, ref, cell=True):
        if not isinstance(ref, str) or not ref:
            self.error(where, f"not a sprite reference: {ref!r}")
            return
        path, _, frame = ref.partition(":")
        frames = self.sheet(path)
        if frames is None:
            self.error(where, f"{ref}: there is no {path}.sprite")
            return
        if not frames:
            return
        frame = frame or next(iter(frames))
        if frame not in frames:
            self.error(where, f"{ref}: {path}.sprite has no frame {frame}")
            return
        self.used.add((path, frame))
        if cell and frames[frame] != (CELL, CELL):
            self.error(where, f"{ref} is {frames[frame][0]} x {frames[frame][1]}, not one {CELL} x {CELL} cell")

    def load(self, where, path):
        try:
            with open(path, encoding="utf-8") as f:
                return json.loads(strip_json_comments(f.read()))
        except (OSError, ValueError) as e:
            self.error(where, f"cannot read: {e}")
            return None

    def animator(self, where, a):
        clips = a.get("clips") or {}
        for name, clip in clips.items():
            frames = clip.get("frames") or []
            if not frames:
                self.error(where, f"clip {name} has no frames")
            for fr in frames:
                self.sprite(f"{where} clip {name}", fr)
            if not is_num(clip.get("fps")) or clip["fps"] <= 0:
                self.error(where, f"clip {name} needs a positive fps")
        if a.get("default") not in clips:
            self.error(where, f"default clip {a.get('default')!r} is not a clip")
        for st in a.get("states") or []:
            if st.get("clip") not in clips:
                self.error(where, f"state {st.get('param')} names no clip {st.get('clip')!r}")
        return clips, [s.get("param") for s in a.get("states") or []]

    def enemy(self, kind):
        where = f"Enemies/{kind}.json"
        obj = self.load(where, os.path.join(self.root, "Enemies", kind + ".json"))
        if obj is None:
            return
        if obj.get("name", kind) != kind:
            self.error(where, f"name {obj.get('name')!r} is not {kind!r}")
        if obj.get("tag") != "Enemy":
            self.error(where, "must be tagged Enemy")
        if obj.get("position", [0, 0, 0]) != [0, 0, 0]:
            self.error(where, "the root must stay at [0, 0, 0]")
        if (obj.get("body") or {}).get("kinematic") is not True:
            self.error(where, "needs a kinematic body")
        cols = obj.get("colliders") or []
        if (len(cols) != 1 or cols[0].get("shape") != "circle" or cols[0].get("trigger") is not True
                or not is_num(cols[0].get("radius")) or not 0 < cols[0]["radius"] <= 0.45):
            self.error(where, "needs exactly one trigger circle collider of radius at most 0.45")
        if "sprite" not in obj or "animator" not in obj:
            self.error(where, "needs a sprite and an animator on its root")
            return
        self.sprite(f"{where} sprite", obj["sprite"].get("sprite"))
        clips, params = self.animator(f"{where} animator", obj["animator"])

        behaviours = obj.get("behaviours") or []
        want_type = "BonusEnemies" if kind == BONUS else "Enemies"
        if not behaviours or behaviours[0].get("type") != want_type:
            self.error(where, f"the first behaviour must be {want_type}")
            return
        fields = behaviours[0].get("fields") or {}
        want = FIELDS + (["canTeleport"] if kind == BONUS else [])
        if sorted(fields) != sorted(want):
            self.error(where, f"{want_type} fields differ: missing {sorted(set(want) - set(fields))}, "
                              f"extra {sorted(set(fields) - set(want))}")
            return
        for f in ("score", "enemyScore"):
            if not isinstance(fields[f], int) or isinstance(fields[f], bool) or fields[f] <= 0:
                self.error(where, f"{f} must be a positive whole number")
        if fields["score"] != fields["enemyScore"]:
            self.error(where, "enemyScore must equal score")
        for f in BOOLS + (["canTeleport"] if kind == BONUS else []):
            if not isinstance(fields[f], bool):
                self.error(where, f"{f} must be true or false")
        for f in CHANCES:
            if not is_num(fields[f]) or not 0 <= fields[f] <= 1:
                self.error(where, f"{f} must be a chance in [0, 1]")
        if not is_num(fields["speed"]) or not SPEED_RANGE[0] <= fields["speed"] <= SPEED_RANGE[1]:
            self.error(where, f"speed {fields['speed']!r} is outside {SPEED_RANGE} per frame")
        if not is_num(fields["followDistance"]):
            self.error(where, "followDistance must be a number")
        elif fields["canFollowPlayer"] is True and fields["followDistance"] <= 2:
            self.error(where, "a follower needs a followDistance above 2: the distance is never below 2")
        self.sprite(f"{where} dieImage", fields["dieImage"])
        four, two = fields["isFourDirectionAnim"], fields["isTwoDirectionAnim"]
        # The mop's tracker steers it without the standard decision, so it shows no heading.
        if four is True and two is True:
            self.error(where, "set at most one of isFourDirectionAnim and isTwoDirectionAnim")
        elif four is False and two is False and not where.endswith("MopGreen.json"):
            self.error(where, "set one of isFourDirectionAnim and isTwoDirectionAnim")
        walk_params = [p for p in params if p != "isBomb"]
        if four is True and sorted(walk_params) != sorted(FOUR_WAY):
            self.error(where, f"four-direction mode needs the states {FOUR_WAY}, has {walk_params}")
        if two is True and walk_params:
            self.error(where, f"two-direction mode shows its default clip only, but has states {walk_params}")
        for name, clip in clips.items():
            if name.startswith("walk") and not 2 <= len(clip.get("frames") or []) <= 4:
                self.error(where, f"walk clip {name} should have 2 to 4 frames")
        if kind == "FatFrogGreen" and params[:1] != ["isBomb"]:
            self.error(where, "the bomb look \"isBomb\" must be the first state")
        if kind != "FatFrogGreen" and "isBomb" in params:
            self.error(where, "only the bomb-frog has an isBomb state")

        # An effect drawn with the enemy (the mask's charge halo) may spread beyond its cell.
        for child in obj.get("children") or []:
            at = f"{where} {child.get('name')}"
            if "sprite" in child:
                self.sprite(f"{at} sprite", child["sprite"].get("sprite"), cell=False)
            for clip in ((child.get("animator") or {}).get("clips") or {}).values():
                for ref in clip.get("frames") or []:
                    self.sprite(f"{at} animator", ref, cell=False)

        rest = [b.get("type") for b in behaviours[1:]]
        expect = [COMPANIONS[kind]] if kind in COMPANIONS else []
        if rest != expect:
            self.error(where, f"behaviours after {want_type} should be {expect}, are {rest}")
        if kind == "FatFrogGreen" and len(behaviours) > 1:
            if (behaviours[1].get("fields") or {}) != FROG_FLAMES:
                self.error(where, f"EnemyFatFrogGreen fields should be {FROG_FLAMES}")

    def player(self):
        where = "Prefabs/Player.json"
        obj = self.load(where, os.path.join(self.root, "Prefabs", "Player.json"))
        if obj is None:
            return
        if obj.get("name") != "Player" or obj.get("tag") != "Player":
            self.error(where, "needs the name and the tag Player")
        if obj.get("position", [0, 0, 0]) != [0, 0, 0]:
            self.error(where, "the root must stay at [0, 0, 0]")
        if (obj.get("body") or {}).get("kinematic") is not True:
            self.error(where, "needs a kinematic body")
        boxes = [c for c in obj.get("colliders") or [] if c.get("shape") == "box"]
        if len(boxes) != 1 or boxes[0].get("trigger") is not True:
            self.error(where, "needs exactly one trigger box collider")
        if [b.get("type") for b in obj.get("behaviours") or []] != ["Player"]:
            self.error(where, "needs the Player behaviour")
        order = []

        def walk(o):  # parents before children, in document order
            if "sprite" in o:
                order.append(o)
            for c in o.get("children") or []:
                walk(c)

        walk(obj)
        if len(order) != 2 or order[0] is not obj or order[1].get("name") != "Body":
            self.error(where, "needs two sprite renderers: the shadow on the root, then the child Body")
            return
        self.sprite(f"{where} shadow", obj["sprite"].get("sprite"))
        self.sprite(f"{where} Body", order[1]["sprite"].get("sprite"))
        if "animator" in obj or "animator" not in order[1]:
            self.error(where, "the animator belongs on Body, and only there")
            return
        clips, params = self.animator(f"{where} Body animator", order[1]["animator"])
        if params != PLAYER_PARAMS:
            self.error(where, f"animation parameters should be {PLAYER_PARAMS}, are {params}")
        states = {s.get("param"): s.get("clip") for s in order[1]["animator"].get("states") or []}
        die = clips.get(states.get("Die"), {})
        if die.get("loop", True) is not False:
            self.error(where, "the death clip must not loop (it holds its last frame)")
        if not 4 <= len(die.get("frames") or []) <= 6:
            self.error(where, "the death clip should have 4 to 6 frames")
        for p in FOUR_WAY:
            n = len(clips.get(states.get(p), {}).get("frames") or [])
            if not 3 <= n <= 4:
                self.error(where, f"the {p} clip should have 3 or 4 frames")
        if order[1]["animator"].get("default") != states.get("IdleDown"):
            self.error(where, "the default clip should be the idle facing down")

    def run(self):
        for kind in KINDS + [BONUS]:
            self.enemy(kind)
        for i in range(1, 6):
            self.sprite(f"Enemies/EnemyDieImage{i}", f"Enemies/EnemyDieImage{i}")
        self.player()
        # frames nobody shows are either dead weight or a reference that went wrong
        sheets = ["Sprites/Player"] + sorted(
            os.path.relpath(p, self.root)[: -len(".sprite")].replace(os.sep, "/")
            for p in glob.glob(os.path.join(self.root, "Sprites", "Enemies*.sprite")))
        for s in sheets:
            for frame in self.sheet(s) or {}:
                if (s, frame) not in self.used:
                    self.error(s + ".sprite", f"frame {frame} is not used by any template")
        return not self.errors


def main():
    args = sys.argv[1:]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    if args[:1] == ["--content"] and len(args) == 2:
        root = args[1]
    elif args:
        sys.exit(__doc__)
    c = Checker(os.path.abspath(root))
    ok = c.run()
    for e in c.errors:
        print("error:", e)
    print(f"characters: {len(KINDS) + 1} enemy templates and the player checked, {len(c.errors)} errors")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
