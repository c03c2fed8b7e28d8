#!/usr/bin/env bash
# The sample's installer and uninstaller, byte by byte (bench/program_bytes.py): links each once
# more with a map (-Wl,-Map) into a work folder, as the build links it, and prints the tables.
#   bench/program_bytes.sh [build folder, default build/windows]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/windows}")
work=$(mktemp -d /tmp/tavs-program-bytes.XXXXXX)
trap 'rm -rf "$work"' EXIT
for program in installer:TavsInstaller uninstaller:TavsUninstaller; do
  folder=${program%%:*} name=${program#*:}
  dir=$build/src/$folder
  link=$(grep -- '-o ../../bin/' "$dir/CMakeFiles/$name.dir/link.txt")
  (cd "$dir" && eval "${link/-o ..\/..\/bin\/$name.exe/-o $work/$name.exe} -Wl,-Map,$work/$name.map")
  rcs=("$dir/${name}_resources.rc")
  [[ $folder == installer ]] && rcs+=("$build/product/sample/resources.rc")
  echo "## $name"
  bench/program_bytes.py "$build/bin/$name.exe" "$work/$name.map" "${rcs[@]}"
  echo
done
