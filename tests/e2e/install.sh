# An installed copy plays with the source tree out of its reach: `cmake --install` into a scratch
# prefix puts the game, its content, a desktop entry and the icon in place; the game finds the
# content from its own place, also after the prefix has moved, and --data-dir still comes first.
source "$(dirname "$0")/lib.bash"
BUILD_DIR=$(dirname "$BIN")
cmake --install "$BUILD_DIR" --prefix "$WORK/prefix" >/dev/null
mv "$WORK/prefix" "$WORK/moved"
P=$WORK/moved
for f in bin/blastgrid share/blastgrid/content/Scenes/GameScene.json \
    share/applications/blastgrid.desktop share/icons/hicolor/256x256/apps/blastgrid.png; do
    [ -f "$P/$f" ] || fail "the install has no $f"
done
grep -qx 'Exec=blastgrid' "$P/share/applications/blastgrid.desktop" || fail "the desktop entry runs no blastgrid"
grep -qx 'Icon=blastgrid' "$P/share/applications/blastgrid.desktop" || fail "the desktop entry names no icon"
# Plays a level from the installed content: the trace names the installed arena's templates.
(cd "$WORK" && "$P/bin/blastgrid" --headless --warp 1:1 --seed 7 --frames 3 \
    --prefs "$WORK/p.txt" --trace "$WORK/t.jsonl") || fail "the installed game did not run"
grep -q '"template":"Prefabs/Area1_Ground"' "$WORK/t.jsonl" || fail "the installed game built no arena"
# Without its content it says where it looked, rather than reading the source tree's.
mv "$P/share/blastgrid/content" "$WORK/content"
set +e
"$P/bin/blastgrid" --headless --frames 3 --prefs "$WORK/p.txt" 2>"$WORK/err.txt"
rc=$?
set -e
[ "$rc" = 1 ] || fail "with no content the installed game exited $rc, not 1"
grep -q "no content folder at $P/share/blastgrid/content" "$WORK/err.txt" ||
    fail "the message does not say where it looked: $(cat "$WORK/err.txt")"
# --data-dir comes first, for the build folder's program too.
"$P/bin/blastgrid" --headless --frames 3 --prefs "$WORK/p.txt" --data-dir "$WORK/content" ||
    fail "the installed game did not run with --data-dir"
set +e
"$BIN" --headless --frames 3 --prefs "$WORK/p.txt" --data-dir "$WORK/nowhere" 2>"$WORK/err.txt"
rc=$?
set -e
[ "$rc" = 1 ] && grep -q "no content folder at $WORK/nowhere" "$WORK/err.txt" ||
    fail "--data-dir did not come first (exit $rc): $(cat "$WORK/err.txt")"
# The icon is pixel art of our own sprites: a 256 x 256 picture of several colours.
python3 - "$P/share/icons/hicolor/256x256/apps/blastgrid.png" "$SRC" <<'PY'
import sys
sys.path.insert(0, sys.argv[2] + "/tests/e2e")
from png_probe import read_png, sprite_colours
w, h, rows = read_png(sys.argv[1])
if (w, h) != (256, 256):
    sys.exit("FAIL: the icon is %dx%d" % (w, h))
ours = sprite_colours(sys.argv[2] + "/content/Sprites/Player.sprite") | \
    sprite_colours(sys.argv[2] + "/content/Sprites/Fx.sprite")
opaque = {p[:3] for row in rows for p in row if p[3] == 255}
if len(opaque) < 8 or not opaque <= ours:
    sys.exit("FAIL: the icon's %d colours are not the sprites' own" % len(opaque))
print("ok: installed copy plays, icon of %d colours" % len(opaque))
PY
