#!/usr/bin/env bash
# An update of a 10,008-file payload in which 10 files changed, against a fresh install of it,
# under Wine in a sealed prefix (scripts/wine-env): the second product's payload plus generated
# files of about 100 bytes, packaged twice with scripts/package (the block form), the second time
# with 10 of the files changed. Per run, in a fresh prefix: the first installer installed silently
# per user (fresh), then the second over it (update); checked: the installation is the second
# payload byte for byte, and how many files kept their inode (taken over, not written again).
# Then, when the installer has them, 3 files deleted and 2 damaged: --verify and --repair timed,
# the modification times of the other files compared.
#   bench/update_run.sh [runs]      (default 3)
# Data in $UPDATE_BENCH_DIR (default /tmp/tavs-update-bench). Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${UPDATE_BENCH_DIR:-/tmp/tavs-update-bench}
runs=${1:-3}
second="$root/tests/package/second"
source "$root/scripts/wine-env"
source "$root/bench/common.sh"
trap 'tavs_wine_stop >/dev/null 2>&1 || true' EXIT

seconds_since() { echo "$(date +%s.%N) - $1" | bc; }

package() {  # <payload folder> <name>
  /usr/bin/python3 "$second/../variant.py" "$second" "$work/$2.json" "$1" "p['ProgramName'] = 'UpdateBench'"
  "$root/scripts/package" "$work/$2.json" --out "$work/out-$2" --build-dir "$work/build-$2" >/dev/null
  mv "$work/out-$2/"*-setup.exe "$work/$2.exe"
  rm -rf "$work/out-$2" "$work/build-$2"
}

mkdir -p "$work"
if [[ ! -f "$work/complete" ]]; then
  rm -rf "$work"/*
  cp -a "$second/payload" "$work/v1"
  tavs_bench_generate_files "$work/v1" 10008
  package "$work/v1" v1
  cp -a "$work/v1" "$work/v2"
  for i in 0 1 2 3 4 5 6 7 8 9; do
    printf 'changed in the second version\n' >>"$work/v2/gen/part$(printf %03d $((i * 37)))/file-$(printf %06d $((i * 37))).txt"
  done
  package "$work/v2" v2
  touch "$work/complete"
fi
echo "payload: $(find "$work/v2" -type f | wc -l) files, $(tavs_bench_bytes "$work/v2") bytes; 10 changed"

for run in $(seq "$runs"); do
  tavs_wine_start "$root/build/windows" >/dev/null 2>&1
  sealed=$TAVS_SEALED_PREFIX
  mkdir -p "$sealed/drive_c/bench"
  cp "$work/v1.exe" "$work/v2.exe" "$sealed/drive_c/bench/"
  local_app=$(WINEPREFIX=$sealed wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
  target=$(WINEPREFIX=$sealed winepath -u "$local_app\\Programs\\Orvane Notes" 2>/dev/null)
  timed() {  # <label> <command line...>: prints the wall time and exit code
    local label=$1 start code=0
    shift
    start=$(date +%s.%N)
    WINEPREFIX=$sealed wine "$@" >"$work/$label.log" 2>&1 || code=$?
    printf '%-8s exit %3d  %6.2f s\n' "$label" "$code" "$(seconds_since "$start")"
  }
  timed fresh 'C:\bench\v1.exe' --silent --user
  (cd "$target" && find . -type f -printf '%P %i\n' | LC_ALL=C sort) >"$work/inodes.before"
  timed update 'C:\bench\v2.exe' --silent
  (cd "$target" && find . -type f -printf '%P %i\n' | LC_ALL=C sort) >"$work/inodes.after"
  kept=$(LC_ALL=C comm -12 "$work/inodes.before" "$work/inodes.after" | wc -l)
  differ=$(diff -rq "$work/v2" "$target" 2>/dev/null | grep -v "Only in $target" | wc -l || true)
  echo "update: $kept files kept their inode; $differ payload files missing or different"
  if grep -q -- --repair <(strings -el "$sealed/drive_c/bench/v2.exe" 2>/dev/null); then
    rm "$target/gen/part001/file-000001.txt" "$target/gen/part002/file-000002.txt" "$target/README.md"
    printf 'damaged' | dd of="$target/gen/part003/file-000003.txt" bs=1 seek=3 conv=notrunc status=none
    printf 'damaged' >>"$target/gen/part004/file-000004.txt"
    (cd "$target" && find . -type f ! -name TavsInstall.manifest -printf '%P %i %T@\n' | LC_ALL=C sort) >"$work/times.before"
    timed verify 'C:\bench\v2.exe' --verify
    timed repair 'C:\bench\v2.exe' --repair
    (cd "$target" && find . -type f ! -name TavsInstall.manifest -printf '%P %i %T@\n' | LC_ALL=C sort) >"$work/times.after"
    changed=$(LC_ALL=C comm -13 "$work/times.before" "$work/times.after" | wc -l)
    differ=$(diff -rq "$work/v2" "$target" 2>/dev/null | grep -v "Only in $target" | wc -l || true)
    echo "repair: $changed files new, written again or with another modification time (3 deleted and 2 damaged were expected); $differ payload files missing or different"
  fi
  tavs_wine_stop >/dev/null 2>&1
done
