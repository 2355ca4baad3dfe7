#!/usr/bin/env bash
# The game in a real window under a virtual X server: it starts, draws, plays sound through the
# mixer (dummy driver), takes screenshots, and quits cleanly. With --fixed-step its frames last
# exactly 1/60 s of game time as the headless ones do, so after the first frame and after a
# second the window's picture must match what the headless software renderer draws for the same
# seed.
# Usage: sdl_smoke.sh PATH_TO_BLASTGRID SOURCE_DIR
set -euo pipefail

bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v xvfb-run >/dev/null; then
    echo "sdl_smoke: xvfb-run is not installed (apt-get install xvfb xauth)" >&2
    exit 1
fi

cat >"$work/window.txt" <<SCRIPT
frames 1
screenshot $work/window-start.png
frames 60
screenshot $work/window-later.png
quit
SCRIPT
cat >"$work/headless.txt" <<SCRIPT
frames 1
screenshot $work/headless-start.png
frames 60
screenshot $work/headless-later.png
quit
SCRIPT

run() {
    "$@" --seed 7 --no-ads || {
        echo "sdl_smoke: '$*' exited with $?" >&2
        exit 1
    }
}

# The X and GL client libraries keep a few allocations for the life of the process; leak checks
# belong to the headless runs and the unit tests.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy run timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$bin" --fixed-step --prefs "$work/prefs-window.txt" --script "$work/window.txt"
run timeout 120 "$bin" --headless --prefs "$work/prefs-headless.txt" --script "$work/headless.txt"

for f in window-start window-later headless-start headless-later; do
    [ -s "$work/$f.png" ] || { echo "sdl_smoke: no screenshot $f.png" >&2; exit 1; }
done

if ! command -v python3 >/dev/null; then
    # Without Python, settle for the file being a PNG of the window's size.
    for f in window-start window-later; do
        header=$(od -An -tx1 -j0 -N24 "$work/$f.png" | tr -d ' \n')
        [ "${header:0:16}" = "89504e470d0a1a0a" ] || { echo "sdl_smoke: $f.png is no PNG" >&2; exit 1; }
        [ "${header:32:16}" = "00000500000002d0" ] || { echo "sdl_smoke: $f.png is not 1280x720" >&2; exit 1; }
    done
    exit 0
fi

python3 - "$work" <<'PY'
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 6, path + ": expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride if f else 0):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            p = a + b - c
            pred = [0, a, b, (a + b) // 2,
                    a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c)
                    else (b if abs(p - b) <= abs(p - c) else c)][f]
            line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, b"".join(rows)

work = sys.argv[1]
shots = {n: read_png(f"{work}/{n}.png")
         for n in ("window-start", "window-later", "headless-start", "headless-later")}
for name in ("window-start", "window-later"):
    w, h, px = shots[name]
    assert (w, h) == (1280, 720), f"{name}: {w}x{h}, expected the 1280x720 window"
    colours = {px[i:i + 4] for i in range(0, len(px), 4 * 97)}
    assert len(colours) >= 4, f"{name}: only {len(colours)} colours, the window drew nothing"

for when in ("start", "later"):
    (_, _, win), (hw, hh, head) = shots["window-" + when], shots["headless-" + when]
    assert (hw, hh) == (1280, 720), f"headless screenshot is {hw}x{hh}"
    differ = sum(1 for i in range(0, len(win), 4) if win[i:i + 3] != head[i:i + 3])
    share = differ / (hw * hh)
    # Both draw the same list; only rounding at sprite edges may tell them apart.
    assert share < 0.02, f"{when}: window and software renderer disagree on {share:.1%} of the pixels"
    print(f"sdl_smoke: {when}, the window matches the software renderer on {1 - share:.2%} of the pixels")
PY
