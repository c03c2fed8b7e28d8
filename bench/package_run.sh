#!/usr/bin/env bash
# Packaging, measured: scripts/package over two payloads, each in its own packaging build, with
# the project's builds up to date (a first, unmeasured run of each sets up its build folder and
# brings them there). Wall time and the peak memory of the largest process of the run (the
# maximum resident set size /usr/bin/time -v reports).
#   many   the second product (tests/package/second) with generated text files up to 65,534
#          files in all (about 1 KiB each, 40 folders)
#   dlls   Wine's 64-bit PE DLL folder (x86_64-windows of Debian's wine64), as it is
#   bench/package_run.sh [runs] [many|dlls]       (default 2 runs of each)
# Data and builds in $PACKAGE_BENCH_DIR (default /tmp/tavs-package-bench); not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-2}
only=${2:-}
work=${PACKAGE_BENCH_DIR:-/tmp/tavs-package-bench}
dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
second="$root/tests/package/second"
mkdir -p "$work"

# A product file of the second product's, with its paths made absolute and the payload given.
product() {  # <out.json> <payload folder> <python statements on p>
  /usr/bin/python3 "$second/../variant.py" "$second" "$@"
}

if [[ ! -d "$work/many/payload" ]]; then
  rm -rf "$work/many"
  mkdir -p "$work/many"
  cp -r "$second/payload" "$work/many/payload"
  /usr/bin/python3 - "$work/many/payload" <<'EOF'
import os, random, sys
root = sys.argv[1]
have = sum(len(files) for _, _, files in os.walk(root))
rng = random.Random(65534)
words = ["install", "window", "render", "value", "return", "buffer", "message", "folder", "{", "}", "=", "\n"]
for i in range(65534 - have):
    folder = os.path.join(root, "gen", "part%02d" % (i % 40))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file-%05d.txt" % i), "w") as f:
        f.write(" ".join(rng.choice(words) for _ in range(150)))
EOF
fi
product "$work/many/product.json" "$work/many/payload" 'p["ProgramName"] = "Many"'
product "$work/dlls.json" "$dlls" '
p.update(ProgramName="WineDlls", ExecutableTemplate="%installdir%\\notepad.exe", IconReference="",
         AppProcessNames=["notepad.exe"], ResourceMap=[])'
echo "many: $(find "$work/many/payload" -type f | wc -l) files, $(du -sm --apparent-size "$work/many/payload" | cut -f1) MB;" \
  "dlls: $(find "$dlls" -type f | wc -l) files, $(du -sm --apparent-size "$dlls" | cut -f1) MB"
echo "start $(date -u '+%H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors, TAVS_JOBS=${TAVS_JOBS:-}"

for name in many dlls; do
  [[ -z "$only" || "$only" == "$name" ]] || continue
  json="$work/$name.json"
  [[ $name == many ]] && json="$work/many/product.json"
  tree="$work/build-$name"
  # The first run builds what packaging stands on; the next ones each package anew.
  "$root/scripts/package" "$json" --out "$work/out-$name" --build-dir "$tree" >/dev/null
  for run in $(seq "$runs"); do
    rm -rf "$tree/product" "$tree/bin" "$tree/out"
    /usr/bin/time -v -o "$work/time.txt" "$root/scripts/package" "$json" --out "$work/out-$name" --build-dir "$tree" >/dev/null
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    size=$(stat -c %s "$work/out-$name/"*-setup.exe)
    printf '%-5s run %d: wall %s, peak memory %d MiB, installer %s bytes\n' "$name" "$run" "$wall" $((peak / 1024)) "$size"
  done
done
echo "end $(date -u '+%H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
