#!/bin/sh
# scripts/run with no display, or with one whose server is not there: it stops before building,
# exits non-zero and says what to do. BUILD_DIR names a file, so a build that starts fails at once.
run=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/not-a-folder"
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
failed=0
for display in "" ":$number"; do
  if [ -z "$display" ]; then
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BUILD_DIR="$scratch/not-a-folder" "$run" 2>&1)
  else
    out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" BUILD_DIR="$scratch/not-a-folder" "$run" 2>&1)
  fi
  status=$?
  if [ "$status" -eq 0 ]; then echo "DISPLAY='$display': exit status 0"; failed=1; fi
  case $out in
    *"xvfb-run -a scripts/run"*) ;;
    *) echo "DISPLAY='$display': no advice in: $out"; failed=1 ;;
  esac
  case $out in
    *cmake*|*CMake*) echo "DISPLAY='$display': it built first: $out"; failed=1 ;;
  esac
done
exit $failed
