# Same seed and script: the same trace, byte for byte. Another seed: other brick cells.
source "$(dirname "$0")/lib.bash"
cat > "$WORK/s.txt" <<'S'
frames 5
dump
wait 0.5
dump
quit
S
for run in a b; do
    rm -f "$WORK/p.txt"
    "$BIN" --headless --warp 6:8 --seed 42 --script "$WORK/s.txt" --prefs "$WORK/p.txt" --trace "$WORK/$run.jsonl"
done
cmp "$WORK/a.jsonl" "$WORK/b.jsonl" || fail "two runs with seed 42 differ"
rm -f "$WORK/p.txt"
"$BIN" --headless --warp 6:8 --seed 43 --script "$WORK/s.txt" --prefs "$WORK/p.txt" --trace "$WORK/c.jsonl"
python3 - "$WORK/a.jsonl" "$WORK/c.jsonl" <<'PY'
import json, sys
def bricks(path):
    return sorted((e["x"], e["y"]) for e in map(json.loads, open(path))
                  if e["event"] == "spawn" and e["name"].startswith("Brick"))
a, c = bricks(sys.argv[1]), bricks(sys.argv[2])
if len(a) != 152 or len(c) != 152:
    sys.exit("FAIL: expected 152 bricks, got %d and %d" % (len(a), len(c)))
if a == c:
    sys.exit("FAIL: seeds 42 and 43 laid the same bricks")
print("ok")
PY
