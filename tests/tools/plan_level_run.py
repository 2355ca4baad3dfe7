#!/usr/bin/env python3
"""Plans the input script of a headless run that plays one real level to its end.

The end-to-end test tests/e2e/level_playthrough.sh replays the script this writes: the player
bombs bricks, defeats every enemy, uncovers the door and walks into it, through the same button
presses a player makes. The game is deterministic for a seed, so the planner finds such a run by
playing: it asks the game for its state (a `dump` at the end of the script so far), decides the
next few presses from it, and replays the longer script; a run in which the player dies is thrown
back and another choice is tried.

When a change to the game makes the old script miss (the enemies walk differently, say), run this
again and commit the new script:

    python3 tests/tools/plan_level_run.py build/blastgrid tests/e2e/level_run.script
"""
import json
import os
import random
import subprocess
import sys
import tempfile
from collections import deque

SEED = 7
WARP = "1:1"
COLUMNS, LINES = 13, 11
LEFT, TOP = -6, 4
STEP_FRAMES = 18  # a press of two frames, then the rest of the walk to the next centre
FUSE_AND_BURN = 150 + 27 + 12  # frames from a bomb's laying until its flames have gone
DIRS = {"right": (1, 0), "left": (-1, 0), "up": (0, 1), "down": (0, -1)}
POWER_UPS = ("ExtraBomb", "ExplosionExpander", "Accelerator", "BonusLevel", "Detonator",
             "ExtraLife", "Invincible", "BrickThrough", "BombThrough", "QuestionMark")


def run(binary, lines):
    """Plays the script with a dump at its end; returns the last state and the trace events."""
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "s.txt")
        trace = os.path.join(tmp, "t.jsonl")
        with open(script, "w") as f:
            f.write("\n".join(lines + ["dump", "quit"]) + "\n")
        subprocess.run([binary, "--headless", "--seed", str(SEED), "--prefs",
                        os.path.join(tmp, "p.txt"), "--warp", WARP, "--script", script,
                        "--trace", trace], check=True, stdout=subprocess.DEVNULL)
        events = [json.loads(l) for l in open(trace)]
    states = [e for e in events if e["event"] == "state"]
    return states[-1], events


def died(events):
    return any(e["event"] == "sound" and e["name"] == "Die" for e in events)


def cell(x, y):
    return (int(round(x)), int(round(y)))


def inside(c):
    return LEFT <= c[0] < LEFT + COLUMNS and TOP - LINES < c[1] <= TOP


def pillar(c):
    return (c[0] - LEFT) % 2 == 1 and (TOP - c[1]) % 2 == 1


class World:
    def __init__(self, state):
        self.player = None
        self.bricks, self.bombs, self.flames, self.enemies = set(), set(), set(), []
        self.door, self.power_up = None, None
        for o in state["objects"]:
            if not o["active"]:
                continue
            c = cell(o["x"], o["y"])
            if o["name"] == "Player" and o["tag"] == "Player":
                self.player = (o["x"], o["y"])
            elif o["tag"] == "TileDestroyable":
                self.bricks.add(c)
            elif o["tag"] == "Bomb":
                self.bombs.add(c)
            elif o["tag"] == "Explosion":
                self.flames.add(c)
            elif o["tag"] == "Enemy":
                self.enemies.append((o["x"], o["y"]))
            elif o["tag"] == "Door":
                self.door = c
            elif o["name"].rstrip("0123456789") in POWER_UPS and o["name"][-1:].isdigit():
                self.power_up = c
        self.enemies_left = state["settings"]["enemiesCount"]
        self.reach = state["powerups"]["bombExpander"] + 1

    def open(self, c):
        return inside(c) and not pillar(c) and c not in self.bricks and c not in self.bombs

    def blast(self, at):
        cells = {at}
        for d in DIRS.values():
            for k in range(1, self.reach + 1):
                c = (at[0] + d[0] * k, at[1] + d[1] * k)
                if not inside(c) or pillar(c):
                    break
                cells.add(c)
                if c in self.bricks:
                    break
        return cells

    def near_enemy(self, c, margin=1.6):
        return any(abs(ex - c[0]) + abs(ey - c[1]) < margin for ex, ey in self.enemies)

    def danger(self):
        cells = set(self.flames)
        for b in self.bombs:
            cells |= self.blast(b)
        return cells

    def paths(self, start, avoid):
        """Shortest walks from `start` over open cells outside `avoid`: cell -> list of words."""
        seen = {start: []}
        todo = deque([start])
        while todo:
            c = todo.popleft()
            for word, d in DIRS.items():
                n = (c[0] + d[0], c[1] + d[1])
                if n in seen or not self.open(n) or n in avoid or self.near_enemy(n, 1.2):
                    continue
                seen[n] = seen[c] + [word]
                todo.append(n)
        return seen

    def door_open(self):
        return self.door is not None and self.door not in self.bricks


