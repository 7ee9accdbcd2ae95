#!/bin/sh
# Regenerates the demo book's VR pictures (content/demo/assets/vr).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_vr_images" "$root/scripts/make_vr_images.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
mkdir -p "$root/content/demo/assets/vr"
"$tmp/make_vr_images" "$root/content/demo/assets/vr"
