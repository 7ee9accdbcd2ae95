#!/bin/sh
# Makes a 360 test video with FFmpeg from generated input: six differently coloured cube faces,
# each labelled with the way it lies (FRONT, RIGHT, BACK, LEFT, UP, DOWN), and a white marker that
# slides to and fro across the front face, turned into an equirectangular clip by the v360 filter.
# The front face is the middle of the picture, so a camera looking ahead inside the sphere sees it.
#
#   scripts/make_360_video.sh OUT.mp4 [WIDTH] [SECONDS] [FPS] [labels|plain] [cube|compass]
#
# The compass theme names the faces NORTH, EAST, SOUTH, WEST, SKY and GROUND, in other colours.
# WIDTH is the equirectangular width (the height is half of it). The demo book's clip:
#   scripts/make_360_video.sh content/demo/assets/video360/cube360.mp4 1920 12 30
# The test fixture (small faces without labels):
#   scripts/make_360_video.sh tests/vr/fixtures/cube360.mp4 128 1 10 plain
set -e
out=$1
width=${2:-1920}
seconds=${3:-12}
fps=${4:-30}
labels=${5:-labels}
theme=${6:-cube}
[ -n "$out" ] || { echo "usage: $0 OUT.mp4 [WIDTH] [SECONDS] [FPS] [labels|plain] [cube|compass]" >&2; exit 2; }
face=$((width / 4))
font=$(fc-match -f '%{file}' "DejaVu Sans:bold")
marker=$((face / 8))
# Colours far apart in hue, so that a test can tell each face by the colour at the view's centre.
src() {  # src NAME COLOUR
    if [ "$labels" = labels ]; then
        text=",drawtext=fontfile=$font:text=$1:fontsize=$((face / 6)):fontcolor=white:borderw=$((face / 120 + 1)):bordercolor=black:x=(w-tw)/2:y=(h-th)/2"
    else
        text=""
    fi
    printf 'color=c=%s:s=%dx%d:r=%d:d=%s%s' "$2" "$face" "$face" "$fps" "$seconds" "$text"
}
# v360's 3x2 cubemap holds the faces in the order right, left, up, down, front, back.
if [ "$theme" = compass ]; then
    set -- EAST 0xB06818 WEST 0x7A3C9C SKY 0x4F9BE0 GROUND 0x5A6A2A NORTH 0x1E4F8C SOUTH 0x1E8C64
else
    set -- RIGHT 0x20B040 LEFT 0xE0C020 UP 0x20C0D0 DOWN 0xC030C0 FRONT 0xD03030 BACK 0x3040D0
fi
ffmpeg -v error -y \
    -f lavfi -i "$(src "$1" "$2")" -f lavfi -i "$(src "$3" "$4")" \
    -f lavfi -i "$(src "$5" "$6")" -f lavfi -i "$(src "$7" "$8")" \
    -f lavfi -i "$(src "$9" "${10}")" -f lavfi -i "$(src "${11}" "${12}")" \
    -f lavfi -i "color=c=white:s=${marker}x${marker}:r=$fps:d=$seconds" \
    -filter_complex "[4][6]overlay=x='(W-w)/2+(W/3)*sin(2*PI*t/4)':y='H*0.72'[front];\
[0][1][2]hstack=3[top];[3][front][5]hstack=3[bottom];[top][bottom]vstack,v360=input=c3x2:output=e,format=yuv420p" \
    -c:v libx264 -preset slow -crf 28 -g "$fps" -tune animation -movflags +faststart "$out"
echo "$out: $(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 "$out"), ${seconds} s at $fps fps, $(stat -c %s "$out") bytes"
