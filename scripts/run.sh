#!/bin/sh
# Installs, builds the program folder build/bin (not the tests) and starts the program. The build
# folder is configured as test.sh configures it, so the tests later build only themselves.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh velkor_program
exec build/bin/velkor
