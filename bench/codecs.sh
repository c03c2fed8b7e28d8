#!/usr/bin/env bash
# Codec measurements for a solid, block-parallel payload, on the host with the real libraries:
# bench/codec_bench.cpp over Wine's PE DLL folder, Python's standard library and the sample
# application's payload (bench/common.sh), then the ZIP archive that tavs-zipwrite writes of the
# same files today (deflate level 9, as the payload is written) and its inflate speed on one core
# (zip_bench decode).
#   bench/codecs.sh [--threads N] [--blocks 4,8,16,32,64] [--window MiB] [--payloads "wine python sample"] [--append]
#     --threads  worker threads for the blocks (default: half the processors); each block's times
#                are its own thread's CPU time, so the figures are one core's whatever the count
#     --window   the largest LZMA dictionary and zstd window (default: the block's size)
#     --append   append the tables to bench/README.md
# Work files in ${CODEC_BENCH_DIR:-/tmp/tavs-codec-bench}, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
threads=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 )) blocks=4,8,16,32,64 payloads="wine python sample" append="" window=()
while (($#)); do
  case "$1" in
    --threads) threads=${2:?}; shift 2 ;;
    --blocks) blocks=${2:?}; shift 2 ;;
    --payloads) payloads=${2:?}; shift 2 ;;
    --window) window=(--window "${2:?}"); shift 2 ;;
    --append) append=1; shift ;;
    *) sed -n '7,11p' "$0" >&2; exit 2 ;;
  esac
done
work=${CODEC_BENCH_DIR:-/tmp/tavs-codec-bench}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

source bench/common.sh
tavs_bench_host_tools codec_bench tavs-zipwrite zip_bench
tavs_bench_payloads "$work"

tavs_bench_start
table="$work/table.md" zip_table="$work/zip.md"
tavs_bench_table "$table" payload method "block MiB" group MB "compressed / raw" "encode CPU s" \
  "encode MB/s, one core" "decode MB/s, one core" "decoder memory MiB"
tavs_bench_table "$zip_table" payload MB "ZIP bytes (tavs-zipwrite, level 9)" "ZIP / raw" "inflate + CRC-32 MB/s, one core"
for name in $payloads; do
  folder=PAYLOAD_${name^^}
  build/bench/bin/codec_bench "${!folder}" --blocks "$blocks" "${window[@]}" --threads "$threads" --label "$name" >>"$table"
  raw=$(tavs_bench_bytes "${!folder}")
  build/bench/bin/tavs-zipwrite --level 9 "$work/$name.zip" --dir "${!folder}" >/dev/null
  bytes=$(stat -c %s "$work/$name.zip")
  line=$(build/bench/bin/zip_bench decode "$work/$name.zip")
  seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")
  awk -v n="$name" -v r="$raw" -v b="$bytes" -v s="$seconds" \
    'BEGIN { printf "| %s | %.1f | %d | %.4f | %.0f |\n", n, r / 1e6, b, b / r, r / 1e6 / s }' >>"$zip_table"
  rm -f "$work/$name.zip"
done

note=$(tavs_bench_run_note "bench/codecs.sh --threads $threads --blocks $blocks ${window[*]} --payloads \"$payloads\"")
note+=" Times are each block's own thread's CPU time."
tavs_bench_report "Codec run" "$append" "$note" "$table" "$zip_table"
