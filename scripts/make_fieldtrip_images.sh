#!/bin/sh
# Regenerates the pictures of the demo book's field trips (content/demo/assets/trips) and the
# four printed pages their portals stand on, then the pages' tracker data set (FieldTrips).
# The Earth and the gallery's spacecraft are NASA pictures from Debian's xplanet-images
# (public domain; scripts/deps/fieldtrips.txt).
#   scripts/make_fieldtrip_images.sh [ARBOOK_BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_fieldtrip_images" "$root/scripts/make_fieldtrip_images.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
assets="$root/content/demo/assets/trips"
for d in cave safari mars moon launch descent sky starburst gallery; do mkdir -p "$assets/$d"; done
"$tmp/make_fieldtrip_images" "$assets" "$root/content/demo/assets/pages" /usr/share/xplanet/images
"$arbook" targets build --name FieldTrips --width 0.2 "$root"/content/demo/assets/pages/page5.png \
    "$root"/content/demo/assets/pages/page6.png "$root"/content/demo/assets/pages/page7.png \
    "$root"/content/demo/assets/pages/page8.png -o "$root/content/demo/packaged/Vuforia"
