# Live play in a window under Xvfb: the player of Area 1 Level 2 walks right, lays a bomb, walks
# back round the corner, and a screenshot is taken while the flames burn.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
# With --fixed-step every frame of the window is 1/60 s of game time, so the keys, the fuse and
# the screenshot fall on the same frames as in a headless run, however loaded the machine is.
{
    lay_bomb_and_hide
    cat <<S
dump
# The fuse burns out 2.5 s after the bomb went down; the shot falls in the middle of the flames.
wait 1.7
dump
screenshot $WORK/shot.png
wait 0.5
quit
S
} > "$WORK/s.txt"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --fixed-step --seed 11 --warp 1:2 \
    --prefs "$WORK/p.txt" --script "$WORK/s.txt" --trace "$WORK/t.jsonl"
# The same game without a window: the trace must be the same, byte for byte.
"$BIN" --headless --seed 11 --warp 1:2 --prefs "$WORK/p2.txt" --script "$WORK/s.txt" \
    --trace "$WORK/t2.jsonl"
cmp -s "$WORK/t.jsonl" "$WORK/t2.jsonl" || fail "the windowed --fixed-step trace differs from the headless one"
python3 - "$WORK" "$SRC" <<'PY'
import json, sys
from checks import check
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png, frame_colours
work, src = sys.argv[1], sys.argv[2]
events = [json.loads(l) for l in open(work + "/t.jsonl")]
frame = 1 / 60
plays = [e for e in events if e["event"] == "sound" and e["action"] == "play"]
put = [e["frame"] for e in plays if e["name"] == "PutBomb"]
boom = [e["frame"] for e in plays if e["name"] == "Explosion"]
check(len(put) == 1, "one PutBomb sound, got %d" % len(put))
check(len(boom) == 1, "one Explosion sound, got %d" % len(boom))
check(boom[0] - put[0] == 150, "a fuse of 2.5 s is 150 frames, got %d" % (boom[0] - put[0]))
bombs = [e for e in events if e["event"] == "spawn" and e["tag"] == "Bomb"]
check(len(bombs) == 1 and (bombs[0]["x"], bombs[0]["y"]) == (-5, 4), "the bomb on (-5, 4): %s" % bombs)
flames = [e for e in events if e["event"] == "spawn" and e["tag"] == "Explosion"]
check(len(flames) >= 2, "flame pieces spawned: %d" % len(flames))
check(all(f["frame"] == boom[0] for f in flames), "flames spawn with the explosion")
gone = [e for e in events if e["event"] == "destroy" and e["tag"] == "Explosion"]
check(len(gone) == len(flames), "every flame piece went")
for g in gone:
    # 0.45 s is 27 frames; the destroy lands at the end of the frame that reaches it.
    check(27 <= g["frame"] - boom[0] <= 28, "flames last 0.45 s, one went after %d frames" % (g["frame"] - boom[0]))
state = [e for e in events if e["event"] == "state"]
player = [o for o in state[0]["objects"] if o["name"] == "Player"][0]
check((player["x"], player["y"]) == (-6, 3), "the player waited round the corner: %s" % player)
# The shot: flame colours on every open arm cell. It must fall among the flames' opaque frames:
# the last of their five frames is all see-through.
at = state[1]["frame"] - boom[0]
check(2 <= at <= 20, "the shot is %d frames after the explosion, not inside the flames" % at)
fire = frame_colours(src + "/content/Sprites/Fx.sprite", "flame_")
def cellpixels(rows, x, y):
    cx, cy = int(640 + x * 48), int(360 - y * 48)
    return [rows[cy + dy][cx + dx][:3] for dy in range(-20, 21, 4) for dx in range(-20, 21, 4)]
# A brick stands in front of the flame on its cell while it crumbles; look at the open cells.
bricks = {(e["x"], e["y"]) for e in events if e["event"] == "spawn" and e["tag"] == "TileDestroyable"}
open_flames = [f for f in flames if (f["x"], f["y"]) not in bricks]
check(open_flames, "a flame on an open cell")
w, h, rows = read_png(work + "/shot.png")
check((w, h) == (1280, 720), "the shot is %dx%d" % (w, h))
for f in open_flames:
    hot = sum(1 for p in cellpixels(rows, f["x"], f["y"]) if p in fire)
    check(hot >= 20, "flame pixels on (%s, %s), %d frames in: %d" % (f["x"], f["y"], at, hot))
print("ok: bomb at frame %d, explosion at %d, %d flame pieces, shot %d frames in"
      % (put[0], boom[0], len(flames), at))
PY
