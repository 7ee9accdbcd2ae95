#!/bin/sh
# Regenerates the demo book's coloring page (the printed page, two colored versions of it for the
# synthetic camera, and the fish model whose texture layout follows the drawing) and the page's
# tracker data set.
#   scripts/make_coloring_page.sh [ARBOOK_BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_coloring_page" "$root/scripts/make_coloring_page.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
mkdir -p "$root/content/demo/assets/coloring" "$root/content/demo/assets/models" "$root/content/demo/assets/ui"
"$tmp/make_coloring_page" "$root/content/demo"
"$arbook" targets build --name ColoringBook --width 0.2 "$root/content/demo/assets/pages/coloring1.png" \
    -o "$root/content/demo/packaged/Vuforia"
