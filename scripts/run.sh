#!/bin/sh
# Installs, builds and starts the program from its program folder build/bin.
set -eu
cd "$(dirname "$0")/.."
CMAKE_EXTRA="-DVELKOR_TESTS=OFF" sh scripts/setup.sh
exec build/bin/velkor
