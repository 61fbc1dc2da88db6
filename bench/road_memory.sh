#!/bin/sh
# Peak memory of the road of play to the street map (tests/e2e/map_road.script), undrawn as the
# script plays it and drawn (the same road ending with a screenshot of the map), run in turn
# (undrawn, drawn, undrawn, drawn ...). Prints each one's median peak memory and wall time.
# Needs GNU time (/usr/bin/time) for the peak memory.
#   bench/road_memory.sh [BUILD_DIR] [RUNS]      (default: build/default 7)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build/default"}
runs=${2:-7}
game="$build/glimmerholt"
[ -x "$game" ] || { echo "road_memory: $game is not built (cmake --build --preset default)" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
road="$here/../tests/e2e/map_road.script"
{ cat "$road"; printf '\nscreenshot map\n'; } >"$work/drawn.script"
mkdir "$work/shots"

. "$here/measure.sh"

i=0
while [ "$i" -lt "$runs" ]; do
    one "$work/undrawn" "$game" --headless --script "$road"
    one "$work/drawn" "$game" --headless --script "$work/drawn.script" --screenshots "$work/shots"
    i=$((i + 1))
done

awk -v runs="$runs" -v uw="$(median "$work/undrawn" 1)" -v up="$(median "$work/undrawn" 2)" \
    -v dw="$(median "$work/drawn" 1)" -v dp="$(median "$work/drawn" 2)" 'BEGIN {
    printf "the road to the map, %d runs each, in turn; medians\n", runs
    printf "  undrawn  %7.1f MiB peak  %8.1f ms\n", up / 1024, uw / 1000
    printf "  drawn    %7.1f MiB peak  %8.1f ms\n", dp / 1024, dw / 1000
}'
