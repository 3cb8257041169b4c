#!/usr/bin/env bash
# Start-up of loomwright to its shown main window on the demo game, against an empty Qt Widgets
# window, each started RUNS times (default 20) on the same display. Run by hand after
# scripts/run has laid out the demo game: bench/startup.sh [PROGRAM_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
probe=$build/bin/startup_probe
folder=${1:-$(dirname "$(find "$build/demo" -name fifa.fat -print -quit)")}
runs=${RUNS:-20}

measure() { # prints the median milliseconds of `runs` starts of "$@"
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

"$probe" --empty >/dev/null 2>&1 # warm the caches
empty=$(measure "$probe" --empty)
main=$(measure "$probe" --program-folder "$folder")
echo "empty Qt Widgets window: ${empty} ms (median of $runs)"
echo "loomwright main window:  ${main} ms (median of $runs), program folder $folder"
awk -v a="$main" -v b="$empty" 'BEGIN {printf "ratio: %.2f (target at most 1.5)\n", a / b}'
