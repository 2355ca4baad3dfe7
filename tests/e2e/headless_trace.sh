# A headless run of Area 1 Level 1 traces the whole playfield by name.
source "$(dirname "$0")/lib.bash"
"$BIN" --headless --warp 1:1 --seed 7 --frames 3 --prefs "$WORK/p.txt" --trace "$WORK/t.jsonl"
python3 - "$WORK/t.jsonl" <<'PY'
import json, sys
from checks import check
events = [json.loads(l) for l in open(sys.argv[1])]
spawns = [e for e in events if e["event"] == "spawn"]
names = [e["name"] for e in spawns]
bricks = sorted(n for n in names if n.startswith("Brick"))
check(bricks == sorted("Brick%d" % k for k in range(25)), "25 bricks Brick0..Brick24, got %s" % bricks)
check(names.count("ExplosionExpander0") == 1, "one ExplosionExpander0")
check(names.count("Door") == 1, "one Door")
check(sorted(n for n in names if n.startswith("BalloonPink")) == ["BalloonPink0", "BalloonPink1", "BalloonPink2"], "three balloons")
check(sum(1 for e in spawns if e["template"] == "Prefabs/Area1_Ground") == 113, "113 ground tiles")
check(names.count("Player") == 1, "one player")
check(any(e["event"] == "scene" and e["name"] == "GameScene" for e in events), "the scene event")
prefs = {e["key"]: e["value"] for e in events if e["event"] == "pref"}
check(prefs == {"Area": 1, "Level": 1, "Bomb": 1, "Flame": 0, "IsSoundOn": 1, "IsJoystick": 0, "JoystickSize": 10},
      "first-launch defaults, got %s" % prefs)
for e in events:
    check(isinstance(e["frame"], int) and isinstance(e["time"], (int, float)), "frame and time on every event")
print("ok: %d events" % len(events))
PY
