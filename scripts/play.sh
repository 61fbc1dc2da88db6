#!/usr/bin/env bash
# Builds the game and starts it. Flags are passed on to the program (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh default
exec build/default/glimmerholt "$@"
