# A player's road through the screens, in a window under Xvfb at the fixed game-time step: the
# title, a new game (first launch: it starts at once), live play with the HUD, a death by one's
# own bomb, the settings menu opened and closed, and the way back to the title. The trace says
# what each screen held; the screenshots show the HUD's texts where they belong.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
cat > "$WORK/s.txt" <<SCRIPT
frames 30
screenshot $WORK/title.png
call newGame
frames 780
dump
screenshot $WORK/live.png
press bomb
frames 2
release bomb
frames 420
dump
screenshot $WORK/after.png
call openSettingMenu
frames 30
dump
screenshot $WORK/menu.png
call closeSettingMenu
frames 2
dump
call endGame
frames 10
dump
quit
SCRIPT
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --fixed-step --seed 3 --no-ads --prefs "$WORK/p.txt" \
    --script "$WORK/s.txt" --trace "$WORK/t.jsonl" >/dev/null
python3 - "$WORK" "$SRC" <<'PY'
import json, sys
from checks import check
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png
work = sys.argv[1]

events = [json.loads(l) for l in open(work + "/t.jsonl")]
states = [e for e in events if e["event"] == "state"]
check(len(states) == 5, "five dumps, got %d" % len(states))

def text(state, name):
    for o in state["objects"]:
        if o["name"] == name:
            return o.get("text"), o["active"]
    return None, None

live, after, menu, resumed, left = states
check(live["settings"]["isGameStart"], "play is live after the start")
check(text(live, "ScoreText")[0] == "SC 000000", "the score text: %s" % (text(live, "ScoreText"),))
check(text(live, "LevelTimeText")[0] == "3:20", "the clock: %s" % (text(live, "LevelTimeText"),))
check(text(live, "LivesText")[0] == "3", "three lives at the start")
check(after["settings"]["Lives"] == 2 and text(after, "LivesText")[0] == "2",
      "one life lost: %s" % (text(after, "LivesText"),))
check(menu["timeScale"] == 0 and text(menu, "SettingMenu")[1], "the open menu stops the game")
check(resumed["timeScale"] == 1 and not text(resumed, "SettingMenu")[1], "closed, the game runs")
check(left["settings"] is None and left["timeScale"] == 1, "back at the title, fresh records")
scenes = [e["name"] for e in events if e["event"] == "scene"]
check(scenes[0] == "StartScene" and scenes[-1] == "StartScene" and "GameScene" in scenes,
      "the scenes: %s" % scenes)

def count(rows, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x]))

def patch(rows, box):
    x0, y0, x1, y1 = box
    return [rows[y][x0:x1] for y in range(y0, y1)]

white = lambda p: p[0] > 230 and p[1] > 230 and p[2] > 230
gold = lambda p: p[0] > 230 and 190 < p[1] < 245 and p[2] < 190
SCORE = (36, 28, 300, 68)   # window pixels of the HUD's score text
LIVES = (616, 28, 700, 68)  # and of the lives' number
_, _, title = read_png(work + "/title.png")
_, _, shot = read_png(work + "/live.png")
_, _, later = read_png(work + "/after.png")
_, _, paused = read_png(work + "/menu.png")
check(count(title, (440, 170, 840, 216), gold) > 300, "the title shows the best score in gold")
check(count(shot, SCORE, white) > 600, "the HUD's score text is drawn")
check(count(shot, LIVES, white) > 60, "the HUD's lives are drawn")
check(patch(shot, SCORE) == patch(later, SCORE), "the score text is the same after the death")
check(patch(shot, LIVES) != patch(later, LIVES), "the lives' number changed on screen")
check(count(paused, (520, 100, 760, 160), gold) > 200, "the menu shows its title")
print("ok")
PY
