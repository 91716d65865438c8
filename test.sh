#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration with its tests and the test one
# (ASan + UBSan), and runs the tests headless in both: a fault one build hides (the sanitizers'
# quarantine keeps freed addresses unused, the timings differ) shows in the other. The optimised
# build runs every test; the test build every one but the whole-bundle sweeps and the long roads
# (game/CMakeLists.txt), and it runs from the optimised build's bundle rather than assembling the
# same one again. The optimised run comes first; the script fails when either run fails and ends
# with the test build's summary. Arguments go to both ctest runs (e.g. -R <name>).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake --preset release -DKX_TESTS=ON >/dev/null
cmake --preset test -DKX_BUNDLE_FROM=build/release >/dev/null
cmake --build --preset release
cmake --build --preset test
failed=()
echo "== the optimised build's tests (build/release)"
ctest --preset release -j"$(nproc)" "$@" || failed+=(release)
echo "== the test build's tests (build/test)"
ctest --preset test -j"$(nproc)" "$@" || failed+=(test)
if ((${#failed[@]})); then
  echo "failed in: ${failed[*]}" >&2
  exit 1
fi
