#!/bin/sh
# Regenerates the demo book's AR overlay images (content/demo/assets/overlays).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$root/content/demo/assets/overlays"
g++ -std=c++20 -O2 -o "$tmp/make_overlay_images" "$root/scripts/make_overlay_images.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
"$tmp/make_overlay_images" "$root/content/demo/assets/overlays"
