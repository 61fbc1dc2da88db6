#!/usr/bin/env bash
# Builds the default and the asan presets and runs every test of both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh default asan

jobs="$(nproc 2>/dev/null || echo 4)"
status=0
ctest --preset default --parallel "$jobs" || status=1
ctest --preset asan --parallel "$jobs" || status=1
[ "$status" -eq 0 ] && echo "test: every test passed, default and asan" || echo "test: FAILED (see above)" >&2
exit "$status"
