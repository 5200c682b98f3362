#!/bin/sh
# Installs what the build needs on Debian 12 (idempotent) and builds the program folder build/bin.
set -eu
cd "$(dirname "$0")/.."
PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgl1-mesa-dev libsqlcipher-dev fonts-liberation xvfb xauth poppler-utils sqlcipher"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA:-}
cmake --build "$BUILD_DIR" -j"$(nproc)"
