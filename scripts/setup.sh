#!/bin/sh
# Installs what the build needs on Debian 12 (idempotent), configures the build folder the one way
# run.sh and test.sh share, and builds the targets named as arguments (everything without any), so
# that neither script rebuilds what the other has built.
# Build jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, one per processor otherwise.
set -eu
cd "$(dirname "$0")/.."
PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgl1-mesa-dev libsqlcipher-dev libglib2.0-dev fonts-liberation xvfb xauth poppler-utils sqlcipher dbus-daemon at-spi2-core"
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
# A compiler cache serves later builds where the machine has one; the build never needs it.
# Files compiled with precompiled headers are cached only with this sloppiness.
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
BUILD_DIR=${BUILD_DIR:-build}
# Line tables are all a backtrace or a sanitizer's report needs. The Debug flags serve the
# sanitizer build of test.sh: -O1, as the sanitizers advise, builds and runs faster than -O0.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DVELKOR_WERROR=ON -DVELKOR_TESTS=ON $launcher ${CMAKE_EXTRA:-}
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if [ $# -gt 0 ]; then
  cmake --build "$BUILD_DIR" --target "$@"
else
  cmake --build "$BUILD_DIR"
fi
