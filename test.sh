#!/usr/bin/env bash
# Installs what is missing, builds the test configuration and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j"$(nproc)" "$@"
