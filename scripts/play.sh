#!/usr/bin/env bash
# Builds the game and starts it. Flags are passed on to the program (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what playing needs: the program and the asset pack, not the tests and the benchmarks.
./scripts/bootstrap.sh --target glimmerholt --target assets default
exec build/default/glimmerholt "$@"
