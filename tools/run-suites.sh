#!/usr/bin/env bash
# Runs every test executable in one process each, four times: whole in its own order, then
# shuffled with the seeds 1, 2 and 3. ctest gives every test a process of its own, so a test that
# passes only after (or only without) another never shows there; these runs show it. Exits 1 when
# any run fails, printing the failed tests and the end of that run's log.
#
#   tools/run-suites.sh [bin folder, default build/bin]
#
# Windows and OpenGL need a display: ./test.sh runs this under xvfb-run, one display for all.
# Runs go in parallel, the longest suites first (VELMORA_JOBS, default the number of processors);
# a run that takes longer than VELMORA_RUN_TIMEOUT seconds (default 900) is stopped and fails.
# Each run works in a folder of its own; the logs stay in <bin>/../test-runs. The gtest options are
# given on the command line, never through GTEST_* variables, which a test's child process (a test
# that starts its own executable with a filter) would inherit.
set -uo pipefail
cd "$(dirname "$0")/.."

bin=${1:-build/bin}
[ -d "$bin" ] || { echo "run-suites: no folder $bin" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
logs=$(dirname "$bin")/test-runs
rm -rf "$logs"
mkdir -p "$logs"
jobs=${VELMORA_JOBS:-$(nproc)}
limite=${VELMORA_RUN_TIMEOUT:-900}  # seconds a run may take

# The suites, the largest executable first (a fair guess of the longest run).
mapfile -t suites < <(cd "$bin" && ls -S test_* 2>/dev/null)
[ ${#suites[@]} -gt 0 ] || { echo "run-suites: no test_* in $bin" >&2; exit 1; }

runs=()
for s in "${suites[@]}"; do
  for modo in whole 1 2 3; do runs+=("$s:$modo"); done
done

run_one() {
  local suite=${1%%:*} modo=${1##*:}
  local log="$logs/$suite.$modo.log" dir args=() que=whole
  [ "$modo" = whole ] || { args=(--gtest_shuffle "--gtest_random_seed=$modo"); que="shuffled, seed $modo"; }
  dir=$(mktemp -d)
  local inicio=$SECONDS
  (cd "$dir" && timeout --kill-after=30 "$limite" "$bin/$suite" "${args[@]}") >"$log" 2>&1
  local rc=$?
  rm -rf "$dir"
  # One write per run, so that the lines of parallel runs do not mix.
  local msg
  if [ $rc -eq 0 ]; then
    msg="ok     $suite ($que) $((SECONDS - inicio)) s"
  else
    msg="FAILED $suite ($que) $((SECONDS - inicio)) s, exit $rc; log: $log"
    msg+=$'\n'$(grep -E '^\[  FAILED  \] [^0-9]' "$log" | sort -u | sed 's/^/         /')
    msg+=$'\n'$(tail -n 25 "$log" | sed 's/^/       | /')
  fi
  printf '%s\n' "$msg"
  return $rc
}

fallos=0
activos=0
inicio=$SECONDS
for r in "${runs[@]}"; do
  if [ $activos -ge "$jobs" ]; then
    wait -n || fallos=$((fallos + 1))
    activos=$((activos - 1))
  fi
  run_one "$r" &
  activos=$((activos + 1))
done
while [ $activos -gt 0 ]; do
  wait -n || fallos=$((fallos + 1))
  activos=$((activos - 1))
done

echo "run-suites: ${#runs[@]} runs of ${#suites[@]} executables in $((SECONDS - inicio)) s, $fallos failed"
[ $fallos -eq 0 ]
