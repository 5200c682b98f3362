#!/bin/sh
# Installs, builds and starts the program from its program folder build/bin.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
exec build/bin/velkor
