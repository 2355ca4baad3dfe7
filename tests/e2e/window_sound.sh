# What the player hears in a window: SDL's disk driver takes the place of the sound card and
# writes down every sample the game's mixer hands it. Area 1 Level 2 with the sound on: the
# banner's jingle, the area's music, a bomb going down and off are heard; the settings menu's
# sound switch then mutes it all, though the music plays on in the books. A stored sound setting
# of 0 keeps a whole level silent.
source "$(dirname "$0")/lib.bash"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
{
    lay_bomb_and_hide
    cat <<'S'
wait 2.2
call openSettingMenu
call clickSoundIcon
call closeSettingMenu
wait 1.5
quit
S
} > "$WORK/on.txt"
printf 'wait 3\nquit\n' > "$WORK/off.txt"
printf 'Area=1\nLevel=2\nBomb=1\nFlame=0\nIsSoundOn=0\nIsJoystick=0\nJoystickSize=10\n' \
    > "$WORK/p-off.txt"
export SDL_AUDIODRIVER=disk
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
for run in on off; do
    SDL_DISKAUDIOFILE="$WORK/$run.raw" xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" \
        --fixed-step --seed 11 --warp 1:2 --no-ads --prefs "$WORK/p-$run.txt" \
        --script "$WORK/$run.txt" --trace "$WORK/$run.jsonl" 2> "$WORK/$run.err" ||
        fail "the $run run exited with $?: $(cat "$WORK/$run.err")"
done
python3 - "$WORK" <<'PY'
import array, json, sys
from checks import check
work = sys.argv[1]

def heard(run):
    samples = array.array("h")
    samples.frombytes(open(f"{work}/{run}.raw", "rb").read())
    return samples

def plays(run):
    events = [json.loads(l) for l in open(f"{work}/{run}.jsonl")]
    return [e["name"] for e in events if e["event"] == "sound" and e["action"] == "play"]

on, off = heard("on"), heard("off")
check(len(on) > 44100 * 5, "the card took only %.1f s of sound" % (len(on) / 44100))
for name in ("AreaStart", "Area135Music", "PutBomb", "Explosion"):
    check(name in plays("on"), name + " was never played")
loud = max(abs(s) for s in on)
check(loud > 4000, "the sound on, the loudest sample is only %d" % loud)
# The banner's jingle starts with the level, before any bomb: the card hears a loud stretch
# ahead of the first explosion's. (Where in the file that falls depends on how fast the
# machine runs the fixed steps against the card's real time, so no second is pinned.)
loud_at = [i for i in range(0, len(on), 441) if abs(on[i]) > 4000]
check(loud_at and loud_at[0] < len(on) // 2,
      "nothing loud in the first half of the run (first loud sample at %s of %d)"
      % (loud_at[0] if loud_at else None, len(on)))
# The switch mutes the lot at once, the music included, which nothing stopped.
tail = on[-2048:]
check(not any(tail), "after the switch the card still hears %d" % max(abs(s) for s in tail))

check("AreaStart" in plays("off"), "the muted level played nothing at all")
check(len(off) > 44100, "the muted run's card took only %.1f s" % (len(off) / 44100))
check(not any(off), "stored sound off, yet the card heard %d" % max(abs(s) for s in off))
print("window_sound: %.1f s heard, loudest %d; muted from the switch and with the setting off"
      % (len(on) / 44100, loud))
PY
