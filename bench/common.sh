# Sourced by bench/peers.sh, bench/package_peers.sh, bench/codecs.sh and bench/pack.sh: the benchmarks' payload folders,
# tools and tables.
#   tavs_bench_payloads <work dir>   sets PAYLOAD_WINE, PAYLOAD_PYTHON and PAYLOAD_SAMPLE
#     wine    Wine's 64-bit PE DLL folder, as Debian's wine64 installs it (read in place)
#     python  Debian's Python 3.11 standard library without __pycache__ folders and symbolic
#             links, plus the sample's PelinorDesktop.exe, so that a product file has a program
#     sample  the sample application's payload: app/payload, its program and its icon
# Needs the project's Windows build (build/windows/bin/PelinorDesktop.exe).

tavs_bench_payloads() {
  local work=$1 root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local program="$root/build/windows/bin/PelinorDesktop.exe"
  [[ -f $program ]] || { echo "payloads: $program is missing: build the windows preset first" >&2; return 1; }
  PAYLOAD_WINE=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
  [[ -d $PAYLOAD_WINE ]] || { echo "payloads: $PAYLOAD_WINE is missing (Debian's wine64)" >&2; return 1; }
  PAYLOAD_PYTHON="$work/python"
  if [[ ! -f "$work/python.complete" ]]; then
    rm -rf "$PAYLOAD_PYTHON"
    mkdir -p "$PAYLOAD_PYTHON"
    tar -C /usr/lib/python3.11 --exclude=__pycache__ -cf - . | tar -C "$PAYLOAD_PYTHON" -xf - || return 1
    find "$PAYLOAD_PYTHON" -type l -delete
    cp "$program" "$PAYLOAD_PYTHON/"
    touch "$work/python.complete"
  fi
  PAYLOAD_SAMPLE="$work/sample"
  rm -rf "$PAYLOAD_SAMPLE"
  mkdir -p "$PAYLOAD_SAMPLE"
  cp -r "$root/app/payload/." "$PAYLOAD_SAMPLE/"
  cp "$program" "$root/resources/art/icon.ico" "$PAYLOAD_SAMPLE/"
  export PAYLOAD_WINE PAYLOAD_PYTHON PAYLOAD_SAMPLE
}

# tavs_bench_host_tools <target>...   builds these targets of the Release host build (bench preset)
tavs_bench_host_tools() {
  [[ -f build/bench/CMakeCache.txt ]] || cmake --preset bench >/dev/null
  cmake --build --preset bench -j"${TAVS_JOBS:-4}" --target "$@" >/dev/null
}

# tavs_bench_wixl_main: the MSI's main source (per-user, one embedded cabinet), for tavs_bench_wixl.
tavs_bench_wixl_main() {
  cat <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Bench $(var.Name)" Language="1033" Version="$(var.Version)" Manufacturer="Tavs Bench"
           UpgradeCode="$(var.UpgradeCode)">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version is installed."/>
    <Media Id="1" Cabinet="payload.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="BenchPeers" Name="BenchPeers">
          <Directory Id="INSTALLDIR" Name="$(var.Name)-msi"/>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentGroupRef Id="CG.files"/></Feature>
  </Product>
</Wix>
EOF
}

# tavs_bench_wixl <folder> <dir with main.wxs> <name> <version> <out.msi>: an MSI of the folder's files.
# wixl takes the files' paths relative to the folder it runs in.
tavs_bench_wixl() {
  local folder=$1 dir=$2 name=$3 version=$4 out=$5 upgrade
  upgrade=$(python3 -c "import uuid, sys; print(str(uuid.uuid5(uuid.NAMESPACE_URL, 'tavs-bench/' + sys.argv[1])).upper())" "$name")
  (cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort |
     wixl-heat --prefix "" --directory-ref INSTALLDIR --component-group CG.files --var var.SourceDir >"$dir/files.wxs" &&
   wixl -D SourceDir=. -D Name="$name" -D Version="$version" -D UpgradeCode="$upgrade" -o "$out" "$dir/main.wxs" "$dir/files.wxs")
}

# tavs_bench_bytes <folder>   the bytes of the files below it
tavs_bench_bytes() { find "$1" -type f -printf '%s\n' | awk '{s += $1} END {printf "%.0f", s}'; }

# tavs_bench_start   notes when the run starts and how loaded the machine is (for the run note)
tavs_bench_start() {
  BENCH_STARTED=$(date -u '+%Y-%m-%d %H:%M UTC')
  BENCH_LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
}

# tavs_bench_report <title> <append: 1 or ""> <note> <table>...   prints the tables and the note;
# with append, adds them under "### <title>, <start>" to bench/README.md
tavs_bench_report() {
  local title=$1 append=$2 note=$3 table; shift 3
  for table in "$@"; do cat "$table"; echo; done
  echo "$note"
  [[ -n $append ]] || return 0
  { echo; echo "### $title, $BENCH_STARTED"; echo; echo "$note"; for table in "$@"; do echo; cat "$table"; done; } >>bench/README.md
}

# tavs_bench_table <file> <column>...   starts a Markdown table with these columns
tavs_bench_table() {
  local file=$1; shift
  local header="|" rule="|" column
  for column in "$@"; do header+=" $column |"; rule+="---|"; done
  printf '%s\n%s\n' "$header" "$rule" >"$file"
}

# tavs_bench_run_note <command>   one line: when, how loaded (tavs_bench_start), what ran
tavs_bench_run_note() {
  echo "Run $BENCH_STARTED to $(date -u '+%H:%M UTC'), load average $BENCH_LOAD_START at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end; \`$1\`."
}

# tavs_bench_generate_files <folder> <total>   adds files of about 100 bytes under <folder>/gen (in
# 400 folders) until it holds <total> files
tavs_bench_generate_files() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
have = sum(len(files) for _, _, files in os.walk(root))
for i in range(total - have):
    folder = os.path.join(root, "gen", "part%03d" % (i % 400))
    if i < 400:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file-%06d.txt" % i), "w") as f:
        f.write("generated payload file %d of the benchmark, a line of text\n" % i * 2)
EOF
}

# tavs_bench_sealed_prefix <build folder> <file>...   a fresh sealed prefix (scripts/wine-env's
# tavs_wine_start) with the files copied into C:\bench; sets sealed (the prefix) and target (the
# second product's per-user install folder there, as a host path)
tavs_bench_sealed_prefix() {
  tavs_wine_start "$1" >/dev/null 2>&1
  shift
  sealed=$TAVS_SEALED_PREFIX
  mkdir -p "$sealed/drive_c/bench"
  cp "$@" "$sealed/drive_c/bench/"
  local local_app
  local_app=$(WINEPREFIX=$sealed wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
  target=$(WINEPREFIX=$sealed winepath -u "$local_app\\Programs\\Orvane Notes" 2>/dev/null)
}

# tavs_bench_timed <log folder> <label> <command line...>   runs it under Wine in $sealed, its
# output into <log folder>/<label>.log; prints the wall time and the exit code
tavs_bench_timed() {
  local folder=$1 label=$2 start code=0
  shift 2
  start=$(date +%s.%N)
  WINEPREFIX=$sealed wine "$@" >"$folder/$label.log" 2>&1 || code=$?
  printf '%-8s exit %3d  %6.2f s\n' "$label" "$code" "$(echo "$(date +%s.%N) - $start" | bc)"
}
