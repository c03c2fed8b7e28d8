#!/usr/bin/env bash
# Our installer beside the peers', built of the same files in one run: ours (scripts/package with a
# generated product file), NSIS 3 with `/SOLID lzma` and with zlib (makensis), and an MSI (wixl).
# For each payload of bench/common.sh it reports the installer's bytes, the packaging wall time
# and peak memory (/usr/bin/time -v), and silent per-user installs under Wine: a fresh install and
# then an update, each run in a fresh sealed prefix (scripts/wine-env), median of the runs, and the
# peak working set of the installing process (the largest VmHWM of the prefix's processes other
# than Wine's own services, sampled while the install runs).
#   bench/peers.sh [--runs N] [--payloads "wine python sample"] [--tools "ours nsis-lzma nsis-zlib msi"]
#                  [--no-install] [--append] [--keep]
#     --runs      install runs per tool and payload (default 3)
#     --tools     which installers to build (default all four)
#     --no-install  packaging only
#     --append    append the table to bench/README.md
#     --keep      keep the work folder (${PEERS_BENCH_DIR:-/tmp/tavs-peers-bench})
# An update is the same installer run again for ours and NSIS; for the MSI, a second one of the
# same files with a higher version (a major upgrade). Each install is checked: exit code 0 and at
# least the payload's file count in the install folder, or the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=3 payloads="wine python sample" tools="ours nsis-lzma nsis-zlib msi" install=1 append="" keep=""
while (($#)); do
  case "$1" in
    --runs) runs=${2:?}; shift 2 ;;
    --payloads) payloads=${2:?}; shift 2 ;;
    --tools) tools=${2:?}; shift 2 ;;
    --no-install) install=""; shift ;;
    --append) append=1; shift ;;
    --keep) keep=1; shift ;;
    *) sed -n '9,16p' "$0" >&2; exit 2 ;;
  esac
done
work=${PEERS_BENCH_DIR:-/tmp/tavs-peers-bench}
results="$work/out"
rm -rf "$work"
mkdir -p "$work"
cleanup() {
  tavs_wine_stop 2>/dev/null || true
  [[ -n $keep ]] || rm -rf "$work"
}
trap cleanup EXIT

scripts/setup
echo "peers: bringing the project's builds up to date (packaging the sample once, not measured)" >&2
scripts/package app/product.json --out "$work/warm" --build-dir "$work/build-warm" >/dev/null
rm -rf "$work/warm" "$work/build-warm"
source bench/common.sh
tavs_bench_payloads "$work"
source scripts/wine-env

# ---- packaging ---------------------------------------------------------------------------------

# Runs a command under /usr/bin/time -v; sets wall (s) and peak (MiB, the largest process's).
timed() {
  local report="$work/time.txt"
  /usr/bin/time -v -o "$report" "$@" >>"$work/packaging.log" 2>&1 || { tail -n 30 "$work/packaging.log" >&2; return 1; }
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$report")
  peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$report")
}

# The generated product file for a folder; the sample is packaged from its own.
product_file() {
  local name=$1 folder=$2 program=$3 out=$4
  python3 - "$name" "$folder" "$program" "$root/resources/art/applogo@2x.png" >"$out" <<'EOF'
import json, sys
name, folder, program, logo = sys.argv[1:]
root = "%LOCALAPPDATA%\\Tavs Bench\\" + name
print(json.dumps({
    "ProgramName": "Bench" + name.capitalize(), "CompleteName": "Bench " + name,
    "ProgramDescription": "Benchmark payload " + name, "PublisherName": "Tavs Bench", "AppVersion": "1.0.0.0",
    "HelpLink": "https://example.invalid/", "SupportLink": "https://example.invalid/",
    "UpdateLink": "https://example.invalid/", "ModelID": "", "ModelIcon": "", "IconReference": "",
    "AppShowInSettings": True, "UnregisterOnUninstall": True,
    "ExecutableTemplate": "%installdir%\\" + program, "AppDataTemplate": "%APPDATA%\\Tavs Bench\\" + name,
    "InstallRootAll": "%PROGRAMFILES%\\Tavs Bench\\" + name, "InstallRootUser": root,
    "AppProcessNames": [program], "HasLicence": False, "License": "Freeware", "CustomPathAllowed": True,
    "AppModelIdPresent": False,
    "Payload": folder, "Logo": logo, "ResourceMap": []}, indent=2))
EOF
}

