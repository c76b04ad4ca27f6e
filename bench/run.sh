#!/usr/bin/env bash
# Runs every benchmark program of a build and lets each print the ratios it measures.
# usage: bench/run.sh [BUILD_FOLDER]   (the photos it writes stay in $TAVOL_BENCH_DIR, /tmp/tavol-bench)
set -euo pipefail
build=${1:-build}
# Programs that need a window system draw off-screen.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
found=0
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" "${@:2}"
done
if [ "$found" -eq 0 ]; then
  echo "no benchmark programs in $build/bench (is libbenchmark-dev installed?)" >&2
  exit 1
fi
