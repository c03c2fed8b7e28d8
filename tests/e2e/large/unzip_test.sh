#!/usr/bin/env bash
# Info-ZIP's unzip tests the payloads the installers carry, as built: every entry good, exit 0,
# and no warning that the names use backslashes.
#   unzip_test.sh <payload.zip>...
set -uo pipefail
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 77; }
status=0
for zip in "$@"; do
  output=$(unzip -t "$zip" 2>&1)
  code=$?
  if ((code != 0)) || grep -qi backslash <<<"$output" || ! grep -q "No errors detected" <<<"$output"; then
    echo "unzip_test: $zip: unzip -t ended with $code:"
    grep -v '    testing: .*OK$' <<<"$output" | head -n 20
    status=1
  else
    echo "unzip_test: $zip: $(grep -c '    testing: ' <<<"$output") entries tested good"
  fi
done
exit $status
