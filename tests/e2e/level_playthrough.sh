# A real level played to its end, headless, through the player's own buttons: Area 1 Level 1 on
# a fixed seed. The bombs open the bricks, the flames defeat the three balloons, the door is
# uncovered and walked into; the trace then shows the scores, the clear routine's times, the
# progress saved and the next level loaded. The script comes from tests/tools/plan_level_run.py.
source "$(dirname "$0")/lib.bash"
"$BIN" --headless --seed 7 --warp 1:1 --prefs "$WORK/p.txt" --script "$SRC/tests/e2e/level_run.script" \
    --trace "$WORK/t.jsonl"
python3 - "$WORK/t.jsonl" "$WORK/p.txt" <<'PY'
import json, sys
from checks import check
events = [json.loads(l) for l in open(sys.argv[1])]
def sounds(name):
    return [e for e in events if e["event"] == "sound" and e["action"] == "play" and e["name"] == name]
check(not sounds("Die"), "the player never dies on this run")

# Every object's destroy pairs with its own spawn, by an id no other object carries.
spawned = {}
for e in events:
    if e["event"] == "spawn":
        check(e["id"] not in spawned, "id %s spawned twice" % e["id"])
        spawned[e["id"]] = e
    elif e["event"] == "destroy":
        check(e["id"] in spawned and spawned[e["id"]]["name"] == e["name"],
              "a destroy pairs with its spawn: %s" % e)

# The three balloons, each alone in its blast, 100 points each; the running total adds up.
scores = [e for e in events if e["event"] == "score"]
check([s["what"] for s in scores] == ["Enemies/BalloonPink"] * 3, "three balloons scored: %s" % scores)
check(all(s["amount"] == 100 for s in scores), "a balloon alone in a blast is worth 100")
check([s["total"] for s in scores] == [100, 200, 300], "the totals run 100, 200, 300")
bricks = [e for e in events if e["event"] == "destroy" and e["tag"] == "TileDestroyable"]
door = [e for e in events if e["event"] == "spawn" and e["tag"] == "Door"][0]
check(any(b["x"] == door["x"] and b["y"] == door["y"] for b in bricks), "the door's brick was blasted")
check(sounds("GetPowerUps"), "the uncovered power-up was picked up")

# The clear: from the door contact 3.9 s to the saved progress, 4.9 s to the next load.
clear = sounds("AreaClear")
check(len(clear) == 1, "one level clear")
t0 = clear[0]["time"]
check(len([e for e in events if e["event"] == "scene" and e["time"] < t0]) == 1,
      "the level was played in one go")
prefs = {e["key"]: e for e in events if e["event"] == "pref" and e["time"] >= t0}
for key, value in (("Area", 1), ("Level", 2), ("Bomb", 1), ("Flame", 1), ("HighScores", 300)):
    check(key in prefs and prefs[key]["value"] == value, "saved %s = %s: %s" % (key, value, prefs.get(key)))
    check(abs(prefs[key]["time"] - t0 - 3.9) < 1 / 60, "%s saved 3.9 s after the door" % key)
loads = [e for e in events if e["event"] == "scene" and e["time"] >= t0]
check(len(loads) == 1 and abs(loads[0]["time"] - t0 - 4.9) < 1 / 60, "the next level loads 4.9 s after the door")
check(any(e["event"] == "spawn" and e["template"] == "Enemies/WormBlue" and e["time"] >= loads[0]["time"]
          for e in events), "Level 2's roster is laid")
state = [e for e in events if e["event"] == "state"][-1]
check((state["settings"]["Area"], state["settings"]["Level"]) == (1, 2), "the record is at Area 1 Level 2")
check(state["settings"]["Scores"] == 300 and state["settings"]["Lives"] == 3, "score and lives carried over")
check(state["flow"] == {"MsgGameOver": False, "AreaClear": False, "GameClear": False}, "no end screen up")
stored = dict(l.strip().split("=") for l in open(sys.argv[2]) if "=" in l)
check(stored.get("Level") == "2" and stored.get("Flame") == "1", "the store on disk holds the progress")
print("ok: level cleared at %.2f s, %d bricks blasted" % (t0, len(bricks)))
PY
