#!/usr/bin/env bash
# An update in which a few files changed, against a fresh install of the same payload, under Wine
# in a sealed prefix (scripts/wine-env). Two payloads:
#   many   the second product's payload plus generated files of about 100 bytes, 10,008 files;
#          10 of them changed in the second version
#   dlls   Wine's 64-bit PE DLL folder (x86_64-windows of Debian's wine64), 694 files, 637 MB,
#          with the second product's payload; 5 DLLs changed (a few bytes appended)
# Each is packaged twice with scripts/package (the block form). Per run, in a fresh prefix: the
# first installer installed silently per user (fresh), then the second over it (update);
# checked: the installation is the second payload byte for byte, and how many files kept their
# inode (taken over, not written again). Then, when the installer has them, 3 files deleted and 2
# damaged: --verify and --repair timed, and the files whose inode or modification time changed
# counted (5 expected).
#   bench/update_run.sh [runs] [many|dlls]      (default 3 runs, many)
# Data in $UPDATE_BENCH_DIR (default /tmp/tavs-update-bench[-dlls]). Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-3}
kind=${2:-many}
work=${UPDATE_BENCH_DIR:-/tmp/tavs-update-bench$([[ $kind == dlls ]] && echo -dlls || true)}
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
  if [[ $kind == dlls ]]; then
    cp -a /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/. "$work/v1/"
    cp -a "$work/v1" "$work/v2"
    for name in $(cd "$work/v2" && ls *.dll | sed -n '10p;100p;200p;300p;400p'); do
      printf 'changed in the second version' >>"$work/v2/$name"
    done
  else
    tavs_bench_generate_files "$work/v1" 10008
    cp -a "$work/v1" "$work/v2"
    for i in 0 1 2 3 4 5 6 7 8 9; do
      printf 'changed in the second version\n' >>"$work/v2/gen/part$(printf %03d $((i * 37)))/file-$(printf %06d $((i * 37))).txt"
    done
  fi
  package "$work/v1" v1
  package "$work/v2" v2
  touch "$work/complete"
fi
echo "payload $kind: $(find "$work/v2" -type f | wc -l) files, $(tavs_bench_bytes "$work/v2") bytes; $(diff -rq "$work/v1" "$work/v2" | wc -l) changed"

for run in $(seq "$runs"); do
  tavs_bench_sealed_prefix "$root/build/windows" "$work/v1.exe" "$work/v2.exe"
  timed() { tavs_bench_timed "$work" "$@"; }
  timed fresh 'C:\bench\v1.exe' --silent --user
  (cd "$target" && find . -type f -printf '%P %i\n' | LC_ALL=C sort) >"$work/inodes.before"
  timed update 'C:\bench\v2.exe' --silent
  (cd "$target" && find . -type f -printf '%P %i\n' | LC_ALL=C sort) >"$work/inodes.after"
  kept=$(LC_ALL=C comm -12 "$work/inodes.before" "$work/inodes.after" | wc -l)
  differ=$(diff -rq "$work/v2" "$target" 2>/dev/null | grep -v "Only in $target" | wc -l || true)
  echo "update: $kept files kept their inode; $differ payload files missing or different"
  if grep -q -- --repair <(strings -el "$sealed/drive_c/bench/v2.exe" 2>/dev/null); then
    mapfile -t picked < <(cd "$target" && find . -type f ! -name TavsInstall.manifest ! -name Uninstall.exe -printf '%P\n' | LC_ALL=C sort | sed -n '2p;30p;60p;90p;120p')
    rm "$target/${picked[0]}" "$target/${picked[1]}" "$target/${picked[2]}"
    printf 'damaged' | dd of="$target/${picked[3]}" bs=1 seek=3 conv=notrunc status=none
    printf 'damaged' >>"$target/${picked[4]}"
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
