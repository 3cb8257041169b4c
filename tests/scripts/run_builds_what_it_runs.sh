#!/bin/sh
# scripts/run builds only what it runs: the programs, the stand-ins, the data files and the demo
# game writer, never the tests or benchmarks. A stand-in cmake on PATH records what it is asked to
# build and lays out what the install would; the demo game writer and loomwright are stand-ins too.
run=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/path" "$scratch/build/bin"
cat > "$scratch/path/cmake" <<'FAKE'
#!/bin/sh
echo "$*" >> "$LOG"
if [ "$1" = "--install" ]; then
  while [ $# -gt 0 ]; do [ "$1" = "--prefix" ] && prefix=$2; shift; done
  for program in loomwright nardex nardex1 patcher patcher2 drc.exe; do
    printf '#!/bin/sh\nexit 0\n' > "$prefix/$program"
    chmod +x "$prefix/$program"
  done
fi
exit 0
FAKE
cat > "$scratch/build/bin/demogame" <<'FAKE'
#!/bin/sh
mkdir -p "$1/Demo Game/data"
echo "$1/Demo Game/data"
FAKE
chmod +x "$scratch/path/cmake" "$scratch/build/bin/demogame"

LOG=$scratch/log PATH="$scratch/path:$PATH" QT_QPA_PLATFORM=offscreen BUILD_DIR="$scratch/build" \
  DEMO_ARCHIVE_MIB=0 "$run" > "$scratch/out" 2>&1 || { echo "scripts/run failed:"; cat "$scratch/out"; exit 1; }

failed=0
builds=$(grep -- '^--build' "$scratch/log")
[ -n "$builds" ] || { echo "nothing was built"; failed=1; }
echo "$builds" | while read -r line; do
  case $line in
    *--target*) ;;
    *) echo "built everything: $line"; exit 1 ;;
  esac
done || failed=1
targets=$(echo "$builds" | sed 's/.*--target//')
for target in $targets; do
  case $target in
    *_tests|*_test|*_qtest|*_bench|*_fuzz|lw_screenshots|lw_test_*) echo "built $target, which it does not run"; failed=1 ;;
  esac
done
for needed in loomwright nardex nardex1 patcher patcher2 drc.exe datafiles demogame; do
  echo " $targets " | grep -q " $needed " || { echo "did not build $needed"; failed=1; }
done
exit $failed
