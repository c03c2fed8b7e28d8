#!/usr/bin/env bash
# Builds the block payload reader's fuzzer with Debian's clang (libFuzzer, ASan, UBSan) and runs it
# for a bounded time.
#   tests/fuzz/run_pack_fuzz.sh [seconds]    (default 60; work folder $PACK_FUZZ_DIR or /tmp/tavs-pack-fuzz)
# Seeds are payloads that build/host/bin/tavs-pack writes, when it is built. Exits non-zero when the
# fuzzer finds a crash, leak or sanitizer report; the input is left in the work folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
work=${PACK_FUZZ_DIR:-/tmp/tavs-pack-fuzz}
mkdir -p "$work/corpus" "$work/seeds"

sources=("$root"/src/system/Text.cpp "$root"/src/system/Sha256.cpp)
for f in "$root"/src/pack/*.cpp "$root"/src/zip/*.cpp; do
  case "$f" in *_win.cpp | */ZipWriter.cpp) ;; *) sources+=("$f") ;; esac
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$root/tests/fuzz/pack_table_fuzz.cpp" "${sources[@]}" -lz -llzma -lzstd \
  -o "$work/pack_table_fuzz"

# Seeds in the harness's form: the table's length in two bytes, the table, the blocks.
tool="$root/build/host/bin/tavs-pack"
if [[ -x "$tool" ]]; then
  tree="$work/seed-tree"
  rm -rf "$tree" && mkdir -p "$tree/sub/deeper" "$tree/empty"
  printf 'MZ small executable' >"$tree/a.exe"
  printf 'some text, some text, some text' >"$tree/sub/b.txt"
  : >"$tree/sub/deeper/empty.dat"
  for codec in lzma zstd; do
    "$tool" create "$tree" "$work/seed-$codec.pack" --codec "$codec" --block-mib 1 --level 3 >/dev/null
    /usr/bin/python3 - "$work/seed-$codec.pack" "$work/seeds/$codec" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
table_size = struct.unpack_from("<Q", data, 16)[0]
open(sys.argv[2], "wb").write(struct.pack("<H", table_size) + data[64:])
PY
  done
fi

cd "$work"
status=0
./pack_table_fuzz -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 corpus seeds >fuzz.log 2>&1 || status=$?
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' fuzz.log | grep -o '[0-9]*$' || echo "?")
if ((status != 0)); then
  grep -E 'ERROR|SUMMARY|Test unit written' fuzz.log || tail -20 fuzz.log
  echo "pack fuzz: FAILED after $runs executions (log: $work/fuzz.log)"
  exit 1
fi
echo "pack fuzz: $runs executions in ${seconds}s, nothing found (corpus: $(ls corpus | wc -l) inputs)"
