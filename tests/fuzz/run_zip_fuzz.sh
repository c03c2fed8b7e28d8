#!/usr/bin/env bash
# Builds the ZIP reader fuzzer with Debian's clang (libFuzzer, ASan, UBSan) and runs it for a bounded time.
#   tests/fuzz/run_zip_fuzz.sh [seconds]     (default 60; work folder $ZIP_FUZZ_DIR or /tmp/tavs-zip-fuzz)
# Exits non-zero when the fuzzer finds a crash, leak or sanitizer report; the input is left in the work folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
work=${ZIP_FUZZ_DIR:-/tmp/tavs-zip-fuzz}
mkdir -p "$work/corpus" "$work/seeds"

sources=()
for f in "$root"/src/zip/*.cpp; do
  case "$f" in *_win.cpp | */ZipWriter.cpp) ;; *) sources+=("$f") ;; esac
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$root/tests/fuzz/zip_reader_fuzz.cpp" "${sources[@]}" "$root/src/system/Text.cpp" -lz \
  -o "$work/zip_reader_fuzz"
/usr/bin/python3 "$root/tests/fuzz/make_seeds.py" "$work/seeds"

cd "$work"
status=0
./zip_reader_fuzz -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -dict="$root/tests/fuzz/zip.dict" -print_final_stats=1 corpus seeds >fuzz.log 2>&1 || status=$?
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' fuzz.log | grep -o '[0-9]*$' || echo "?")
if ((status != 0)); then
  grep -E 'ERROR|SUMMARY|Test unit written' fuzz.log || tail -20 fuzz.log
  echo "zip fuzz: FAILED after $runs executions (log: $work/fuzz.log)"
  exit 1
fi
echo "zip fuzz: $runs executions in ${seconds}s, nothing found (corpus: $(ls corpus | wc -l) inputs)"
