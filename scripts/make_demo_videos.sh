#!/bin/sh
# Makes the demo book's page videos (content/demo/assets/video): frames drawn by
# make_demo_videos.cpp, narration spoken by espeak-ng over sounds synthesised by FFmpeg, encoded
# as small H.264 + AAC MP4 files. Needs g++, OpenCV, espeak-ng and ffmpeg (scripts/deps/).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/content/demo/assets/video"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/make_demo_videos" "$root/scripts/make_demo_videos.cpp" \
    $(pkg-config --cflags opencv4 | sed "s/-I/-isystem /g") $(pkg-config --libs opencv4)
W=384 H=216 FPS=24 SECONDS=6

# video <name> <sound filter graph, from inputs 1 (narration) on, ending in [a]>
video() {
    "$tmp/make_demo_videos" "$1" $W $H $FPS $SECONDS |
        ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s ${W}x$H -r $FPS -i - -i "$tmp/$1.wav" \
            -filter_complex "$2" -map 0:v -map "[a]" -t $SECONDS \
            -c:v libx264 -preset veryslow -crf 27 -pix_fmt yuv420p -g 48 \
            -c:a aac -b:a 40k -ac 1 -ar 48000 -movflags +faststart "$out/$1.mp4"
}

espeak-ng -v en-us -s 140 -w "$tmp/countdown.wav" "Three. Two. One. Lift off!"
video countdown "aevalsrc='0.25*sin(2*PI*880*t)*lt(mod(t\,1)\,0.15)*lt(t\,3)+0.35*gt(t\,3)*(random(0)-0.5)*min(1\,(t-3)*2)':s=48000:d=$SECONDS,lowpass=f=500[bed];[1:a]aresample=48000,apad[voice];[voice][bed]amix=inputs=2:duration=shortest:normalize=0[a]"
espeak-ng -v en-us -s 140 -w "$tmp/planets.wav" "The rocket flies past the Moon, all the way to Saturn."
video planets "aevalsrc='0.08*(sin(2*PI*220*t)+sin(2*PI*277*t)+sin(2*PI*330*t))*(0.6+0.4*sin(2*PI*0.5*t))':s=48000:d=$SECONDS[bed];[1:a]aresample=48000,apad[voice];[voice][bed]amix=inputs=2:duration=shortest:normalize=0[a]"

# Posters shown on the page while a video is not playing.
for v in countdown planets; do
    ffmpeg -v error -y -ss 0.6 -i "$out/$v.mp4" -frames:v 1 -compression_level 9 "$out/$v-poster.png"
done
ls -l "$out"
