# Walking in a window at 60 frames a second over 50 physics steps a second: the player's picture
# moves on every frame, while the position the trace reports stands still on the frames that run
# no step, and the picture never strays more than a step from it.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
{
    echo "wait 4.3"
    echo "press right"
    echo "frames 3"
    for i in 0 1 2 3 4 5 6 7; do
        printf 'frames 1\ndump\nscreenshot %s/f%d.png\n' "$WORK" "$i"
    done
    echo quit
} > "$WORK/s.txt"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --fixed-step --seed 11 --warp 1:2 --no-ads \
    --prefs "$WORK/p.txt" --script "$WORK/s.txt" --trace "$WORK/t.jsonl"
python3 - "$WORK" "$SRC" <<'PY'
import json, sys
from checks import check
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png, sprite_colours
work, src = sys.argv[1], sys.argv[2]
states = [e for e in map(json.loads, open(work + "/t.jsonl")) if e["event"] == "state"]
check(len(states) == 8, "eight dumps, got %d" % len(states))
player = sprite_colours(src + "/content/Sprites/Player.sprite")
player -= sprite_colours(src + "/content/Sprites/Area1.sprite")
traced, drawn = [], []
for i, state in enumerate(states):
    x = [o["x"] for o in state["objects"] if o["name"] == "Player"][0]
    _, _, rows = read_png("%s/f%d.png" % (work, i))
    # The top line of the arena (y 4) is 48 window pixels a cell around row 168.
    xs = [px for y in range(150, 186) for px in range(0, 640) if rows[y][px][:3] in player]
    check(xs, "frame %d: no player in the picture" % i)
    traced.append(640 + x * 48)
    drawn.append(min(xs))
moves = [b - a for a, b in zip(traced, traced[1:])]
check(any(m == 0 for m in moves), "the traced position moves on every frame: %s" % moves)
check(sum(1 for m in moves if m > 0) >= 5, "the traced position hardly moves: %s" % moves)
shifts = [b - a for a, b in zip(drawn, drawn[1:])]
check(all(s > 0 for s in shifts), "the picture stands still on a frame: %s" % shifts)
# How far the picture is behind the traced place changes by less than a step (4.1 pixels here)
# and an art pixel's rounding (3 pixels).
lag = [t - d for t, d in zip(traced, drawn)]
check(max(lag) - min(lag) <= 7.2, "the picture strays from the traced place: %s" % lag)
print("ok: traced moves %s, drawn moves %s" % ([round(m, 2) for m in moves], shifts))
PY
