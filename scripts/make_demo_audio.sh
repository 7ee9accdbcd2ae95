#!/bin/sh
# Makes the demo book's audio clips (content/demo/audio/clips): narrations spoken by espeak-ng,
# effects and loops synthesised by FFmpeg, all Ogg Vorbis, mono, 22050 Hz, low bitrate, so the
# whole folder stays well under 1 MB. Needs espeak-ng and ffmpeg (scripts/deps/media.txt).
# The catalogue that names them, content/demo/audio/items.json, is kept by hand.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/content/demo/audio/clips"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

encode() {  # encode <input args...> -- <name>: any FFmpeg input to clips/<name>.ogg
    name=$1
    shift
    ffmpeg -v error -y "$@" -ac 1 -ar 22050 -c:a libvorbis -q:a 0 "$out/$name.ogg"
}

synth() {  # synth <name> <seconds> <expression of t>
    expr=$(printf '%s' "$3" | sed 's/,/\\,/g')  # commas inside a filter argument are escaped
    encode "$1" -f lavfi -i "aevalsrc=$expr:s=22050:d=$2"
}

speak() {  # speak <name> <text>
    espeak-ng -v en-us -s 150 -w "$tmp/$1.wav" "$2"
    encode "$1" -i "$tmp/$1.wav"
}

# Narrations of the three models of the demo pages, and the two field-trip descriptions.
speak narration-dinosaur "This is a Triceratops. It had three horns on its face and a big bony frill, and it ate plants."
speak narration-volcano "This is a volcano. Hot melted rock called magma rises from deep inside the Earth and bursts out as lava."
speak narration-rocket "This is a rocket. Its engines push hot gas down, and that push lifts it up into space."
speak narration-fish "Look! Your fish is wearing your colours. Colour it some more, and show me again!"
speak mars-description "Mars is the fourth planet from the Sun. It is red because its dust has rust in it."
speak moon-description "The Moon is Earth's only natural satellite. Astronauts first walked on it in nineteen sixty nine."

# Effects.
synth click 0.08 "0.6*sin(2*PI*1200*t)*exp(-60*t)"
synth pop 0.15 "0.8*sin(2*PI*(600-2500*t)*t)*exp(-30*t)"
synth drip 0.2 "0.6*sin(2*PI*(1800-4000*t)*t)*exp(-35*t)"
encode woosh -f lavfi -i "anoisesrc=d=0.9:c=pink:a=0.4:r=22050" -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(700+900*t)*t):s=22050:d=0.9" \
    -filter_complex "[0]bandpass=f=1500:w=1200[n];[n][1]amix=inputs=2,afade=t=in:d=0.2,afade=t=out:st=0.5:d=0.4"
encode vortex -f lavfi -i "anoisesrc=d=1.5:c=brown:a=0.6:r=22050" -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(320-120*t)*t):s=22050:d=1.5" \
    -filter_complex "[0]tremolo=f=6:d=0.7[n];[n][1]amix=inputs=2,afade=t=in:d=0.3,afade=t=out:st=1.1:d=0.4"

# Loops: every partial completes whole cycles in the loop's length, so the seam does not click.
synth space-drone 4 "0.25*sin(2*PI*55*t)+0.15*sin(2*PI*82.5*t)*(0.6+0.4*sin(2*PI*0.25*t))+0.08*sin(2*PI*165*t)"
synth neptune-ambience 4 "0.22*sin(2*PI*40*t)+0.12*sin(2*PI*60.25*t)*(0.5+0.5*sin(2*PI*0.5*t))+0.05*sin(2*PI*320*t)*(0.5+0.5*sin(2*PI*0.25*t))"
synth lab-hum 3 "0.14*sin(2*PI*120*t)+0.06*sin(2*PI*240*t)+0.03*sin(2*PI*360*t)*(0.5+0.5*sin(2*PI*t))"
synth cave-music 4 "(0.12*sin(2*PI*220*t)+0.1*sin(2*PI*261.75*t)+0.1*sin(2*PI*329.5*t))*(0.55+0.45*sin(2*PI*0.25*t))"
synth drip-loop 2 "0.5*sin(2*PI*(1500+400*floor(t/0.5)-3000*mod(t,0.5))*mod(t,0.5))*exp(-40*mod(t,0.5))"
# The mountains page: wind through the valleys, gusting twice a loop, and a bell-like chime.
encode mountain-wind -f lavfi -i "anoisesrc=d=4:c=pink:a=0.5:r=22050" \
    -af "bandpass=f=500:w=700,volume='0.55+0.45*sin(2*PI*0.5*t)':eval=frame"
synth chime 1.6 "(0.45*sin(2*PI*880*t)*exp(-2.5*t)+0.22*sin(2*PI*1318.5*t)*exp(-3.5*t)+0.12*sin(2*PI*2205*t)*exp(-5*t))*(1-exp(-400*t))"
synth safari-music 4 "0.3*sin(2*PI*if(lt(mod(t,1),0.5),392,440)*t)*exp(-9*mod(t,0.5))+0.25*sin(2*PI*80*t)*exp(-25*mod(t,1))"

du -sh "$out"
