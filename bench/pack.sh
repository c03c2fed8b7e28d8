#!/usr/bin/env bash
# The block payload (src/pack) through tavs-pack: its size, packing time and memory, and the
# extraction's speed and memory on two workers, for Wine's PE DLL folder, Python's standard
# library and the sample application's payload (bench/common.sh).
#   bench/pack.sh [--payloads "wine python sample"] [--methods "lzma zstd lzma-x86"] [--threads N] [--append]
#     --methods  lzma: the default form (LZMA2 preset 9, blocks by BlockSizeFor, 16 MiB dictionary);
#                zstd: zstd 19 with long-range matching, same blocks and window;
#                lzma-x86: lzma with the x86 filter on the executables' blocks
#     --threads  packing workers (default: every processor); extraction always uses two
#     --append   append the table to bench/README.md
# Times and peak resident sets are /usr/bin/time -v's for the whole tavs-pack process (Release
# build, `bench` preset); "inside" is the extraction's own time (open, check, decode, write),
# without the process's start. Every extraction is compared with its folder (diff -r).
# Work files in ${PACK_BENCH_DIR:-/tmp/tavs-pack-bench}, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
payloads="wine python sample" methods="lzma zstd" threads=$(nproc) append=""
while (($#)); do
  case "$1" in
    --payloads) payloads=${2:?}; shift 2 ;;
    --methods) methods=${2:?}; shift 2 ;;
    --threads) threads=${2:?}; shift 2 ;;
    --append) append=1; shift ;;
    *) sed -n '5,11p' "$0" >&2; exit 2 ;;
  esac
done
work=${PACK_BENCH_DIR:-/tmp/tavs-pack-bench}
mkdir -p "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

source bench/common.sh
tavs_bench_host_tools tavs-pack
tavs_bench_payloads "$work"

# timed <log> <command>...: runs it under /usr/bin/time -v; prints "<wall s> <peak RSS MiB>".
timed() {
  local log=$1; shift
  /usr/bin/time -v "$@" >"$log.out" 2>"$log" || { cat "$log.out" "$log" >&2; return 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
              /Maximum resident set size/ { rss = $2 / 1024 } END { printf "%.2f %.1f\n", s, rss }' "$log"
}

tavs_bench_start
table="$work/table.md"
tavs_bench_table "$table" payload files MB method blocks "payload bytes" "payload / raw" "pack s ($threads threads)" \
  "pack peak RSS MiB" "extract wall s (2 threads)" "extract s inside" "extract MB/s inside" "extract peak RSS MiB"
for name in $payloads; do
  folder=PAYLOAD_${name^^}
  files=$(find "${!folder}" -type f | wc -l)
  raw=$(tavs_bench_bytes "${!folder}")
  for method in $methods; do
    case "$method" in
      lzma) options=() ;;
      zstd) options=(--codec zstd --level 19) ;;
      lzma-x86) options=(--x86) ;;
      *) echo "unknown method: $method" >&2; exit 2 ;;
    esac
    payload="$work/$name-$method.pack"
    read -r pack_s pack_rss < <(timed "$work/pack.log" build/bench/bin/tavs-pack create "${!folder}" "$payload" \
      "${options[@]}" --threads "$threads")
    blocks=$(build/bench/bin/tavs-pack list "$payload" | grep -c '^block ')
    bytes=$(stat -c %s "$payload")
    chmod -R u+w "$work/out" 2>/dev/null || true
    rm -rf "$work/out"
    sync
    read -r ex_s ex_rss < <(timed "$work/extract.log" build/bench/bin/tavs-pack extract "$payload" "$work/out" --threads 2)
    inside=$(sed -n 's/.* in \([0-9.]*\) s: .*/\1/p' "$work/extract.log.out")
    diff -r "${!folder}" "$work/out" >/dev/null || { echo "$name $method: the extracted folder differs" >&2; exit 1; }
    awk -v n="$name" -v f="$files" -v r="$raw" -v m="$method" -v k="$blocks" -v b="$bytes" -v ps="$pack_s" \
      -v pr="$pack_rss" -v es="$ex_s" -v ei="$inside" -v er="$ex_rss" \
      'BEGIN { printf "| %s | %d | %.1f | %s | %d | %d | %.4f | %.1f | %.0f | %.2f | %.3f | %s | %.0f |\n",
               n, f, r / 1e6, m, k, b, b / r, ps, pr, es, ei, (ei >= 0.05 ? sprintf("%.0f", r / 1e6 / ei) : "-"), er }' >>"$table"
    rm -f "$payload"
  done
done

note=$(tavs_bench_run_note "bench/pack.sh --payloads \"$payloads\" --methods \"$methods\" --threads $threads")
tavs_bench_report "Block payload run" "$append" "$note" "$table"
