#!/usr/bin/env bash
# Plays the end-to-end checks of every scene and copies a picture of each scene at its main moment
# into docs/screenshots/ (the README's gallery).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh default
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --preset default --parallel "$(nproc 2>/dev/null || echo 4)" \
      -R 'e2e\.(demo|reward|spa|makeup|dress|photo|hidd|tiara_clean|tiara_decorate)$' >/dev/null
work=build/default/tests/e2e/work
out=docs/screenshots
mkdir -p "$out"
pick() {  # pick NAME PATTERN: the first picture the checks wrote that matches
    local found
    found=$(find "$work/$2" -name "$(basename "$3")" -path "*$(dirname "$3")*" 2>/dev/null | sort | head -n 1)
    if [ -z "$found" ]; then echo "screenshots: no picture for $1 ($2/$3)" >&2; return 1; fi
    cp "$found" "$out/$1.png"
}
pick 01-home demo screenshots/02-home.png
pick 02-signing demo screenshots/05-signed.png
pick 03-map demo screenshots/07-map.png
pick 04-gift reward reward-shots/popup-present.png
pick 05-spa spa door-shots/spa-bubbles.png
pick 06-makeup makeup makeup-door-960-shots/painted.png
pick 07-dress dress shots/dress-lift.png
pick 08-photo photo dress-shots/photo-popup.png
pick 09-hidden hidd hidd-map-960-shots/room.png
pick 10-tiara-clean tiara_clean shots-640x960/stage3-mid.png
pick 11-tiara-decorate tiara_decorate shots-full/decorated.png
pick 12-tiara-photo tiara_decorate shots-full/model-crown.png
echo "screenshots: written to $out/"
