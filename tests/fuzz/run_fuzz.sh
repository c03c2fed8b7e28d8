#!/usr/bin/env bash
# Builds one of the readers' fuzzers with Debian's clang (libFuzzer, ASan, UBSan) and runs it for a
# bounded time.
#   tests/fuzz/run_fuzz.sh zip|pack [seconds]   (default 60; work folder $ZIP_FUZZ_DIR or
#                                               $PACK_FUZZ_DIR, else /tmp/tavs-<target>-fuzz)
#     zip   the ZIP reader; seeds from make_seeds.py, with zip.dict
#     pack  the block payload's reader: any table (the harness puts the header with its right
#           SHA-256 before it) and blocks; seeds are payloads that build/host/bin/tavs-pack writes,
#           when it is built
# Exits non-zero when the fuzzer finds a crash, leak or sanitizer report; the input is left in the work folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
target=${1:-}
seconds=${2:-60}
case "$target" in
  zip) harness=zip_reader_fuzz folders=(zip) libraries=(-lz) options=(-dict="$root/tests/fuzz/zip.dict") ;;
  pack) harness=pack_table_fuzz folders=(pack pack/zstd zip) libraries=(-lz -llzma -lzstd) options=() ;;
  *) sed -n '4,9p' "$0" >&2; exit 2 ;;
esac
work_variable=${target^^}_FUZZ_DIR
work=${!work_variable:-/tmp/tavs-$target-fuzz}
mkdir -p "$work/corpus" "$work/seeds"

sources=("$root"/src/system/Text.cpp "$root"/src/system/Sha256.cpp)
for folder in "${folders[@]}"; do
  for f in "$root"/src/"$folder"/*.cpp; do
    case "$f" in *_win.cpp | */ZipWriter.cpp) ;; *) sources+=("$f") ;; esac
  done
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$root/tests/fuzz/$harness.cpp" "${sources[@]}" "${libraries[@]}" -o "$work/$harness"

if [[ $target == zip ]]; then
  /usr/bin/python3 "$root/tests/fuzz/make_seeds.py" "$work/seeds"
elif [[ -x "$root/build/host/bin/tavs-pack" ]]; then
  # Seeds in the harness's form: the table's length in two bytes, the table, the blocks.
  tree="$work/seed-tree"
  rm -rf "$tree" && mkdir -p "$tree/sub/deeper" "$tree/empty"
  printf 'MZ small executable' >"$tree/a.exe"
  printf 'some text, some text, some text' >"$tree/sub/b.txt"
  : >"$tree/sub/deeper/empty.dat"
  for codec in lzma zstd; do
    "$root/build/host/bin/tavs-pack" create "$tree" "$work/seed-$codec.pack" --codec "$codec" --block-mib 1 --level 3 >/dev/null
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
"./$harness" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 "${options[@]}" \
  -print_final_stats=1 corpus seeds >fuzz.log 2>&1 || status=$?
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' fuzz.log | grep -o '[0-9]*$' || echo "?")
if ((status != 0)); then
  grep -E 'ERROR|SUMMARY|Test unit written' fuzz.log || tail -20 fuzz.log
  echo "$target fuzz: FAILED after $runs executions (log: $work/fuzz.log)"
  exit 1
fi
echo "$target fuzz: $runs executions in ${seconds}s, nothing found (corpus: $(ls corpus | wc -l) inputs)"
