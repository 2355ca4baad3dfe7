# The game killed in the middle of its saves, fifty times: the preference file is read back whole
# every time, the old one or the new one, never a torn mixture.
source "$(dirname "$0")/lib.bash"
# Play saves its progress over and over, far longer than any kill waits.
{
    echo "frames 1"
    for _ in $(seq 20000); do printf 'call savePrefs\nframes 1\n'; done
} > "$WORK/s.txt"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
prefs=$WORK/prefs.txt
keys="Area Bomb Flame HighScores IsJoystick IsSoundOn JoystickSize Level "
for i in $(seq 50); do
    rm -f "$prefs" "$prefs".*
    # A returning player's file: every state of it, old or new, holds all eight keys.
    printf 'Area=2\nBomb=2\nFlame=1\nHighScores=5000\nIsJoystick=0\nIsSoundOn=1\nJoystickSize=10\nLevel=3\n' > "$prefs"
    first=$(stat -c %i "$prefs")
    "$BIN" --headless --warp 2:3 --seed "$i" --prefs "$prefs" --script "$WORK/s.txt" 2>"$WORK/err" &
    pid=$!
    # Once a save has replaced the file the game is saving; the kill falls at a different moment
    # of its saves each time.
    for _ in $(seq 3000); do
        [ "$(stat -c %i "$prefs" 2>/dev/null)" != "$first" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    sleep "0.00$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null || fail "run $i ended before it was killed: $(cat "$WORK/err")"
    wait "$pid" 2>/dev/null || true
    [ -f "$prefs" ] || fail "run $i: no preference file after the kill"
    # Whole: every line Key=integer, the last one ended, all eight keys there.
    [ "$(tail -c 1 "$prefs" | od -An -c | tr -d ' ')" = '\n' ] &&
        ! grep -qvE '^[A-Za-z]+=-?[0-9]+$' "$prefs" &&
        [ "$(cut -d= -f1 "$prefs" | sort | tr '\n' ' ')" = "$keys" ] ||
        fail "run $i left a torn preference file: $(od -c "$prefs" | head -20)"
    # The game reads it back without a word.
    "$BIN" --headless --scene StartScene --frames 1 --prefs "$prefs" 2>"$WORK/err" ||
        fail "run $i: the game did not start again"
    [ ! -s "$WORK/err" ] || fail "run $i: reading the file back said: $(cat "$WORK/err")"
done
echo "ok: 50 kills during saves, the file whole each time"
