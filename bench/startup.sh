#!/usr/bin/env bash
# Start-up of loomwright to its shown main window on the demo game, against an empty Qt Widgets
# window, each started RUNS times (default 20) on the same display. Run by hand after
# scripts/run has laid out the demo game: bench/startup.sh [PROGRAM_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
probe=${PROBE:-$build/bin/startup_probe}
folder=${1:-$(dirname "$(find "$build/demo" -name fifa.fat -print -quit)")}
runs=${RUNS:-20}

elapsed() { # prints the microseconds one start of "$@" takes
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

median() { # of microsecond figures on stdin, in milliseconds
  sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

# Warm the caches for both programs, so neither pays for a first read from disk.
"$probe" --empty >/dev/null 2>&1
"$probe" --program-folder "$folder" >/dev/null 2>&1
# The two take turns, each going first every other round, so a change in the machine's load
# falls on both alike; a pause after each start lets the display server finish tidying up
# after the window closed, which would otherwise be charged to the next start.
empties=() mains=()
for round in $(seq "$runs"); do
  if ((round % 2)); then
    empties+=("$(elapsed "$probe" --empty)"); sleep 0.1
    mains+=("$(elapsed "$probe" --program-folder "$folder")"); sleep 0.1
  else
    mains+=("$(elapsed "$probe" --program-folder "$folder")"); sleep 0.1
    empties+=("$(elapsed "$probe" --empty)"); sleep 0.1
  fi
done
empty=$(printf '%s\n' "${empties[@]}" | median)
main=$(printf '%s\n' "${mains[@]}" | median)
echo "empty Qt Widgets window: ${empty} ms (median of $runs)"
echo "loomwright main window:  ${main} ms (median of $runs), program folder $folder"
awk -v a="$main" -v b="$empty" 'BEGIN {printf "ratio: %.2f (target at most 1.5)\n", a / b}'
