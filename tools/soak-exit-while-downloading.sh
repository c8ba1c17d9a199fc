#!/usr/bin/env bash
# Closes the real program again and again while its tiles download, to catch a crash at exit that
# comes only now and then (a network thread still delivering socket events while the application
# object is destroyed). Runs the test ProgramaRealConDescargas.* of test_app with many closes, a
# few side by side; every run must end with status 0 and no network thread outliving the event
# loop. Run by hand, never by ./test.sh: it takes minutes.
#
#   tools/soak-exit-while-downloading.sh [closes, default 100] [side by side, default 4] [bin folder, default build/bin]
#
# Build test_app first (it builds the program and the libraries the test loads into it). Needs a
# display: under xvfb-run unless DISPLAY is set.
set -euo pipefail
cd "$(dirname "$0")/.."

cierres=${1:-100}
carriles=${2:-4}
bin=${3:-build/bin}
[ -x "$bin/test_app" ] || { echo "soak: no $bin/test_app (build the target test_app)" >&2; exit 1; }
bin=$(cd "$bin" && pwd)

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
correr=(env VELMORA_CIERRES="$cierres" VELMORA_CARRILES="$carriles"
        "$bin/test_app" --gtest_filter='ProgramaRealConDescargas.*')
cd "$dir"
if [ -n "${DISPLAY:-}" ]; then
  "${correr[@]}"
else
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "${correr[@]}"
fi
