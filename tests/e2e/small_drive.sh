#!/usr/bin/env bash
# Runs a command with a small drive T: in the sealed test prefix: a tmpfs of TAVS_SMALL_DRIVE_MB
# (24) MB, mounted empty for this run alone and unmounted however the run ends, so the drive
# reaches no host file. Where nothing can be mounted (no root, no tmpfs), the command runs without
# the drive and its tests skip, saying why.
#   small_drive.sh <command> [arguments...]
set -uo pipefail
if [[ -z "${TAVS_SEALED_PREFIX:-}" || "$TAVS_SEALED_PREFIX" != /tmp/tavs-wine.*/sealed ||
      ! -d "$TAVS_SEALED_PREFIX/dosdevices" ]]; then
  echo "small_drive.sh: no sealed test prefix; run the tests inside scripts/wine-env (tavs_wine_start)" >&2
  exit 125
fi
drive="$TAVS_SEALED_PREFIX/dosdevices/t:"

# A run that was killed before its trap ran leaves its mount behind: its folder names its process.
for old in /tmp/tavs-drive.*; do
  [[ -d "$old" ]] || continue
  owner="${old##*.}"
  if [[ "$owner" =~ ^[0-9]+$ ]] && ! kill -0 "$owner" 2>/dev/null; then
    umount "$old" 2>/dev/null
    rmdir "$old" 2>/dev/null
  fi
done

mnt="/tmp/tavs-drive.$$"
mounted=""
cleanup() {
  [[ -L "$drive" && "$(readlink "$drive")" == "$mnt" ]] && rm -f "$drive"
  if [[ -n "$mounted" ]]; then
    # Wine may still hold a file open for a moment after the test program ended.
    for _ in 1 2 3 4 5; do umount "$mnt" 2>/dev/null && break; sleep 1; done
  fi
  rmdir "$mnt" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mkdir -p "$mnt"
if [[ -e "$drive" || -L "$drive" ]]; then
  export TAVS_SMALL_DRIVE_SKIP="the prefix already has a drive T:"
elif error=$(mount -t tmpfs -o "size=${TAVS_SMALL_DRIVE_MB:-24}m,mode=0777" tavs-small-drive "$mnt" 2>&1); then
  mounted=1
  ln -s "$mnt" "$drive"
  export TAVS_SMALL_DRIVE="T:"
else
  export TAVS_SMALL_DRIVE_SKIP="no small drive can be mounted here (mount -t tmpfs: ${error:-not permitted})"
fi
"$@"
