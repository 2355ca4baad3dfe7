# Shared by the end-to-end tests: $BIN is the game, $SRC the source tree, $WORK a scratch folder.
set -euo pipefail
BIN=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Script lines for Area 1 Level 2: once its 4 s banner is over, the player steps right, lays a
# bomb there and walks back round the corner to (-6, 3), out of the flames' reach.
lay_bomb_and_hide() {
    cat <<'S'
wait 4.3
press right
wait 0.1
release right
wait 0.4
press bomb
wait 0.05
release bomb
press left
wait 0.1
release left
wait 0.4
press down
wait 0.1
release down
wait 0.4
S
}
# The Python halves of the tests import their shared helpers from this folder.
export PYTHONPATH="$SRC/tests/e2e${PYTHONPATH:+:$PYTHONPATH}"
