#!/usr/bin/env bash
# Builds the program in Release and starts it. Without a display ($DISPLAY unset) it starts it
# under Xvfb, saves a picture of the window to build/screenshot.png, closes the window through
# its close box and reports whether the settings file was written.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > build-configure.log || { cat build-configure.log; exit 1; }
cmake --build build -j"$(nproc)"
exe=build/bin/VelmoraFotoQuintel
if [ ! -x "$exe" ]; then
  echo "Built the engine and libraries; the program's window is not part of this build yet."
  exit 0
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$exe"
fi

ini=build/bin/VelmoraFotoQuintel.ini
shot=build/screenshot.png
rm -f "$shot"
antes=$(stat -c %Y.%s "$ini" 2>/dev/null || echo none)
sleep 1  # a rewrite within the same second must still show as a new modification time
echo "No display: starting the program under Xvfb."
# VELMORA_CAPTURA makes the program save its window to the file once it has started and then
# close itself through the close box's path (main.cpp).
VELMORA_CAPTURA="$PWD/$shot" timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24" "$exe"
[ -f "$shot" ] && echo "Screenshot: $shot" || { echo "No screenshot was saved."; exit 1; }
despues=$(stat -c %Y.%s "$ini" 2>/dev/null || echo none)
if [ "$despues" != none ] && [ "$despues" != "$antes" ]; then
  echo "Settings written: $ini"
else
  echo "The settings file was not written: $ini"
  exit 1
fi
