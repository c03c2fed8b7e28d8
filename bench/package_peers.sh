#!/usr/bin/env bash
# Packaging beside wixl, back to back: Wine's 64-bit PE DLL folder (x86_64-windows of Debian's
# wine64, read in place) packaged by scripts/package in each payload form, each run into a fresh
# packaging build folder (its configure included, as a first packaging of a product is), and by
# wixl-heat and wixl into an MSI of the same files (bench/common.sh). One round runs every tool
# once, in turn, so that all see the same load; the table gives each run and the median, wall
# time and the peak memory of the largest process (/usr/bin/time -v), with the load average.
#   bench/package_peers.sh [--rounds N] [--forms "block zip"] [--keep]
#     --rounds  rounds after one unmeasured warm-up of scripts/package (default 3)
#     --forms   the payload forms of ours to run ("Compression" of the product file)
#     --keep    keep the work folder (${PACKAGE_PEERS_DIR:-/tmp/tavs-package-peers})
# TAVS_JOBS is passed on to scripts/package. Not part of scripts/test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=3 forms="block zip" keep=""
while (($#)); do
  case "$1" in
    --rounds) rounds=${2:?}; shift 2 ;;
    --forms) forms=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    *) sed -n '8,11p' "$0" >&2; exit 2 ;;
  esac
done
work=${PACKAGE_PEERS_DIR:-/tmp/tavs-package-peers}
dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
[[ -d $dlls ]] || { echo "package_peers: $dlls is missing (Debian's wine64)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
[[ -n $keep ]] || trap 'rm -rf "$work"' EXIT
source bench/common.sh

# A product file of the second product's, the DLL folder its payload, in the given form.
for form in $forms; do
  /usr/bin/python3 tests/package/variant.py "$root/tests/package/second" "$work/dlls-$form.json" "$dlls" "
p.update(ProgramName='WineDlls', ExecutableTemplate='%installdir%\\\\notepad.exe', IconReference='',
         AppProcessNames=['notepad.exe'], ResourceMap=[], Compression='$form')"
done
tavs_bench_wixl_main >"$work/main.wxs"
echo "package_peers: bringing the project's builds up to date (not measured)" >&2
scripts/package "$work/dlls-${forms%% *}.json" --out "$work/warm" --build-dir "$work/build-warm" >/dev/null

# run <label> <command>...: one measured run; appends "<label>\t<wall s>\t<peak MiB>" to runs.tsv.
run() {
  local label=$1; shift
  /usr/bin/time -v -o "$work/time.txt" "$@" >>"$work/packaging.log" 2>&1 || { tail -n 30 "$work/packaging.log" >&2; exit 1; }
  local wall peak
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$work/time.txt")
  peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time.txt")
  printf '%s\t%s\t%s\n' "$label" "$wall" "$peak" >>"$work/runs.tsv"
  echo "package_peers: $label: $wall s, $peak MiB (load $(cut -d' ' -f1 /proc/loadavg))" >&2
}

started=$(date -u '+%Y-%m-%d %H:%M UTC') load_start=$(cut -d' ' -f1-3 /proc/loadavg)
export -f tavs_bench_wixl
for round in $(seq "$rounds"); do
  for form in $forms; do
    rm -rf "$work/build-$form" "$work/out-$form"
    run "ours ($form)" scripts/package "$work/dlls-$form.json" --out "$work/out-$form" --build-dir "$work/build-$form"
    cp "$work/out-$form/"*-setup.exe "$work/ours-$form.exe"
  done
  run wixl bash -c 'tavs_bench_wixl "$@"' _ "$dlls" "$work" WineDlls 1.0.0 "$work/wixl.msi"
done

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
wixl_median=$(awk -F'\t' '$1 == "wixl" {print $2}' "$work/runs.tsv" | median)
echo "| tool | runs s | median s | / wixl | peak MiB | output bytes |"
echo "|---|---|---|---|---|---|"
for label in $(for f in $forms; do echo "ours-($f)"; done) wixl; do
  label=${label//-/ }
  times=$(awk -F'\t' -v l="$label" '$1 == l {printf "%s%.1f", n++ ? ", " : "", $2}' "$work/runs.tsv")
  med=$(awk -F'\t' -v l="$label" '$1 == l {print $2}' "$work/runs.tsv" | median)
  peak=$(awk -F'\t' -v l="$label" '$1 == l && $3 > m {m = $3} END {print m}' "$work/runs.tsv")
  case "$label" in
    wixl) file="$work/wixl.msi" ;;
    *) form=${label#ours (}; file="$work/ours-${form%)}.exe" ;;
  esac
  printf '| %s | %s | %.1f | %.2f | %s | %s |\n' "$label" "$times" "$med" "$(echo "$med / $wixl_median" | bc -l)" \
    "$peak" "$(stat -c %s "$file" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')"
done
echo
echo "Run $started to $(date -u '+%H:%M UTC'), load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end," \
  "$(nproc) processors; \`bench/package_peers.sh --rounds $rounds --forms \"$forms\"\`, TAVS_JOBS=${TAVS_JOBS:-(not set)}; $(wixl --version 2>/dev/null | head -1 | sed 's/^/wixl /')."
