#!/usr/bin/env bash
# The update installer (scripts/package --from) for the dlls payload of bench/update_run.sh (Wine's
# 694 DLLs with the second product's payload; 5 DLLs changed), which must have made its two
# installers in $UPDATE_BENCH_DIR first. Measured: the update installer's size against the 5
# changed files compressed alone (tavs-pack create, the payload's own settings) plus the
# program without its payload; then, per run in a fresh sealed prefix (scripts/wine-env), the
# first version installed, the update installer over it (timed; the result checked byte for byte
# against the second version) and the update installer once more over that, which it must refuse
# with exit code 15.
#   bench/update_installer_run.sh [runs]       (default 1)
# Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-1}
bench=${UPDATE_BENCH_DIR:-/tmp/tavs-update-bench-dlls}
work=${UPDATE_INSTALLER_BENCH_DIR:-/tmp/tavs-update-installer-bench}
source "$root/scripts/wine-env"
source "$root/bench/common.sh"
trap 'tavs_wine_stop >/dev/null 2>&1 || true' EXIT
[[ -f "$bench/v1.exe" && -d "$bench/v2" ]] || { echo "run bench/update_run.sh 1 dlls first" >&2; exit 2; }

seconds_since() { echo "$(date +%s.%N) - $1" | bc; }
mkdir -p "$work"
second="$root/tests/package/second"
/usr/bin/python3 "$second/../variant.py" "$second" "$work/v2.json" "$bench/v2" "p['ProgramName'] = 'UpdateBench'"
start=$(date +%s.%N)
"$root/scripts/package" "$work/v2.json" --from "$bench/v1.exe" --out "$work/out" --build-dir "$work/build" >/dev/null
echo "packaged with --from in $(seconds_since "$start") s"
update=$(ls "$work/out/"*-setup.exe)

rm -rf "$work/changed" && mkdir "$work/changed"
for name in $(diff -rq "$bench/v1" "$bench/v2" | sed -n 's|^Files .* and .*/\([^/]*\) differ$|\1|p'); do
  cp -p "$bench/v2/$name" "$work/changed/"
done
"$root/build/host-release/bin/tavs-pack" create "$work/changed" "$work/changed.pack" >/dev/null
python3 - "$update" "$work/changed.pack" "$(ls "$work/changed" | wc -l)" <<'PY'
import os, struct, sys
installer, changed, count = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(installer, "rb").read()
image, payload = struct.unpack_from("<QQ", data, len(data) - 56)
compressed = os.path.getsize(changed)
print("%s changed files compressed alone: %d bytes; update installer %d bytes = program %d + payload %d + trailer"
      % (count, compressed, len(data), image, payload))
print("payload / compressed = %.3f; installer / (1.1 x compressed + program) = %.3f"
      % (payload / compressed, len(data) / (1.1 * compressed + image)))
PY

for run in $(seq "$runs"); do
  cp "$update" "$work/update.exe"
  tavs_bench_sealed_prefix "$root/build/windows" "$bench/v1.exe" "$work/update.exe"
  timed() { tavs_bench_timed "$work" "$@"; }
  timed fresh 'C:\bench\v1.exe' --silent --user
  timed update 'C:\bench\update.exe' --silent
  differ=$(diff -rq "$bench/v2" "$target" 2>/dev/null | grep -v "Only in $target" | wc -l || true)
  extra=$(diff -rq "$bench/v2" "$target" 2>/dev/null | grep "Only in $target" | grep -cv "TavsInstall.manifest\|Uninstall.exe\|: config" || true)
  echo "update: $differ files of the second version missing or different, $extra files that are not its"
  # Through a command prompt, whose console gets the refusal's line.
  timed again cmd /c 'C:\bench\update.exe' --silent
  grep -m1 "applies only over" "$work/again.log" || true
  tavs_wine_stop >/dev/null 2>&1
done
