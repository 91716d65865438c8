#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan) and the optimised one
# with its tests, and runs every test headless in both: a fault one build hides (the sanitizers'
# quarantine keeps freed addresses unused, the timings differ) shows in the other. The optimised
# run comes first; the script fails when either run fails and ends with the test build's summary.
# Arguments go to both ctest runs (e.g. -R <name>).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake --preset test >/dev/null
cmake --preset release -DKX_TESTS=ON >/dev/null
cmake --build --preset test
cmake --build --preset release
failed=()
echo "== the optimised build's tests (build/release)"
ctest --preset release -j"$(nproc)" "$@" || failed+=(release)
echo "== the test build's tests (build/test)"
ctest --preset test -j"$(nproc)" "$@" || failed+=(test)
if ((${#failed[@]})); then
  echo "failed in: ${failed[*]}" >&2
  exit 1
fi
