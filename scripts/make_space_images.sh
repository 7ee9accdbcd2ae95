#!/bin/sh
# Regenerates the demo book's space pictures (planet maps, rings, the particle glow, the Earth's day
# and night maps from Debian's xplanet-images), its five space pages and their tracker data set.
# The models and scenes come from make_space_models.py and make_space_scenes.py.
#   scripts/make_space_images.sh [ARBOOK_BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_space_images" "$root/scripts/make_space_images.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
"$tmp/make_space_images" /usr/share/xplanet/images "$root/content/demo/assets"
"$arbook" targets build --name SpaceBook --width 0.2 "$root"/content/demo/assets/pages/space*.png \
    -o "$root/content/demo/packaged/Vuforia"
