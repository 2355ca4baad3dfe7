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
