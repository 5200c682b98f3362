#!/bin/sh
# Moves each field of the import's field table (src/tools/core/layoutfields.cpp) one position
# to the left, then one to the right, one field at a time, in a copy of the sources, and runs
# the import suites against each copy: every shift must fail at least one of them.
# Usage: scripts/layout-shifts.sh [parallel build jobs] [pattern of the shifts to try]
# A shift reads like ". 0 1 2 3 4 5 R::Header F::Exercicio 3-6 moved by -1". The suites run in
# the order of VELKOR_SHIFT_SUITES, each built and run only while the ones before it pass.
# The copy and its build stay in build-shift/ (the build is reused by the next run).
set -u
cd "$(dirname "$0")/.."
jobs=${1:-3}
only=${2:-.}
copy=build-shift/tree
table=src/tools/core/layoutfields.cpp
suites=${VELKOR_SHIFT_SUITES:-"tst_layoutcheck tst_importpass tst_layoutfuzz tst_layoutfile tst_frmimportacao"}
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 QT_LOGGING_RULES='qt.qpa.*=false'

# The sources as they stand (tracked and new files), beside the copy's own build.
mkdir -p "$copy"
find "$copy" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
git ls-files -z -co --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$copy"
cp "$table" build-shift/table.orig
touch "$copy/$table"  # newer than what a shift of the last run left built
linker=""
command -v ld.lld >/dev/null && linker="-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"
cmake -S "$copy" -B "$copy/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_WERROR=ON -DVELKOR_TESTS=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache $linker >/dev/null || exit 1

# The n-th field of the table (counted from 1) moved by d positions; fails when there is no n-th
# field. The field's name and old span go to stderr.
shift_field() {
  awk -v n="$1" -v d="$2" '
    /Layouts\[\] = \{/ { inside = 1 }
    inside && /^};/ { inside = 0 }
    {
      line = $0
      if (inside) {
        out = ""
        while (match(line, /\{F::[A-Za-z]+, [0-9]+, [0-9]+\}/)) {
          entry = substr(line, RSTART, RLENGTH)
          out = out substr(line, 1, RSTART - 1)
          line = substr(line, RSTART + RLENGTH)
          if (++seen == n) {
            split(substr(entry, 2, length(entry) - 2), p, ", ")
            printf "%s %s-%s", p[1], p[2], p[3] > "/dev/stderr"
            entry = "{" p[1] ", " (p[2] + d) ", " (p[3] + d) "}"
            found = 1
          }
          out = out entry
        }
        line = out line
      }
      print line
    }
    END { if (!found) exit 1 }' build-shift/table.orig
}

# The kinds and record type of the n-th field, as the table gives them.
kinds_of() {
  awk -v n="$1" '
    /Layouts\[\] = \{/ { inside = 1 }
    inside && /^};/ { inside = 0 }
    inside {
      if (match($0, /\{u"[^"]*", R::[A-Za-z]+/)) {
        head = substr($0, RSTART + 3, RLENGTH - 3)
        sub(/", /, " ", head)
        kinds = substr(head, 1, index(head, " ") - 1)
        spaced = ""
        for (i = 1; i <= length(kinds); ++i)
          spaced = spaced substr(kinds, i, 1) " "
        head = spaced substr(head, index(head, " ") + 1)
      }
      line = $0
      while (match(line, /\{F::[A-Za-z]+, [0-9]+, [0-9]+\}/)) {
        line = substr(line, RSTART + RLENGTH)
        if (++seen == n) { print head; exit }
      }
    }' build-shift/table.orig
}

restore() { cp build-shift/table.orig "$copy/$table"; }
trap restore EXIT INT TERM

# The suites must pass on the table as it is.
for s in $suites; do
  cmake --build "$copy/build" -j "$jobs" --target "$s" >build-shift/build.log 2>&1 || { tail -5 build-shift/build.log; exit 1; }
  "$copy/build/tests/$s" -silent >/dev/null 2>&1 || { echo "$s fails before any shift"; exit 1; }
done

caught=0
missed=0
n=1
while shift_field "$n" 0 >/dev/null 2>&1; do
  for d in -1 1; do
    shift_field "$n" "$d" 2>build-shift/what >"$copy/$table"
    what="$(kinds_of "$n") $(cat build-shift/what) moved by $d"
    echo "$what" | grep -Eq -- "$only" || continue
    failed=""
    for s in $suites; do
      if ! cmake --build "$copy/build" -j "$jobs" --target "$s" >build-shift/build.log 2>&1; then
        echo "BUILD FAILED: $what"
        tail -5 build-shift/build.log
        exit 1
      fi
      if ! timeout 600 "$copy/build/tests/$s" -silent >build-shift/run.log 2>&1; then
        failed=$s
        break
      fi
    done
    if [ -n "$failed" ]; then
      caught=$((caught + 1))
      echo "caught by $failed: $what"
    else
      missed=$((missed + 1))
      echo "MISSED: $what"
    fi
  done
  n=$((n + 1))
done
echo "$caught shifts caught, $missed missed"
[ "$missed" = 0 ]
