#!/bin/sh
# Makes the demo book's 360 video and lab visit: the two 360 clips (scripts/make_360_video.sh), their
# thumbnails, the lab hub's 360 still, the world and lab pages with their item pictures and their
# tracker data set (LabBook), the scenes and inputs (scripts/make_lab_scenes.py), and the lab
# experiment clip, recorded with the book's own renderer from the LabExperimentStage scene; then the
# video room and its portal on the lab page (scripts/make_video_room.py).
#   scripts/make_lab_demo.sh [ARBOOK_BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
book=$root/content/demo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$book/assets/video360" "$book/assets/lab"

# The 360 clips: the colour cube (as the tests' fixture, with labels) and the compass.
"$root/scripts/make_360_video.sh" "$book/assets/video360/cube360.mp4" 1920 12 30 labels cube
"$root/scripts/make_360_video.sh" "$book/assets/video360/compass360.mp4" 1280 12 30 labels compass
# Thumbnails: the middle of each picture, what the child faces first.
for clip in cube compass; do
    ffmpeg -v error -y -ss 2 -i "$book/assets/video360/${clip}360.mp4" -frames:v 1 \
        -vf "crop=iw*0.34:ih*0.46:iw*0.33:ih*0.27,scale=440:300" "$book/assets/lab/thumb-$clip.png"
done
# The hub's 360 still: a pale room around the child, the lab's name ahead.
font=$(fc-match -f '%{file}' "DejaVu Sans:bold")
face() {  # face COLOUR TEXT
    printf 'color=c=%s:s=512x512:d=1,drawtext=fontfile=%s:text=%s:fontsize=64:fontcolor=0x33445A:x=(w-tw)/2:y=h/5' "$1" "$font" "$2"
}
ffmpeg -v error -y -f lavfi -i "$(face 0xC9D6DF ' ')" -f lavfi -i "$(face 0xC9D6DF ' ')" \
    -f lavfi -i "$(face 0xF2F4F5 ' ')" -f lavfi -i "$(face 0x6F7A80 ' ')" \
    -f lavfi -i "$(face 0xD8E3EA 'ATLAS LAB')" -f lavfi -i "$(face 0xC0CCD6 ' ')" \
    -filter_complex "[0][1][2]hstack=3[t];[3][4][5]hstack=3[b];[t][b]vstack,v360=input=c3x2:output=e:w=2048:h=1024" \
    -frames:v 1 "$book/assets/lab/hub360.png"

# The pages, the item pictures, and their tracker data set.
g++ -std=c++20 -O2 -o "$tmp/make_lab_pages" "$root/scripts/make_lab_pages.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
"$tmp/make_lab_pages" "$book/assets/pages" "$book/assets/lab"
"$arbook" targets build --name LabBook --width 0.2 "$book/assets/pages/world.png" "$book/assets/pages/lab.png" \
    -o "$book/packaged/Vuforia"

python3 "$root/scripts/make_lab_scenes.py"

# The lab experiment, recorded from its stage at 60 frames a second, kept at 30.
"$arbook" play "$book" --scene scenes/LabExperimentStage.scene.json --frames 360 --size 640x360 \
    --record "$tmp/experiment.mp4" --log "$tmp/stage.jsonl" >/dev/null
ffmpeg -v error -y -i "$tmp/experiment.mp4" -r 30 -c:v libx264 -preset slow -crf 28 -pix_fmt yuv420p \
    -movflags +faststart "$book/assets/lab/experiment.mp4"
# The video room beside the lab page (its posters come from the clips, the experiment's among them).
python3 "$root/scripts/make_video_room.py"
"$arbook" validate "$book"
