# A headless screenshot shows the world as a dump at the same script point reports it: the lit
# bomb, then its flames, then neither. At each point the pictures of the cells are compared with
# the objects the dump lists on them.
source "$(dirname "$0")/lib.bash"
{
    lay_bomb_and_hide
    cat <<S
dump
screenshot $WORK/bomb.png
wait 1.7
dump
screenshot $WORK/flames.png
wait 1
dump
screenshot $WORK/neither.png
S
} > "$WORK/s.txt"
"$BIN" --headless --seed 11 --warp 1:2 --prefs "$WORK/p.txt" --script "$WORK/s.txt" \
    --trace "$WORK/t.jsonl"
python3 - "$WORK" "$SRC" <<'PY'
import json, sys
from checks import check
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png, frame_colours
work, src = sys.argv[1], sys.argv[2]
events = [json.loads(l) for l in open(work + "/t.jsonl")]
states = [e for e in events if e["event"] == "state"]
check(len(states) == 3, "three dumps, got %d" % len(states))
fx = src + "/content/Sprites/Fx.sprite"
bomb, fire = frame_colours(fx, "bomb_"), frame_colours(fx, "flame_")
# Colours that both draw say nothing about which one is there.
bomb, fire = bomb - fire, fire - bomb
def count(rows, x, y, colours):
    cx, cy = int(640 + x * 48), int(360 - y * 48)
    return sum(1 for dy in range(-20, 21, 4) for dx in range(-20, 21, 4)
               if rows[cy + dy][cx + dx][:3] in colours)
# The cells of the bomb and of every flame piece of the run, bricks left out (a crumbling brick
# stands in front of the flame on its cell).
bricks = {(e["x"], e["y"]) for e in events if e["event"] == "spawn" and e["tag"] == "TileDestroyable"}
cells = {(e["x"], e["y"]) for e in events if e["event"] == "spawn"
         and e["tag"] in ("Bomb", "Explosion")} - bricks
check(len(cells) >= 2, "the bomb's cell and an open flame cell: %s" % cells)
expected = {"bomb": ("Bomb",), "flames": ("Explosion",), "neither": ()}
for name, state in zip(("bomb", "flames", "neither"), states):
    tags = {o["tag"] for o in state["objects"] if o["tag"] in ("Bomb", "Explosion") and o["active"]}
    check(tags == set(expected[name]), "%s: the dump lists %s" % (name, sorted(tags)))
    listed = {tag: {(o["x"], o["y"]) for o in state["objects"] if o["tag"] == tag and o["active"]}
              for tag in ("Bomb", "Explosion")}
    _, _, rows = read_png("%s/%s.png" % (work, name))
    for cell in sorted(cells):
        for tag, colours in (("Bomb", bomb), ("Explosion", fire)):
            seen = count(rows, cell[0], cell[1], colours)
            if cell in listed[tag]:
                check(seen >= 12, "%s: the dump has a %s on %s, the picture %d of its pixels"
                      % (name, tag, cell, seen))
            else:
                check(seen == 0, "%s: no %s on %s in the dump, but %d of its pixels in the picture"
                      % (name, tag, cell, seen))
print("ok: bomb, flames and neither agree on %d cells" % len(cells))
PY
