#!/usr/bin/env bash
# A silent per-user install of a whole installer under Wine, measured: wall time, the installer
# process's peak memory (all of it, and its private part), and the peak disk space the run took in
# the install folder and the installers' temporary folder together. Each run gets a fresh throwaway
# prefix (scripts/wine-env); a second install into the same prefix measures an update. With
# --loop, each run ends with the bare create-write-close loop (`zip_bench.exe write`) over the same
# payload into the same prefix's drive: the floor that any installer writing those files stands on.
#   bench/installer_run.sh <TavsInstaller.exe> [runs] [--loop <payload.zip>]      (default 3 runs)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
installer=$(realpath "$1")
runs=${2:-3}
loop_payload=
if [[ ${3:-} == --loop ]]; then loop_payload=$(realpath "$4"); fi
source scripts/wine-env

# Peak of a value in kB of /proc/<pid>/status while the process lives.
sample() {
  local pid=$1 out=$2 temp=$3 install=$4
  local hwm=0 anon=0 disk=0 v
  while kill -0 "$pid" 2>/dev/null; do
    v=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status" 2>/dev/null); [[ -n "$v" && "$v" -gt "$anon" ]] && anon=$v
    v=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null); [[ -n "$v" && "$v" -gt "$hwm" ]] && hwm=$v
    v=$(du -sk "$temp" "$install" 2>/dev/null | awk '{s += $1} END {print s + 0}'); [[ "$v" -gt "$disk" ]] && disk=$v
    sleep 0.05
  done
  echo "$hwm $anon $disk" > "$out"
}

measure() {
  local label=$1
  local temp install
  temp="$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)/tavrinsoft"
  install="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)/Tavrin Software"
  local start end
  start=$(date +%s.%N)
  wine "$installer" --silent --user &
  local pid=$!
  sample "$pid" /tmp/installer_run.$$ "$temp" "$install" &
  local sampler=$!
  wait "$pid"
  local code=$?
  end=$(date +%s.%N)
  wait "$sampler"
  read -r hwm anon disk < /tmp/installer_run.$$
  rm -f /tmp/installer_run.$$
  printf '%-7s exit %d  wall %6.2f s  peak memory %7.1f MiB (private %7.1f MiB)  peak disk %7.1f MiB  installed %7.1f MiB\n' \
    "$label" "$code" "$(echo "$end - $start" | bc)" "$(echo "$hwm / 1024" | bc -l)" "$(echo "$anon / 1024" | bc -l)" \
    "$(echo "$disk / 1024" | bc -l)" "$(du -sk "$install" | awk '{print $1 / 1024}')"
}

loop() {
  local out seconds
  out="$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')\\bench-loop"
  seconds=$(wine "$root/build/windows/bin/zip_bench.exe" write "$(winepath -w "$loop_payload")" "$out" | grep -o 'seconds=[0-9.]*' | cut -d= -f2)
  printf 'loop    wall %6.2f s  (create-write-close of the same files)\n' "$seconds"
}

for run in $(seq "$runs"); do
  tavs_wine_start "$root/build/windows" >/dev/null 2>&1
  measure "fresh"
  measure "update"
  [[ -n $loop_payload ]] && loop
  tavs_wine_stop
done
