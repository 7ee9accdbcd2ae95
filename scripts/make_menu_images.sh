#!/bin/sh
# Regenerates the demo book's menu images (content/demo/assets/ui).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_menu_images" "$root/scripts/make_menu_images.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
"$tmp/make_menu_images" "$root/content/demo/assets/ui"
