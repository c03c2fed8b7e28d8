#!/usr/bin/env bash
# The block payload's block size: for each payload of bench/common.sh and each block size, the
# payload's bytes (tavs-pack create, LZMA2 preset 9) and its extraction time on the host
# (tavs-pack extract) and under Wine 8 (zip_bench.exe extract, the installer's extractor and
# file sink), on 2 workers and on one per processor.
#   bench/blocks.sh [--payloads "python wine"] [--blocks "4 8 16 32 64"] [--runs N] [--no-wine] [--append]
#     --blocks  block sizes in MiB; "auto" is tavs-pack's default, the size the product build chooses
#     --runs    extraction runs per setting (median; default 3)
#     --append  append the table to bench/README.md
# Times are measured inside the programs (open, table and names checked, decode, write, each
# file's SHA-256, times and attributes). Every host extraction is compared with its folder
# (diff -r). Work files in ${BLOCKS_BENCH_DIR:-/tmp/tavs-blocks-bench}, removed at the end; the Wine
# prefix comes from scripts/wine-env and is removed too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
payloads="python wine" blocks="4 8 16 32 64" runs=3 wine=1 append=""
while (($#)); do
  case "$1" in
    --payloads) payloads=${2:?}; shift 2 ;;
    --blocks) blocks=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --no-wine) wine=""; shift ;;
    --append) append=1; shift ;;
    *) sed -n '5,8p' "$0" >&2; exit 2 ;;
  esac
done
work=${BLOCKS_BENCH_DIR:-/tmp/tavs-blocks-bench}
mkdir -p "$work"
cleanup() {
  [[ -z $wine ]] || tavs_wine_stop 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source bench/common.sh
tavs_bench_host_tools tavs-pack
tavs_bench_payloads "$work"
all=$(nproc)
if [[ -n $wine ]]; then
  cmake --build --preset windows -j"${TAVS_JOBS:-4}" --target zip_bench >/dev/null
  source scripts/wine-env
  tavs_wine_start "$root/build/windows"
  exe="$root/build/windows/bin/zip_bench.exe"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# host_extract <payload> <threads>: median seconds inside tavs-pack extract
host_extract() {
  local i times=""
  for ((i = 0; i < runs; i++)); do
    chmod -R u+w "$work/out" 2>/dev/null || true
    rm -rf "$work/out"
    sync
    times+="$(build/bench/bin/tavs-pack extract "$1" "$work/out" --threads "$2" | sed -n 's/.* in \([0-9.]*\) s: .*/\1/p') "
    diff -r "$folder" "$work/out" >/dev/null || { echo "$1: the extracted folder differs" >&2; exit 1; }
  done
  tr ' ' '\n' <<<"$times" | grep . | median
}

# wine_extract <payload> <threads>: median seconds inside zip_bench.exe extract under Wine
wine_extract() {
  local i times="" out="$work/wine-out"
  for ((i = 0; i < runs; i++)); do
    chmod -R u+w "$out" 2>/dev/null || true
    rm -rf "$out"
    sync
    times+="$(wine "$exe" extract "Z:${1//\//\\}" "Z:${out//\//\\}" "$2" | grep -o 'seconds=[0-9.]*' | cut -d= -f2) "
  done
  [[ $(find "$out" -type f | wc -l) -eq $files ]] || { echo "$1: Wine extracted another file count" >&2; exit 1; }
  tr ' ' '\n' <<<"$times" | grep . | median
}

tavs_bench_start
table="$work/table.md"
tavs_bench_table "$table" payload files MB "block MiB" blocks "payload bytes" "payload / raw" \
  "host s, 2 workers" "host s, $all workers" "Wine s, 2 workers" "Wine s, $all workers"
for name in $payloads; do
  var=PAYLOAD_${name^^}
  folder=${!var}
  files=$(find "$folder" -type f | wc -l)
  raw=$(tavs_bench_bytes "$folder")
  for mib in $blocks; do
    payload="$work/$name-$mib.pack"
    option=()
    [[ $mib == auto ]] || option=(--block-mib "$mib")
    build/bench/bin/tavs-pack create "$folder" "$payload" "${option[@]}" >/dev/null
    count=$(build/bench/bin/tavs-pack list "$payload" | grep -c '^block ')
    bytes=$(stat -c %s "$payload")
    h2=$(host_extract "$payload" 2)
    hall=$(host_extract "$payload" "$all")
    w2=- wall=-
    if [[ -n $wine ]]; then
      w2=$(wine_extract "$payload" 2)
      wall=$(wine_extract "$payload" 0)
    fi
    printf '| %s | %d | %.1f | %s | %d | %d | %.4f | %s | %s | %s | %s |\n' "$name" "$files" \
      "$(awk -v r="$raw" 'BEGIN { print r / 1e6 }')" "$mib" "$count" "$bytes" \
      "$(awk -v b="$bytes" -v r="$raw" 'BEGIN { print b / r }')" "$h2" "$hall" "$w2" "$wall" | tee -a "$table"
    rm -f "$payload"
  done
done

note=$(tavs_bench_run_note "bench/blocks.sh --payloads \"$payloads\" --blocks \"$blocks\" --runs $runs${wine:+}")
tavs_bench_report "Block size run" "$append" "$note" "$table"
