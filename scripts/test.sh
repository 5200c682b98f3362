#!/bin/sh
# Installs, builds with warnings as errors and runs every test; then once more under
# AddressSanitizer and UndefinedBehaviorSanitizer; then starts the real program once.
# Build and test jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, one per processor otherwise.
set -eu
cd "$(dirname "$0")/.."
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
sh scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$jobs"

BUILD_DIR=build-asan CMAKE_EXTRA="-DVELKOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug" sh scripts/setup.sh
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Smoke test: the real program starts in a fresh program folder and keeps running.
smoke=$(mktemp -d)
cp -r build/bin/. "$smoke/"
rm -f "$smoke/rur.mdb"
set +e
QT_QPA_PLATFORM=offscreen timeout 8 "$smoke/velkor"
rc=$?
set -e
if [ "$rc" -ne 124 ]; then
  echo "smoke test: the program ended with $rc instead of running" >&2
  exit 1
fi
if [ ! -f "$smoke/rur.mdb" ] && [ ! -f "$smoke/Rur.mdb" ]; then
  echo "smoke test: the working database was not created" >&2
  exit 1
fi
rm -rf "$smoke"
echo "smoke test: the program started and created its working database"
