#!/bin/sh
# Runs every test function of every suite on its own (with --rows, every data row on its own),
# so that a test that passes only after the ones before it shows up.
# Usage: scripts/test-alone.sh [--rows] [build dir] [parallel runs] [suite name regex]
set -u
cd "$(dirname "$0")/.."
rows=0
if [ "${1:-}" = "--rows" ]; then
  rows=1
  shift
fi
dir=${1:-build}
jobs=${2:-4}
only=${3:-.}
log=$(mktemp -d)
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 QT_LOGGING_RULES='qt.qpa.*=false'

for t in "$dir"/tests/tst_*; do
  name=$(basename "$t")
  echo "$name" | grep -Eq "$only" || continue
  if [ $rows = 1 ]; then
    # "Class function" or "Class function tag": one run per function and row. The tag is what
    # follows the one blank after the function, blanks at its ends included.
    "$t" -datatags 2>/dev/null | while IFS= read -r line; do
      rest=${line#* }
      f=${rest%% *}
      tag=${rest#"$f"}
      tag=${tag# }
      if [ -n "$tag" ]; then
        printf '%s\t%s:%s\n' "$t" "$f" "$tag"
      else
        printf '%s\t%s\n' "$t" "$f"
      fi
    done
  else
    "$t" -functions 2>/dev/null | sed -n 's/()$//p' | while read -r f; do
      printf '%s\t%s\n' "$t" "$f"
    done
  fi
done >"$log/pairs"

# shellcheck disable=SC2016
tr '\n' '\0' <"$log/pairs" | xargs -0 -P "$jobs" -n 1 sh -c '
  t=${0%%	*}
  f=${0#*	}
  out=$(timeout 300 "$t" "$f" 2>&1)
  rc=$?
  if [ $rc -ne 0 ]; then
    printf "FAIL %s %s (exit %s)\n%s\n\n" "$(basename "$t")" "$f" "$rc" "$(printf "%s\n" "$out" | grep -E "FAIL|Loc:|Totals" | head -20)"
  fi' >"$log/failures"

count=$(wc -l <"$log/pairs")
if [ -s "$log/failures" ]; then
  cat "$log/failures"
  echo "$(grep -c '^FAIL tst_' "$log/failures") of $count runs failed alone"
  rm -rf "$log"
  exit 1
fi
echo "all $count runs pass alone"
rm -rf "$log"
