#!/bin/sh
# Launch and quit of the headless game against a bare process of the same libraries, run in
# turn (game, bare, game, bare ...) so a machine that speeds up or slows down meets both alike.
# Prints each one's median wall time and peak memory and the game's multiple of the bare one.
# Needs GNU time (/usr/bin/time) for the peak memory.
#   bench/launch_vs_bare.sh [BUILD_DIR] [RUNS]      (default: build/default 11)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build/default"}
runs=${2:-11}
game="$build/glimmerholt"
bare="$build/bench/bare_launch"
for p in "$game" "$bare"; do
    [ -x "$p" ] || { echo "launch_vs_bare: $p is not built (cmake --build --preset default)" >&2; exit 2; }
done
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/measure.sh"

one "$work/warm" "$game" --headless --script "$here/quit.script"
one "$work/warm" "$bare"
i=0
while [ "$i" -lt "$runs" ]; do
    one "$work/game" "$game" --headless --script "$here/quit.script"
    one "$work/bare" "$bare"
    i=$((i + 1))
done

gw=$(median "$work/game" 1); gp=$(median "$work/game" 2)
bw=$(median "$work/bare" 1); bp=$(median "$work/bare" 2)
# The ratio pair by pair, then its median.
paste -d' ' "$work/game" "$work/bare" | awk '{ print $1 / $3 }' >"$work/ratio"
pr=$(median "$work/ratio" 1)
awk -v runs="$runs" -v gw="$gw" -v gp="$gp" -v bw="$bw" -v bp="$bp" -v pr="$pr" 'BEGIN {
    printf "%d runs each, in turn; medians\n", runs
    printf "  glimmerholt --headless --script quit.script  %8.1f ms  %7.1f MB peak\n", gw / 1000, gp / 1024
    printf "  bare_launch                                   %8.1f ms  %7.1f MB peak\n", bw / 1000, bp / 1024
    printf "  game / bare: wall %.2fx (pair by pair %.2fx), peak %.2fx\n", gw / bw, pr, gp / bp
}'
