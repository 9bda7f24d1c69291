#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Tests on, whatever an earlier configuration of build/ chose; build.sh
# fails on any compiler warning, so that none creeps back in.
"$root/scripts/build.sh" -DILVO_TESTS=ON
jobs=$(nproc)
# A build without tests is a failure, not a pass.
ctest --test-dir "$root/build" --output-on-failure --timeout 300 --no-tests=error -j "$jobs"
