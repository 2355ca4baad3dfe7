# Bad input gets a clear message and the right exit code, and loses nothing.
source "$(dirname "$0")/lib.bash"
expect_exit() { # code, stderr pattern, command...
    local code=$1 pattern=$2
    shift 2
    set +e
    "$@" 2>"$WORK/err" >/dev/null
    local got=$?
    set -e
    [ "$got" = "$code" ] || fail "$* exited $got, not $code: $(cat "$WORK/err")"
    grep -q -- "$pattern" "$WORK/err" || fail "$*: stderr lacks '$pattern': $(cat "$WORK/err")"
}
expect_exit 2 'unknown option "--bogus"' "$BIN" --bogus
expect_exit 2 'usage:' "$BIN" --seed abc
expect_exit 2 '\-\-warp takes' "$BIN" --headless --frames 1 --warp 7:1
# A scene name is a plain word, never a path; a scene that is not there is named.
expect_exit 2 '\-\-scene takes a scene name' "$BIN" --headless --frames 1 --scene ../Scenes/GameScene
expect_exit 1 'Scenes/Nowhere' "$BIN" --headless --frames 1 --scene Nowhere --prefs "$WORK/p.txt"
printf 'scene Nowhere\nframes 2\n' > "$WORK/scene.txt"
expect_exit 2 'line 1: scene Nowhere: no such scene' "$BIN" --headless --script "$WORK/scene.txt" --prefs "$WORK/p.txt"
printf 'frames 2\njump 3\n' > "$WORK/bad.txt"
expect_exit 2 'line 2: jump 3' "$BIN" --headless --script "$WORK/bad.txt" --prefs "$WORK/p.txt"
printf 'frames x\n' > "$WORK/bad2.txt"
expect_exit 2 'line 1' "$BIN" --headless --script "$WORK/bad2.txt" --prefs "$WORK/p.txt"
mkdir -p "$WORK/empty"
expect_exit 1 'Scenes/StartScene' "$BIN" --headless --frames 2 --data-dir "$WORK/empty" --prefs "$WORK/p.txt"
# A broken template names its resource path and file.
cp -r "$SRC/content" "$WORK/content"
rm -f "$WORK/content/Prefabs/Door.json" # a new file, never one linked to the source tree
echo '{ "tag": ' > "$WORK/content/Prefabs/Door.json"
expect_exit 1 'Prefabs/Door.*Door.json' "$BIN" --headless --frames 2 --warp 1:1 --data-dir "$WORK/content" --prefs "$WORK/p.txt"
# A number beyond a double's range is the same clear error, not an abort.
rm -f "$WORK/content/Prefabs/Door.json"
echo '{ "tag": "Door", "position": [0, 0, 1e400] }' > "$WORK/content/Prefabs/Door.json"
expect_exit 1 'Prefabs/Door.*Door.json.*number overflow' "$BIN" --headless --frames 2 --warp 1:1 --data-dir "$WORK/content" --prefs "$WORK/p.txt"
# A scene that builds a level but has no Settings object is named, not a crash.
grep -v '"type": "Settings"' "$SRC/content/Scenes/BuildScene.json" > "$WORK/BuildScene.json"
rm -f "$WORK/content/Scenes/BuildScene.json"
mv "$WORK/BuildScene.json" "$WORK/content/Scenes/BuildScene.json"
expect_exit 1 'Scenes/BuildScene.*"BuildWorld" needs a Settings object' "$BIN" --headless --frames 2 --scene BuildScene --data-dir "$WORK/content" --prefs "$WORK/p.txt"
# A preference file with a bad line keeps its good ones; the original is set aside whole.
printf 'Area=3\nLevel=banana\n' > "$WORK/prefs.txt"
"$BIN" --headless --frames 2 --prefs "$WORK/prefs.txt" 2>"$WORK/err" >/dev/null
grep -q 'set aside' "$WORK/err" || fail "no message for the damaged preference file"
[ -f "$WORK/prefs.txt.bad" ] || fail "the damaged file was not kept as prefs.txt.bad"
grep -q 'Level=banana' "$WORK/prefs.txt.bad" || fail "the .bad file lost the original content"
grep -q '^Area=3$' "$WORK/prefs.txt" || fail "the good line was not kept: $(cat "$WORK/prefs.txt")"
grep -q '^Level=1$' "$WORK/prefs.txt" || fail "the lost level did not come back as 1"
# Saved values that no level has still let the game start, each put right with a line.
printf 'Area=99\nLevel=9\nBomb=100000\nFlame=-1\nJoystickSize=10\n' > "$WORK/range.txt"
"$BIN" --headless --scene GameScene --frames 30 --prefs "$WORK/range.txt" 2>"$WORK/err" >/dev/null ||
    fail "the game did not start from out-of-range values: $(cat "$WORK/err")"
grep -q 'saved Area=99 is outside 1 to 6; using 1' "$WORK/err" || fail "no line for Area=99: $(cat "$WORK/err")"
[ "$(grep -c '^blastgrid: saved' "$WORK/err")" = 4 ] || fail "not one line for each bad value: $(cat "$WORK/err")"
grep -q '^Bomb=1$' "$WORK/range.txt" || fail "the bomb count was not put right"
expect_exit 2 '\-\-prefs needs a path' "$BIN" --headless --frames 1 --prefs ""
# A script's error quotes only the start of a long line; a wait past a day is refused.
{ printf 'frames 1\njump '; head -c 10000000 /dev/zero | tr '\0' x; echo; } > "$WORK/long.txt"
expect_exit 2 'line 2: jump xxx' "$BIN" --headless --script "$WORK/long.txt" --prefs "$WORK/p.txt"
[ "$(wc -c < "$WORK/err")" -lt 400 ] || fail "the error for a long line is $(wc -c < "$WORK/err") bytes"
printf 'wait 1e308\n' > "$WORK/forever.txt"
expect_exit 2 'at most 86400' "$BIN" --headless --script "$WORK/forever.txt" --prefs "$WORK/p.txt"
echo ok
