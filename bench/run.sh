#!/usr/bin/env bash
# ZIP extraction benchmark: our extractor against unzip, bsdtar, 7z and the decoder and file-system floors,
# natively and (extraction against a bare create-write-close loop) under Wine. Not part of the tests.
#   bench/run.sh [--no-wine | --wine-only] [--keep]
# Data lives in $ZIP_BENCH_DIR (default /tmp/tavs-zip-bench) and is deleted at the end unless --keep.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${ZIP_BENCH_DIR:-/tmp/tavs-zip-bench}
build=${ZIP_BENCH_BUILD:-$root/build/zip-bench}
winbuild=${ZIP_BENCH_WIN_BUILD:-$root/build/zip-bench-win}
runs=5
wine=1
native=1
keep=0
for arg in "$@"; do
  case "$arg" in
    --no-wine) wine=0 ;;
    --wine-only) native=0 ;;
    --keep) keep=1 ;;
    *) echo "usage: bench/run.sh [--no-wine | --wine-only] [--keep]" >&2; exit 2 ;;
  esac
done

(cd "$root" && cmake --preset bench -B "$build" >/dev/null)
cmake --build "$build" --target zip_bench -j2 >/dev/null
bench="$build/bin/zip_bench"

mkdir -p "$work"
cd "$work"
echo "start $(date -u '+%H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
cleanup() {
  rm -rf "$work/out"
  if ((keep == 0)); then rm -rf "$work"; fi
}
trap cleanup EXIT

for payload in small large; do
  [[ -f $payload.zip ]] || "$bench" generate "$payload" "$payload.zip" 1
  [[ -f ${payload}3.zip ]] || "$bench" generate "$payload" "${payload}3.zip" 3
done

calc() { awk "BEGIN { printf \"%.6g\", $* }"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Each round runs every method once, in turn, so that all of them see the same load on a shared
# machine; round 0 is the warm-up. Before each run the output folder is emptied and the disk synced.
# Recorded per run: wall (the program's own seconds= when it prints one, else external), external
# wall, CPU (user + system) and peak RSS; medians of $runs rounds are kept.
declare -A wall ext cpu rss
methods=(ours unzip bsdtar 7z decode write)
command_of() {  # method zip
  case $1 in
    ours) echo "$bench extract $2 out" ;;
    unzip) echo "unzip -q -o $2 -d out" ;;
    bsdtar) echo "bsdtar -xf $2 -C out" ;;
    7z) echo "7z x -y -bd -bso0 -bsp0 $2 -oout" ;;
    decode) echo "$bench decode $2" ;;
    write) echo "$bench write $2 out" ;;
  esac
}
measure() {  # payload
  local payload=$1 i m
  declare -A walls exts cpus rsss
  for i in $(seq 0 "$runs"); do
    for m in "${methods[@]}"; do
      rm -rf out
      mkdir -p out
      sync
      # shellcheck disable=SC2046
      /usr/bin/time -f "%e %U %S %M" -o time.txt $(command_of "$m" "$payload.zip") >stdout.txt 2>stderr.txt || {
        cat stderr.txt >&2
        echo "bench: $m on $payload failed" >&2
        exit 1
      }
      ((i == 0)) && continue
      read -r e u s r <time.txt
      local inner
      inner=$(grep -o 'seconds=[0-9.]*' stdout.txt | head -1 | cut -d= -f2 || true)
      walls[$m]+="${inner:-$e} "
      exts[$m]+="$e "
      cpus[$m]+="$(calc "$u + $s") "
      rsss[$m]+="$r "
    done
  done
  for m in "${methods[@]}"; do
    wall[$m.$payload]=$(tr ' ' '\n' <<<"${walls[$m]}" | grep . | median)
    ext[$m.$payload]=$(tr ' ' '\n' <<<"${exts[$m]}" | grep . | median)
    cpu[$m.$payload]=$(tr ' ' '\n' <<<"${cpus[$m]}" | grep . | median)
    rss[$m.$payload]=$(tr ' ' '\n' <<<"${rsss[$m]}" | grep . | median)
    printf '%-7s %-6s wall %7.3f s  external %7.3f s  cpu %7.3f s  peak %6d KiB\n' "$m" "$payload" \
      "${wall[$m.$payload]}" "${ext[$m.$payload]}" "${cpu[$m.$payload]}" "${rss[$m.$payload]}"
  done
}

declare -A bytes files crcshare peak
for payload in small large; do
  ((native)) || continue
  measure "$payload"
  line=$("$bench" decode "$payload.zip")
  bytes[$payload]=$(grep -o 'bytes=[0-9]*' <<<"$line" | cut -d= -f2)
  files[$payload]=$(grep -o 'files=[0-9]*' <<<"$line" | cut -d= -f2)
  inflate=$(grep -o 'inflate=[0-9.]*' <<<"$line" | cut -d= -f2)
  crc=$(grep -o 'crc=[0-9.]*' <<<"$line" | cut -d= -f2)
  crcshare[$payload]=$(awk "BEGIN { printf \"%.1f\", 100 * $crc / $inflate }")
