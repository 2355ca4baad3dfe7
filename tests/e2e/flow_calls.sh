# The director's and the player's operations answer script calls by name, each with its effect in
# the trace; a name the live scene lacks stops the run with a message that names it.
source "$(dirname "$0")/lib.bash"
cat > "$WORK/script.txt" <<'SCRIPT'
wait 4.2
call putBomb
press right
wait 0.5
release right
wait 0.3
call fireBomb
wait 1
call savePrefs
call loadLevel
wait 1.1
wait 4.2
call LevelComplete
wait 5
wait 4.2
call die
wait 5.5
call continueGame
frames 2
call endGame
frames 2
dump
quit
SCRIPT
"$BIN" --headless --warp 1:2 --seed 3 --prefs "$WORK/p.txt" --script "$WORK/script.txt" \
    --trace "$WORK/t.jsonl"
python3 - "$WORK/t.jsonl" <<'PY'
import json, sys
from checks import check
events = [json.loads(l) for l in open(sys.argv[1])]
def played(name):
    return [e for e in events if e["event"] == "sound" and e["action"] == "play" and e["name"] == name]
scenes = [e["name"] for e in events if e["event"] == "scene"]
bombs = [e for e in events if e["event"] == "spawn" and e["template"] == "Prefabs/BombNew"]
check(len(bombs) == 1 and (bombs[0]["x"], bombs[0]["y"]) == (-6, 4), "putBomb lays a bomb under the player")
flames = [e for e in events if e["event"] == "spawn" and e["tag"] == "Explosion"]
check(flames and flames[0]["time"] - bombs[0]["time"] < 1.5, "fireBomb sets it off long before its fuse")
prefs = [(e["key"], e["value"]) for e in events if e["event"] == "pref" and e["frame"] > 0]
check(prefs[:2] == [("Area", 1), ("Level", 2)], "savePrefs stores the level being played: %s" % prefs)
check(("Level", 3) in prefs, "LevelComplete stores the next level")
check(len(played("AreaClear")) == 1 and len(played("Die")) == 1, "LevelComplete and die each ran once")
check(scenes == ["GameScene", "GameScene", "GameScene", "GameScene", "GameScene", "StartScene"],
      "loadLevel, the completion, the death, continueGame and endGame each load: %s" % scenes)
state = [e for e in events if e["event"] == "state"][-1]
check(state["settings"] is None and state["powerups"] is None, "endGame takes the records along")
print("ok")
PY
printf 'wait 4.2\ncall openTheDoorPlease\nquit\n' > "$WORK/bad.txt"
set +e
"$BIN" --headless --warp 1:2 --seed 3 --prefs "$WORK/p.txt" --script "$WORK/bad.txt" 2> "$WORK/err.txt"
code=$?
set -e
[ "$code" = 2 ] || fail "a missing operation exits 2, got $code"
grep -q "line 2: call openTheDoorPlease: the live scene has no such operation" "$WORK/err.txt" ||
    fail "the message names the line and the operation: $(cat "$WORK/err.txt")"
