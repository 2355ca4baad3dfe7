# The window resized while a wide arena plays, under Xvfb at the fixed game-time step: a phone's
# 16:9, a 19.5:9 one, a portrait window, a 4:3 tablet. Each dump says where the controls stand;
# each screenshot has the window's new size, the controls beside or below the picture, and the
# arena kept inside its picture.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
{
    echo "frames 260"
    for size in 1280x720 2340x1080 1080x1920 1024x768; do
        echo "window $size"
        echo "frames 4"
        echo "dump"
        echo "screenshot $WORK/$size.png"
    done
    echo "quit"
} > "$WORK/s.txt"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 2400x2400x24" "$BIN" --fixed-step --seed 5 --no-ads --warp 1:5 \
    --prefs "$WORK/p.txt" --script "$WORK/s.txt" --trace "$WORK/t.jsonl" >/dev/null
python3 - "$WORK" "$SRC" <<'PY'
import json, sys
from checks import check
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png
work = sys.argv[1]

def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]

states = [json.loads(l) for l in open(work + "/t.jsonl")]
states = [e for e in states if e["event"] == "state"]
sizes = [(1280, 720), (2340, 1080), (1080, 1920), (1024, 768)]
check(len(states) == len(sizes), "one dump a size, got %d" % len(states))
for (w, h), st in zip(sizes, states):
    where = "%dx%d" % (w, h)
    check(tuple(st["screen"]) == (w, h), "%s: the game saw a %s screen" % (where, st["screen"]))
    objs = {o["name"]: o for o in st["objects"]}
    # The player's cell on the canvas (48 canvas pixels a cell, y up), through the camera.
    player, cam = objs["Player"], objs["Main Camera"]
    cx, cy = round(player["x"]) - cam["x"], round(player["y"]) - cam["y"]
    cell = (640 + (cx - 0.5) * 48, 360 + (cy - 0.5) * 48, 48, 48)
    for name in ("ControlPad", "BombButton", "HudBar"):
        check(not objs[name]["hidden"], "%s: %s hidden" % (where, name))
        check(not overlaps(objs[name]["rect"], cell), "%s: %s covers the player" % (where, name))
    pad, bomb = objs["ControlPad"]["rect"], objs["BombButton"]["rect"]
    if w * 9 > h * 16:  # wider than the picture: the controls stand beside it
        for r in (pad, bomb):
            check(not overlaps(r, (0, 0, 1280, 720)), "%s: a control over the arena %s" % (where, r))
    if h > w:  # portrait: below the picture
        for r in (pad, bomb):
            check(r[1] + r[3] <= 0.01, "%s: a control over the picture %s" % (where, r))

    iw, ih, rows = read_png("%s/%dx%d.png" % (work, w, h))
    check((iw, ih) == (w, h), "%s: the screenshot is %dx%d" % (where, iw, ih))
    # The picture is 16:9 in whole art pixels, centred across: the bar beside it stays black
    # wherever no control stands (the top rows: no control is there).
    scale = min(w / 1280, h / 720) * 3
    scale = int(scale + 1e-4) / 3 if scale >= 1 else scale / 3
    left = int((w - 1280 * scale) // 2)
    if left > 4:
        for y in range(0, h // 4, 7):
            check(rows[y][left // 2][:3] == (0, 0, 0), "%s: the bar at (%d, %d) is %s" %
                  (where, left // 2, y, rows[y][left // 2]))
print("ok")
PY
