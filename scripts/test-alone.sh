#!/bin/sh
# Runs every test function of every suite on its own, so that a test that passes only after the
# ones before it shows up. Usage: scripts/test-alone.sh [build dir] [parallel runs] [suite name regex]
set -u
cd "$(dirname "$0")/.."
dir=${1:-build}
jobs=${2:-4}
only=${3:-.}
log=$(mktemp -d)
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 QT_LOGGING_RULES='qt.qpa.*=false'

for t in "$dir"/tests/tst_*; do
  name=$(basename "$t")
  echo "$name" | grep -Eq "$only" || continue
  "$t" -functions 2>/dev/null | sed -n 's/()$//p' | while read -r f; do
    echo "$t $f"
  done
done >"$log/pairs"

# shellcheck disable=SC2016
xargs -P "$jobs" -L 1 sh -c '
  out=$(timeout 300 "$0" "$1" 2>&1)
  rc=$?
  if [ $rc -ne 0 ]; then
    printf "FAIL %s %s (exit %s)\n%s\n\n" "$(basename "$0")" "$1" "$rc" "$(printf "%s\n" "$out" | grep -E "FAIL|Loc:|Totals" | head -20)"
  fi' <"$log/pairs" >"$log/failures"

count=$(wc -l <"$log/pairs")
if [ -s "$log/failures" ]; then
  cat "$log/failures"
  echo "$(grep -c '^FAIL tst_' "$log/failures") of $count functions failed alone"
  rm -rf "$log"
  exit 1
fi
echo "all $count functions pass alone"
rm -rf "$log"
