#!/usr/bin/env bash
# Payloads at the limits, each packaged with scripts/package, installed silently per user under
# Wine in a sealed prefix (scripts/wine-env) and removed again by the installed Uninstall.exe:
#   files200k  200,000 files of about 100 bytes in 400 folders
#   entries65535, entries65536   exactly that many payload entries (files)
#   big        13.2 GB: three sparse files past 4 GiB (zeros but for a few marked bytes, some of
#              them past 4 GiB), 256 MiB of repeated text, the second product's small files
#   dlls       Wine's 64-bit PE DLL folder (x86_64-windows of Debian's wine64), as it is
# Each case starts from the second product's payload (tests/package/second), so that the product
# has its program. For each: packaging wall time and peak memory (/usr/bin/time -v), the
# payload's entry count (read from the payload archive), the install's wall time and the
# installer's peak working set (VmHWM, as bench/installer_run.sh samples it), a check that every
# payload file is installed with its size (big files compared byte for byte), the uninstall's wall
# time, and a check that none of the files is left.
#   bench/goals.sh [case...]        (default: every case, in the order above)
# Data in $GOALS_BENCH_DIR (default /tmp/tavs-goals-bench), deleted case by case; the 10 GB case
# needs about 14 GB free while it installs. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${GOALS_BENCH_DIR:-/tmp/tavs-goals-bench}
second="$root/tests/package/second"
cases=("$@")
((${#cases[@]})) || cases=(files200k entries65535 entries65536 big dlls)
mkdir -p "$work"
source "$root/scripts/wine-env"
source "$root/bench/common.sh"
trap 'tavs_wine_stop >/dev/null 2>&1 || true' EXIT

# A sparse file of <size> bytes, zeros but for a marked byte string at each offset given.
sparse_file() {  # <file> <size> <offset>...
  local file=$1 size=$2 at
  shift 2
  truncate -s "$size" "$file"
  for at in "$@"; do
    printf 'marked at %s' "$at" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
  done
}

make_payload() {  # <case> <folder>
  local name=$1 folder=$2
  rm -rf "$folder"
  cp -a "$second/payload" "$folder"
  case "$name" in
    files200k) tavs_bench_generate_files "$folder" 200000 ;;
    entries65535) tavs_bench_generate_files "$folder" 65535 ;;
    entries65536) tavs_bench_generate_files "$folder" 65536 ;;
    big)
      mkdir -p "$folder/data"
      sparse_file "$folder/data/first.img" $(( (4 << 30) + 1 )) 0 $(( (4 << 30) - 40 ))
      sparse_file "$folder/data/second.img" $(( (4 << 30) + (1 << 20) )) 12345 $(( (4 << 30) + 4096 ))
      sparse_file "$folder/data/third.img" $(( (4 << 30) + (2 << 20) )) $(( (4 << 30) + (1 << 20) + 7 ))
      /usr/bin/python3 - "$folder/data/text.log" <<'EOF'
import sys
line = b"".join(b"%08d repeated text of the benchmark payload, a log line\n" % i for i in range(1 << 14))
with open(sys.argv[1], "wb") as f:
    for _ in range((256 << 20) // len(line)):
        f.write(line)
EOF
      ;;
  esac
}

# Peak VmHWM (kB) of <pid> while it lives.
peak_of() {  # <pid> <out>
  local hwm=0 v
  while kill -0 "$1" 2>/dev/null; do
    v=$(awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null) && [[ -n "$v" && "$v" -gt "$hwm" ]] && hwm=$v
    sleep 0.05
  done
  echo "$hwm" >"$2"
}

seconds_since() { echo "$(date +%s.%N) - $1" | bc; }

