#!/bin/sh
# One CalcularDia against astronomy-engine computing the same day, timed in the same run.
# Needs node and npm; builds bench_engine in Release under build/ (or $BUILD_DIR) when needed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
ref=$root/tools/reference

if [ ! -d "$ref/node_modules/astronomy-engine" ]; then
    (cd "$ref" && npm ci --no-audit --no-fund)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target bench_engine -j3

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bin/bench_engine" --benchmark_filter='^BM_CalcularDia' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$json"
# Keep the median of the repetitions.
node -e '
const fs = require("fs");
const r = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
r.benchmarks = r.benchmarks.filter((b) => b.aggregate_name === "median");
fs.writeFileSync(process.argv[1], JSON.stringify(r));
' "$json"
node "$ref/bench_day.js" "$json"