def walk(words):
    out = []
    for w in words:
        out += ["press " + w, "frames 2", "release " + w, "frames %d" % (STEP_FRAMES - 2)]
    return out


def choices(world, rng):
    """The next moves worth trying, best first: each a list of script lines."""
    here = cell(*world.player)
    danger = world.danger()
    if world.bombs or world.flames:
        # Wait it out somewhere safe.
        paths = world.paths(here, set())
        safe = [c for c in paths if c not in danger and not world.near_enemy(c)]
        safe.sort(key=lambda c: len(paths[c]))
        return [walk(paths[c]) + ["frames 20"] for c in safe[:4]] or [["frames 20"]]
    if world.enemies_left == 0 and world.door_open():
        paths = world.paths(here, set())
        if world.door in paths:
            return [walk(paths[world.door]) + ["frames 30"]]
    if world.power_up and world.power_up not in world.bricks:
        paths = world.paths(here, set())
        if world.power_up in paths:
            return [walk(paths[world.power_up])]
    paths = world.paths(here, danger)
    options = []
    for spot, words in paths.items():
        hit = world.blast(spot)
        if world.door_open() and world.door in hit:
            continue  # a second flame on the door lets more enemies out
        if world.power_up and world.power_up not in world.bricks and world.power_up in hit:
            continue
        bricks = len(hit & world.bricks)
        enemies = sum(1 for e in world.enemies if cell(*e) in hit)
        if bricks + enemies == 0:
            continue
        # From the bomb, a way out of its cross that a fuse leaves time for.
        escape = world.paths(spot, set())
        outs = [c for c in escape if c not in hit and len(escape[c]) <= 4]
        if not outs:
            continue
        out = min(outs, key=lambda c: (len(escape[c]), -min(
            [abs(ex - c[0]) + abs(ey - c[1]) for ex, ey in world.enemies] or [99])))
        value = bricks + 4 * enemies - 0.15 * len(words) + rng.random() * 0.5
        lines = walk(words) + ["press bomb", "frames 2", "release bomb"] + walk(escape[out])
        lines.append("frames %d" % max(10, FUSE_AND_BURN - STEP_FRAMES * len(escape[out])))
        options.append((value, lines))
    options.sort(key=lambda o: -o[0])
    return [o[1] for o in options[:5]] or [["frames 30"]]


def plan(binary, out_path):
    rng = random.Random(1)
    # Past the area intro and the start banner: play is live 12.6 s after the scene loads.
    script = ["# Plays Area 1 Level 1 to its end on seed %d; written by tests/tools/plan_level_run.py."
              % SEED, "frames 760"]
    for _ in range(400):
        state, events = run(binary, script)
        if any(e["event"] == "sound" and e["name"] == "AreaClear" for e in events):
            script += ["wait 6", "dump"]
            with open(out_path, "w") as f:
                f.write("\n".join(script) + "\nquit\n")
            print("planned: %d lines, %d frames" % (len(script), state["frame"] if "frame" in state else 0))
            return 0
        world = World(state)
        tried = False
        for option in choices(world, rng):
            _, after = run(binary, script + option + ["frames 40"])
            if not died(after):
                script += option
                tried = True
                break
        if not tried:
            sys.exit("no move keeps the player alive at frame %s" % state.get("frame"))
    sys.exit("the level did not end within the planning budget")


if __name__ == "__main__":
    sys.exit(plan(sys.argv[1], sys.argv[2]))
