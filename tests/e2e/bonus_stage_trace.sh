# A headless bonus stage: bombs burn balloons, which score in a chain and are replaced near the
# player; the power-up operations and the bonus points answer script calls.
source "$(dirname "$0")/lib.bash"
cat > "$WORK/script.txt" <<'SCRIPT'
wait 4.5
press bomb
wait 0.1
release bomb
wait 3
press bomb
wait 0.1
release bomb
wait 3
press bomb
wait 0.1
release bomb
wait 4
call PowerUpExtraBomb
call PowerUpAccelerator
call getBonusPoints
frames 1
dump
quit
SCRIPT
"$BIN" --headless --warp 1:2:bonus --seed 3 --prefs "$WORK/p.txt" --script "$WORK/script.txt" \
    --trace "$WORK/t.jsonl"
python3 - "$WORK/t.jsonl" <<'PY'
import json, sys
from checks import check
events = [json.loads(l) for l in open(sys.argv[1])]
scores = [e for e in events if e["event"] == "score"]
balloons = [e for e in scores if e["what"] == "Enemies/BalloonPinkBonus"]
check(len(balloons) >= 1, "at least one balloon burned, got %d" % len(balloons))
# Within one frame's awards the chain doubles: 200, 400, 800, 1600, then 1600 again.
for s in balloons:
    check(s["amount"] in (200, 400, 800, 1600), "a balloon's award on the chain, got %s" % s)
total = 0
for s in scores:
    total += s["amount"]
    check(s["total"] == total, "each score event carries the running total: %s" % s)
check(scores[-1]["what"] == "getBonusPoints" and scores[-1]["amount"] == 8000, "the bonus points last")
spawned = [e for e in events if e["event"] == "spawn" and e["template"] == "Enemies/BalloonPinkBonus"]
check(len(spawned) == 10 + len(balloons), "ten balloons and one replacement per defeat, got %d" % len(spawned))
for e in spawned[10:]:
    check(e["x"] % 2 == 0 and -6 <= e["x"] <= 22 and -6 <= e["y"] <= 4 and e["z"] == -2,
          "a replacement on an even column inside the arena: %s" % e)
popups = [e for e in events if e["event"] == "spawn" and e["template"].startswith("Prefabs/Scores_")]
check(len(popups) == len(balloons) + 1, "a popup for every ladder award")
state = [e for e in events if e["event"] == "state"][-1]
check(state["settings"]["bonusEnemiesKilled"] == len(balloons), "every defeat tallied")
check(state["settings"]["Scores"] == total, "the record holds the total")
check(state["powerups"]["bombMax"] == 2, "the extra bomb called by name")
check(abs(state["powerups"]["moveSpeed"] - 0.11) < 1e-6, "the accelerator called by name")
print("ok: %d balloons burned for %d points" % (len(balloons), total))
PY
