#!/bin/sh
# Regenerates the demo book's page images and its tracker data set.
#   scripts/make_demo_pages.sh [ARBOOK_BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_demo_pages" "$root/scripts/make_demo_pages.cpp" $(pkg-config --cflags --libs cairo)
"$tmp/make_demo_pages" "$root/content/demo/assets/pages"
# Pages 1 to 4 only: page5.png and on belong to the field trips' data set.
"$arbook" targets build --name DemoBook --width 0.2 "$root"/content/demo/assets/pages/page[1-4].png \
    -o "$root/content/demo/packaged/Vuforia"
