# The real game in a window under Xvfb: the screenshot shows the arena, walls on the ring and
# ground inside, and the wide arena and the bonus stage show theirs.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
# Shot once play is live: a Level 1 opens with the area's intro picture (12.6 s to live play),
# any other level with the start banner over the arena (4 s). --fixed-step makes a frame 1/60 s.
# The first run starts from the title: a new game on a first launch begins at once.
printf 'frames 2\ncall newGame\nframes 780\nscreenshot %s\nquit\n' "$WORK/a11.png" > "$WORK/s1.txt"
printf 'frames 260\nscreenshot %s\nquit\n' "$WORK/a68.png" > "$WORK/s2.txt"
export SDL_AUDIODRIVER=dummy
# The X and GL client libraries keep a few allocations for the life of the process; leak checks
# belong to the headless runs and the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --fixed-step --seed 3 --prefs "$WORK/p.txt" --script "$WORK/s1.txt"
xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --fixed-step --seed 3 --prefs "$WORK/p2.txt" --warp 6:8 --script "$WORK/s2.txt"
python3 - "$WORK" "$SRC" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png, sprite_colours
from checks import check
work, src = sys.argv[1], sys.argv[2]

def at(rows, w, h, x, y):
    # World (x, y) to window pixels: the 1280x720 canvas, 48 pixels a cell, camera at (cx, 0).
    return rows[int(360 - y * 48)][int(640 + x * 48)]

for name, area, cam in (("a11", 1, 0), ("a68", 6, 0)):
    w, h, rows = read_png("%s/%s.png" % (work, name))
    check((w, h) == (1280, 720), "%s: screenshot is %dx%d" % (name, w, h))
    colours = sprite_colours("%s/content/Sprites/Area%d.sprite" % (src, area))
    # The ring: the top-left corner wall, a wall on the top edge and a pillar.
    for cell in ((-7, 5), (-3, 5), (-5, 3), (-7, -3)):
        px = at(rows, w, h, cell[0] + 0.3 - cam, cell[1] + 0.3)
        check(px[:3] in colours, "%s: %s should show the area's wall, got %s" % (name, cell, px))
    # Ground on the start cell right of the player, which never holds a brick.
    ground = at(rows, w, h, -5 + 0.3, 4 - 0.3)
    check(ground[:3] in colours, "%s: the ground cell shows %s" % (name, ground))
    check(ground != at(rows, w, h, -7.2, 5.2), "%s: ground and wall look the same" % name)
print("ok")
PY
