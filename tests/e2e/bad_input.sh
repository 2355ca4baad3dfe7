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
# A preference file that cannot be read is set aside, never overwritten in place.
printf 'Area=3\nLevel=banana\n' > "$WORK/prefs.txt"
"$BIN" --headless --frames 2 --prefs "$WORK/prefs.txt" 2>"$WORK/err" >/dev/null
grep -q 'set aside' "$WORK/err" || fail "no message for the corrupt preference file"
[ -f "$WORK/prefs.txt.bad" ] || fail "the corrupt file was not kept as prefs.txt.bad"
grep -q 'Level=banana' "$WORK/prefs.txt.bad" || fail "the .bad file lost the original content"
grep -q '^Area=1$' "$WORK/prefs.txt" || fail "the fresh store did not start from the first-launch defaults"
echo ok
