# The browser build's headless runner, in node, against the desktop binary: the same seeds and
# scripts give the same trace and preference file, byte for byte, and the same screenshot pixels.
#   wasm_traces.sh BIN SRC WEB_DIR
source "$(dirname "$0")/../e2e/lib.bash"
WASM="$3/blastgrid-headless.js"
[ -f "$WASM" ] || fail "no browser build at $3 (make web)"

# A walk and a bomb in the first level; a bonus stage left to run; a late area with a sound off.
cat > "$WORK/walk.txt" <<'S'
frames 5
dump
wait 3
press right
wait 0.7
release right
press bomb
frames 2
release bomb
press left
wait 0.5
release left
wait 3.5
dump
screenshot walk.png
quit
S
cat > "$WORK/idle.txt" <<'S'
wait 12
dump
screenshot idle.png
S
runs=("42 1:1 walk" "7 3:4:bonus idle" "99 6:8 walk")
for run in "${runs[@]}"; do
    read -r seed warp script <<<"$run"
    for side in native wasm; do
        mkdir -p "$WORK/$side"
        rm -f "$WORK/$side/prefs.txt"
        printf 'IsSoundOn=%s\n' "$((seed % 2))" > "$WORK/$side/prefs.txt"
        cmd=("$BIN")
        [ "$side" = wasm ] && cmd=(node --no-experimental-fetch "$WASM")
        (cd "$WORK/$side" && "${cmd[@]}" --headless --seed "$seed" --warp "$warp" \
            --script "$WORK/$script.txt" --prefs prefs.txt --trace trace.jsonl) ||
            fail "$side run (seed $seed, warp $warp) exited $?"
    done
    cmp "$WORK/native/trace.jsonl" "$WORK/wasm/trace.jsonl" ||
        fail "seed $seed, warp $warp: the traces differ"
    cmp "$WORK/native/prefs.txt" "$WORK/wasm/prefs.txt" ||
        fail "seed $seed, warp $warp: the preference files differ"
    [ "$(grep -c '"event":"state"' "$WORK/wasm/trace.jsonl")" -ge 1 ] ||
        fail "seed $seed: the trace holds no state"
    python3 - "$SRC" "$WORK/native/$script.png" "$WORK/wasm/$script.png" <<'PY' ||
import sys
sys.path.insert(0, sys.argv[1] + "/tests/e2e")
from png_probe import read_png
a, b = read_png(sys.argv[2]), read_png(sys.argv[3])
if a != b:
    sys.exit("the screenshots differ")
PY
        fail "seed $seed, warp $warp: the screenshots differ"
done
echo ok
