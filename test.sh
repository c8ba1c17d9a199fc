#!/usr/bin/env bash
# Builds the program with warnings as errors and runs every test suite (windows and OpenGL under
# Xvfb): each test in a process of its own (ctest), then each test executable whole and shuffled
# with three fixed seeds (tools/run-suites.sh), so that no test depends on the order it runs in.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --tests
./tools/generate-locales.sh
./tools/check-floors.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=ON -DVELMORA_WERROR=ON > build-configure.log || { cat build-configure.log; exit 1; }
cmake --build build -j"$(nproc)"
# The display server must not reset when its last client goes: each test is a process of its own,
# and one that connects while the server resets (long on a loaded machine) finds no display.
pantalla="-screen 0 1920x1080x24 -noreset"
xvfb-run -a -s "$pantalla" ctest --test-dir build --output-on-failure -j"$(nproc)"
xvfb-run -a -s "$pantalla" tools/run-suites.sh build/bin
