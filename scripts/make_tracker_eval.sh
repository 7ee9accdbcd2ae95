#!/bin/sh
# Generates the tracker's evaluation set from a seed (see make_tracker_eval.cpp for the recipe).
#   scripts/make_tracker_eval.sh SEED OUTPUT_DIR
set -eu
[ $# -eq 2 ] || { echo "usage: scripts/make_tracker_eval.sh SEED OUTPUT_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
data=/usr/share/doc/opencv-doc/examples/data
[ -d "$data" ] || { echo "make_tracker_eval: $data is missing (install opencv-doc)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_tracker_eval" "$root/scripts/make_tracker_eval.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
rm -rf "$2"
"$tmp/make_tracker_eval" "$1" "$data" "$root/content/demo/assets" "$2"