done

# Peak memory of our extractor, payload and three times larger.
for payload in small large small3 large3; do
  ((native)) || continue
  rm -rf out
  /usr/bin/time -f "%M" -o time.txt "$bench" extract "$payload.zip" out >/dev/null
  peak[$payload]=$(cat time.txt)
done
rm -rf out

# Under Wine: our extractor against a bare create-write-close loop of the same files, and against the
# same loop setting each file's time and attributes as ours does (internal times).
declare -A wwall
wine_done=0
if ((wine)) && command -v wine >/dev/null; then
  (cd "$root" && cmake --preset windows -B "$winbuild" -DTAVS_HOST_BIN_DIR="$build/bin" >/dev/null)
  cmake --build "$winbuild" --target zip_bench -j2 >/dev/null
  # shellcheck source=../scripts/wine-env
  source "$root/scripts/wine-env"
  TAVS_KEEP_DISPLAY=1 tavs_wine_start "$winbuild"
  trap 'tavs_wine_stop; cleanup' EXIT
  exe="$winbuild/bin/zip_bench.exe"
  winwork="Z:${work//\//\\}"
  for payload in small large; do
    declare -A wtimes=()
    for i in $(seq 0 "$runs"); do
      for mode in extract write write-stamped; do
        rm -rf out
        sync
        t=$(wine "$exe" "$mode" "$winwork\\$payload.zip" "$winwork\\out" | grep -o 'seconds=[0-9.]*' | cut -d= -f2)
        ((i == 0)) || wtimes[$mode]+="$t "
      done
    done
    for mode in extract write write-stamped; do
      wwall[$mode.$payload]=$(tr ' ' '\n' <<<"${wtimes[$mode]}" | grep . | median)
      printf 'wine %-7s %-6s %7.3f s\n' "$mode" "$payload" "${wwall[$mode.$payload]}"
    done
  done
  wine_done=1
fi

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
{
  echo "Run $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  if ((native)); then
    echo "| payload | files | MB | ours MB/s | ours µs/file | unzip / ours | bsdtar / ours | 7z / ours | ours / (decode + write floors) | CRC / inflate | peak (1x, 3x) |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|"
    for payload in small large; do
      mb=$(awk "BEGIN { printf \"%.1f\", ${bytes[$payload]} / 1000000 }")
      printf '| %s | %s | %s | %.0f | %.0f | %s | %s | %s | %s | %s %% | %d KiB, %d KiB |\n' "$payload" "${files[$payload]}" "$mb" \
        "$(calc "${bytes[$payload]} / 1000000 / ${wall[ours.$payload]}")" \
        "$(calc "1000000 * ${wall[ours.$payload]} / ${files[$payload]}")" \
        "$(ratio "${ext[unzip.$payload]}" "${ext[ours.$payload]}")" \
        "$(ratio "${ext[bsdtar.$payload]}" "${ext[ours.$payload]}")" \
        "$(ratio "${ext[7z.$payload]}" "${ext[ours.$payload]}")" \
        "$(ratio "${wall[ours.$payload]}" "$(calc "${wall[decode.$payload]} + ${wall[write.$payload]}")")" \
        "${crcshare[$payload]}" "${peak[$payload]}" "${peak[${payload}3]}"
    done
    echo
    echo "| payload | CPU s: ours | unzip | bsdtar | 7z | decode floor | write floor | wall s: ours | unzip | bsdtar | 7z | decode floor | write floor |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
    for payload in small large; do
      echo "| $payload | ${cpu[ours.$payload]} | ${cpu[unzip.$payload]} | ${cpu[bsdtar.$payload]} | ${cpu[7z.$payload]} | ${cpu[decode.$payload]} | ${cpu[write.$payload]} | ${ext[ours.$payload]} | ${ext[unzip.$payload]} | ${ext[bsdtar.$payload]} | ${ext[7z.$payload]} | ${wall[decode.$payload]} | ${wall[write.$payload]} |"
    done
  fi
  if ((wine_done)); then
    echo
    echo "| Wine | ours s | create-write-close s | with times and attributes s | ours / loop | ours / loop with them |"
    echo "|---|---|---|---|---|---|"
    for payload in small large; do
      echo "| $payload | ${wwall[extract.$payload]} | ${wwall[write.$payload]} | ${wwall[write-stamped.$payload]} |" \
        "$(ratio "${wwall[extract.$payload]}" "${wwall[write.$payload]}") |" \
        "$(ratio "${wwall[extract.$payload]}" "${wwall[write-stamped.$payload]}") |"
    done
  fi
} | tee "$work/../tavs-zip-bench-results.md"
