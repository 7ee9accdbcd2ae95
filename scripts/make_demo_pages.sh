#!/bin/sh
# Regenerates the demo book's page images and its tracker data set.
#   scripts/make_demo_pages.sh [ARBOOK_BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_demo_pages" "$root/scripts/make_demo_pages.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
"$tmp/make_demo_pages" "$root/content/demo/assets/pages"
"$arbook" targets build --name DemoBook --width 0.2 "$root"/content/demo/assets/pages/page*.png \
    -o "$root/content/demo/packaged/Vuforia"