run_case() {
  local name=$1 dir="$work/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  local payload="$dir/payload"
  echo "== $name: $(date -u '+%H:%M:%S UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  if [[ $name == dlls ]]; then
    payload=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows  # read in place
  else
    make_payload "$name" "$payload"
  fi
  local files bytes
  files=$(find "$payload" -type f | wc -l)
  bytes=$(find "$payload" -type f -printf '%s\n' | awk '{s += $1} END {printf "%.0f", s}')
  if [[ $name == dlls ]]; then
    /usr/bin/python3 "$second/../variant.py" "$second" "$dir/product.json" "$payload" '
p.update(ProgramName="WineDlls", ExecutableTemplate="%installdir%\\notepad.exe", IconReference="",
         AppProcessNames=["notepad.exe"], ResourceMap=[])'
  else
    /usr/bin/python3 "$second/../variant.py" "$second" "$dir/product.json" "$payload" "p['ProgramName'] = 'Goal$name'"
  fi
  /usr/bin/time -v -o "$dir/time.txt" "$root/scripts/package" "$dir/product.json" --out "$dir/out" --build-dir "$dir/build" >/dev/null
  local wall peak installer entries
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.txt")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
  installer=$(ls "$dir/out/"*-setup.exe)
  entries=$(/usr/bin/python3 -c 'import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))' "$dir/build/product/package/payload.zip")
  printf '%s: %d files, %d bytes; payload %d entries; packaging %s, peak %d MiB; installer %d bytes\n' \
    "$name" "$files" "$bytes" "$entries" "$wall" $((peak / 1024)) "$(stat -c %s "$installer")"
  rm -rf "$dir/build"

  tavs_wine_start "$root/build/windows" >/dev/null 2>&1
  local sealed=$TAVS_SEALED_PREFIX
  mkdir -p "$sealed/drive_c/bench"
  mv "$installer" "$sealed/drive_c/bench/setup.exe"
  local local_app target start code=0
  local_app=$(WINEPREFIX=$sealed wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
  start=$(date +%s.%N)
  WINEPREFIX=$sealed wine 'C:\bench\setup.exe' --silent --user >"$dir/install.log" 2>&1 &
  local pid=$!
  peak_of "$pid" "$dir/peak.txt" &
  local sampler=$!
  wait "$pid" || code=$?
  local install_s
  install_s=$(seconds_since "$start")
  wait "$sampler"
  target=$(WINEPREFIX=$sealed winepath -u "$local_app\\Programs\\Orvane Notes" 2>/dev/null)
  printf '%s: install exit %d, %.1f s, peak working set %.1f MiB\n' "$name" "$code" "$install_s" "$(echo "$(cat "$dir/peak.txt") / 1024" | bc -l)"
  ((code == 0)) || { tail -n 20 "$dir/install.log"; return 1; }
  # Every payload file, with its size; big ones byte for byte.
  (cd "$payload" && find . -type f -printf '%P %s\n' | LC_ALL=C sort) >"$dir/payload.list"
  (cd "$target" && find . -type f -printf '%P %s\n' | LC_ALL=C sort) >"$dir/installed.list"
  local missing
  missing=$(LC_ALL=C comm -23 "$dir/payload.list" "$dir/installed.list" | wc -l)
  echo "$name: $missing payload files missing or of another size after the install"
  ((missing == 0)) || return 1
  if [[ $name == big ]]; then
    local f
    for f in "$payload"/data/*; do
      cmp "$f" "$target/data/$(basename "$f")" || return 1
    done
    echo "$name: the large files are installed byte for byte"
  fi
  rm -f "$sealed/drive_c/bench/setup.exe"

  start=$(date +%s.%N)
  code=0
  (cd "$target" && WINEPREFIX=$sealed wine cmd /c 'Uninstall.exe --silent' >"$dir/uninstall.log" 2>&1) || code=$?
  WINEPREFIX=$sealed wineserver -w
  local uninstall_s left
  uninstall_s=$(seconds_since "$start")
  left=$( { find "$target" -type f 2>/dev/null || true; } | wc -l)
  printf '%s: uninstall exit %d, %.1f s; %d files left in the install folder%s\n' "$name" "$code" "$uninstall_s" "$left" \
    "$([[ -d $target ]] && echo "" || echo " (the folder is gone)")"
  tavs_wine_stop >/dev/null 2>&1
  rm -rf "$dir"
  ((code == 0 && left == 0))
}

echo "goals: $(nproc) processors, TAVS_JOBS=${TAVS_JOBS:-}"
"$root/scripts/package" "$root/app/product.json" --out "$work/warm" --build-dir "$work/build-warm" >/dev/null
rm -rf "$work/warm" "$work/build-warm"
status=0
for name in "${cases[@]}"; do
  run_case "$name" || { echo "$name: FAILED"; status=1; rm -rf "$work/$name"; tavs_wine_stop >/dev/null 2>&1 || true; }
done
echo "end $(date -u '+%H:%M:%S UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
rmdir "$work" 2>/dev/null || true
exit $status
