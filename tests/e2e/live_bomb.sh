# Live play in a window under Xvfb: the player of Area 1 Level 2 walks right, lays a bomb, walks
# back round the corner, and a screenshot is taken while the flames burn.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
# A window runs on the wall clock: a slow frame (a loaded machine, a sanitizer build) lasts longer
# in game time, up to 0.1 s. So the keys are held for game time, not for a count of frames, and
# instead of one screenshot at a guessed moment a burst of them is taken across the flames' life,
# each after a state dump that stamps its game time; the check looks at those that fell inside it.
{
    cat <<S
# The banner of a Level 2 lasts 4 s; then play is live.
wait 4.3
press right
wait 0.1
release right
wait 0.4
press bomb
wait 0.05
release bomb
press left
wait 0.1
release left
wait 0.4
press down
wait 0.1
release down
wait 0.4
dump
wait 1.2
S
    for i in $(seq -w 1 24); do
        printf 'dump\nscreenshot %s\nwait 0.05\n' "$WORK/shot$i.png"
    done
    echo quit
} > "$WORK/s.txt"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --seed 11 --warp 1:2 --prefs "$WORK/p.txt" \
    --script "$WORK/s.txt" --trace "$WORK/t.jsonl"
python3 - "$WORK" "$SRC" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png, sprite_colours
work, src = sys.argv[1], sys.argv[2]
events = [json.loads(l) for l in open(work + "/t.jsonl")]
def check(cond, what):
    if not cond:
        sys.exit("FAIL: " + what)
# On the wall clock a frame lasts up to 0.1 s of game time (a screenshot alone takes tens of ms),
# and a timer that starts on an object's first frame and ends on the first frame at or after its
# moment may run up to two frames long; the exact 1/60 s timings are the headless tests' business.
def after(t, due):
    return due - 0.02 < t < due + 0.21
plays = [e for e in events if e["event"] == "sound" and e["action"] == "play"]
put = [e["time"] for e in plays if e["name"] == "PutBomb"]
boom = [e["time"] for e in plays if e["name"] == "Explosion"]
check(len(put) == 1, "one PutBomb sound, got %d" % len(put))
check(len(boom) == 1, "one Explosion sound, got %d" % len(boom))
check(after(boom[0] - put[0], 2.5), "fuse of 2.5 s, got %.3f" % (boom[0] - put[0]))
bombs = [e for e in events if e["event"] == "spawn" and e["tag"] == "Bomb"]
check(len(bombs) == 1 and (bombs[0]["x"], bombs[0]["y"]) == (-5, 4), "the bomb on (-5, 4): %s" % bombs)
flames = [e for e in events if e["event"] == "spawn" and e["tag"] == "Explosion"]
check(len(flames) >= 2, "flame pieces spawned: %d" % len(flames))
gone = [e for e in events if e["event"] == "destroy" and e["tag"] == "Explosion"]
check(len(gone) == len(flames), "every flame piece went")
for f in flames:
    check(abs(f["time"] - boom[0]) < 0.02, "flames spawn with the explosion")
for g in gone:
    check(after(g["time"] - boom[0], 0.45), "flames last 0.45 s, one went at %.3f" % (g["time"] - boom[0]))
# The pictures: flame colours on the arm cells the trace lists, in every shot taken while they burn
# (with a frame's margin either side).
fire = sprite_colours(src + "/content/Sprites/Fx.sprite")
def cellpixels(rows, x, y):
    cx, cy = int(640 + x * 48), int(360 - y * 48)
    return [rows[cy + dy][cx + dx][:3] for dy in range(-20, 21, 4) for dx in range(-20, 21, 4)]
# A brick stands in front of the flame on its cell while it crumbles; look at the open cells.
bricks = {(e["x"], e["y"]) for e in events if e["event"] == "spawn" and e["tag"] == "TileDestroyable"}
open_flames = [f for f in flames if (f["x"], f["y"]) not in bricks]
check(open_flames, "a flame on an open cell")
state = [e for e in events if e["event"] == "state"]
shot_times = [e["time"] for e in state[1:]]
burning = [i for i, t in enumerate(shot_times) if boom[0] + 0.02 < t < boom[0] + 0.43]
check(burning, "no screenshot fell inside the flames (explosion at %.3f, shots at %s)"
      % (boom[0], ", ".join("%.3f" % t for t in shot_times)))
for i in burning:
    w, h, rows = read_png("%s/shot%02d.png" % (work, i + 1))
    for f in open_flames:
        hot = sum(1 for p in cellpixels(rows, f["x"], f["y"]) if p in fire)
        check(hot >= 20, "flame pixels on (%s, %s) at %.3f: %d" % (f["x"], f["y"], shot_times[i], hot))
player = [o for o in state[0]["objects"] if o["name"] == "Player"][0]
check((player["x"], player["y"]) == (-6, 3), "the player waited round the corner: %s" % player)
print("ok: bomb at %.3f, explosion at %.3f, %d flame pieces, %d shots in the flames"
      % (put[0], boom[0], len(flames), len(burning)))
PY
