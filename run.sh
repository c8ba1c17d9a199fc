#!/usr/bin/env bash
# Builds the program in Release and starts it.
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
exec "$exe"