package_ours() {
  local name=$1 folder=$2 program=$3 product
  if [[ $name == sample ]]; then
    product=$root/app/product.json
  else
    product="$results/$name/product.json"
    product_file "$name" "$folder" "$program" "$product"
  fi
  timed scripts/package "$product" --out "$results/$name/ours" --build-dir "$results/$name/build-ours"
  installer=$(ls "$results/$name"/ours/*-setup.exe)
  rm -rf "$results/$name/build-ours"
}

nsis_script() {
  local name=$1 folder=$2 compressor=$3 out=$4
  local key="Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BenchPeers-$name"
  cat <<EOF
Target amd64-unicode
SetCompressor $compressor
Name "Bench $name"
OutFile "$out"
RequestExecutionLevel user
InstallDir "\$LOCALAPPDATA\\BenchPeers\\$name-nsis"
SilentInstall silent
Section
  SetOutPath "\$INSTDIR"
  File /r "$folder/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
  WriteRegStr HKCU "$key" "DisplayName" "Bench $name"
  WriteRegStr HKCU "$key" "UninstallString" "\$INSTDIR\\uninstall.exe"
SectionEnd
Section "Uninstall"
  RMDir /r "\$INSTDIR"
  DeleteRegKey HKCU "$key"
SectionEnd
EOF
}

package_nsis() {
  local name=$1 folder=$2 compressor=$3 tag=$4
  installer="$results/$name/nsis-$tag.exe"
  nsis_script "$name" "$folder" "$compressor" "$installer" >"$results/$name/nsis-$tag.nsi"
  timed makensis -V2 "$results/$name/nsis-$tag.nsi"
}

package_msi() {
  local name=$1 folder=$2 dir="$results/$name"
  tavs_bench_wixl_main >"$dir/main.wxs"
  installer="$dir/wixl.msi"
  export -f tavs_bench_wixl
  timed bash -c 'tavs_bench_wixl "$@"' _ "$folder" "$dir" "$name" 1.0.0 "$installer"
  # The update: the same files as a higher version, not measured.
  tavs_bench_wixl "$folder" "$dir" "$name" 1.0.1 "$dir/wixl-update.msi" >>"$work/packaging.log" 2>&1
}

# ---- installing under Wine ---------------------------------------------------------------------

# The largest VmHWM (kB) among the prefix's processes, Wine's own services aside, while <pid> lives.
peak_sampler() {
  local pid=$1 out=$2 peak=0 p cmd hwm
  while kill -0 "$pid" 2>/dev/null; do
    for p in $(grep -lzx "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
      cmd=$( { tr '\0' ' ' <"/proc/$p/cmdline"; } 2>/dev/null) || continue
      case "${cmd,,}" in
        *wineserver*|*services.exe*|*winedevice.exe*|*plugplay.exe*|*explorer.exe*|*rpcss.exe*|*svchost.exe*|\
        *conhost.exe*|*wineboot.exe*|*start.exe*|*winemenubuilder*|*tabtip.exe*) continue ;;
      esac
      hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$p/status" 2>/dev/null)
      [[ -n $hwm && $hwm -gt $peak ]] && peak=$hwm
    done
    sleep 0.1
  done
  echo "$peak" >"$out"
}

# Runs one install; sets seconds and hwm (MiB); fails unless it exited 0 and left the files.
install_once() {
  local tool=$1 file=$2 folder=$3 expected=$4 start end code
  local windows
  windows=$(winepath -w "$file")
  start=$(date +%s.%N)
  case "$tool" in
    ours) wine "$windows" --silent --user >>"$work/install.log" 2>&1 & ;;
    nsis-*) wine "$windows" /S >>"$work/install.log" 2>&1 & ;;
    msi) wine msiexec /i "$windows" /qn >>"$work/install.log" 2>&1 & ;;
  esac
  local pid=$!
  peak_sampler "$pid" "$work/peak.txt" &
  local sampler=$!
  code=0
  wait "$pid" || code=$?
  end=$(date +%s.%N)
  wait "$sampler"
  seconds=$(echo "$end - $start" | bc)
  hwm=$(awk '{printf "%.1f", $1 / 1024}' "$work/peak.txt")
  local installed
  installed=$( (find "$folder" -type f 2>/dev/null || true) | wc -l)
  if ((code != 0 || installed < expected)); then
    echo "peers: $tool install of $file failed: exit $code, $installed files in $folder (expected $expected)" >&2
    return 1
  fi
}

install_folder() {
  local tool=$1 name=$2 local_app_data
  local_app_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
  case "$tool" in
    ours) [[ $name == sample ]] && echo "$local_app_data/Tavrin Software/Pelinor Desktop" || echo "$local_app_data/Tavs Bench/$name" ;;
    nsis-*) echo "$local_app_data/BenchPeers/$name-nsis" ;;
    msi) echo "$local_app_data/BenchPeers/$name-msi" ;;
  esac
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Fresh install and update, each run in a new prefix; sets fresh, update, fresh_runs, update_runs, ws.
measure_installs() {
  local tool=$1 name=$2 first=$3 second=$4 expected=$5
  local fresh_list=() update_list=() ws_max=0 folder
  for _ in $(seq "$runs"); do
    tavs_wine_start "$root/build/windows" >/dev/null 2>&1
    folder=$(install_folder "$tool" "$name")
    install_once "$tool" "$first" "$folder" "$expected"
    fresh_list+=("$seconds")
    ws_max=$(echo "if ($hwm > $ws_max) $hwm else $ws_max" | bc)
    install_once "$tool" "$second" "$folder" "$expected"
    update_list+=("$seconds")
    ws_max=$(echo "if ($hwm > $ws_max) $hwm else $ws_max" | bc)
    tavs_wine_stop
  done
  fresh=$(median "${fresh_list[@]}")
  update=$(median "${update_list[@]}")
  fresh_runs=$(printf '%.2f ' "${fresh_list[@]}")
  update_runs=$(printf '%.2f ' "${update_list[@]}")
  ws=$ws_max
}

# ---- the run -----------------------------------------------------------------------------------

tavs_bench_start
table="$work/table.md"
tavs_bench_table "$table" payload tool "installer bytes" "/ NSIS lzma" "packaging s" "packaging peak MiB" \
  "fresh install s (runs)" "update s (runs)" "install peak working set MiB"
for name in $payloads; do
  case "$name" in
    wine) folder=$PAYLOAD_WINE program=notepad.exe ;;
    python) folder=$PAYLOAD_PYTHON program=PelinorDesktop.exe ;;
    sample) folder=$PAYLOAD_SAMPLE program=PelinorDesktop.exe ;;
    *) echo "peers: unknown payload $name" >&2; exit 2 ;;
  esac
  mkdir -p "$results/$name"
  files=$(find "$folder" -type f | wc -l)
  megabytes=$(awk -v b="$(tavs_bench_bytes "$folder")" 'BEGIN {printf "%.1f", b / 1e6}')
  echo "peers: $name: $files files, $megabytes MB" >&2
  lzma_bytes=""
  for tool in $tools; do
    echo "peers: $name: packaging with $tool" >&2
    case "$tool" in
      ours) package_ours "$name" "$folder" "$program"; update_file=$installer ;;
      nsis-lzma) package_nsis "$name" "$folder" "/SOLID lzma" lzma; update_file=$installer ;;
      nsis-zlib) package_nsis "$name" "$folder" zlib zlib; update_file=$installer ;;
      msi) package_msi "$name" "$folder"; update_file="$results/$name/wixl-update.msi" ;;
    esac
    bytes=$(stat -c %s "$installer")
    [[ $tool == nsis-lzma ]] && lzma_bytes=$bytes
    package_wall=$wall package_peak=$peak
    fresh=- fresh_runs=- update=- update_runs=- ws=-
    if [[ -n $install ]]; then
      echo "peers: $name: installing with $tool, $runs runs" >&2
      measure_installs "$tool" "$name" "$installer" "$update_file" "$files"
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name ($files files, $megabytes MB)" "$tool" "$bytes" \
      "$package_wall" "$package_peak" "$fresh" "$fresh_runs" "$update" "$update_runs" "$ws" "$name" >>"$work/rows.tsv"
  done
  # Ratios against NSIS /SOLID lzma, known once its row is in.
  awk -F'\t' -v b="$lzma_bytes" -v n="$name" '
    function commas(v,   s) { s = sprintf("%d", v); while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); return s }
    function runs(median, each) { gsub(/ $/, "", each); return median == "-" ? "-" : sprintf("%.2f (%s)", median, each) }
    $11 == n {
      printf "| %s | %s | %s | %s | %.1f | %s | %s | %s | %s |\n", $1, $2, commas($3), b ? sprintf("%.2f", $3 / b) : "-",
        $4, $5, runs($6, $7), runs($8, $9), $10 }' \
    "$work/rows.tsv" >>"$table"
done

note=$(tavs_bench_run_note "bench/peers.sh --runs $runs --payloads \"$payloads\" --tools \"$tools\"$([[ -n $install ]] || echo " --no-install")")
note+=" TAVS_JOBS=${TAVS_JOBS:-(not set: every processor)} for scripts/package; NSIS $(makensis -VERSION), wixl $(wixl --version 2>/dev/null | head -1), $(wine --version)."
tavs_bench_report "Peers run" "$append" "$note" "$table"
