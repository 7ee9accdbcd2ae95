#!/bin/sh
# Makes the field trips' audio clips (content/demo/audio/clips/trips): the guide's lines and the
# trips' narrations spoken by espeak-ng, animal calls, chimes, whooshes and the rocket's sounds
# synthesised by FFmpeg; Ogg Vorbis, mono, 22050 Hz, low bitrate. The catalogue entries that name
# them are written by scripts/make_fieldtrip_scenes.py. Needs espeak-ng and ffmpeg.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/content/demo/audio/clips/trips"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

encode() {  # encode <name> <input args...>: any FFmpeg input to clips/trips/<name>.ogg
    name=$1
    shift
    ffmpeg -v error -y "$@" -ac 1 -ar 22050 -c:a libvorbis -q:a 0 "$out/$name.ogg"
}

synth() {  # synth <name> <seconds> <expression of t>
    expr=$(printf '%s' "$3" | sed 's/,/\\,/g')
    encode "$1" -f lavfi -i "aevalsrc=$expr:s=22050:d=$2"
}

speak() {  # speak <name> <text>: a warm, slow guide's voice
    espeak-ng -v en-us+f3 -s 140 -p 55 -w "$tmp/$1.wav" "$2"
    encode "$1" -i "$tmp/$1.wav"
}

# The cave.
speak cave-1 "Welcome to the cave! Listen. Drip, drip, drip."
speak cave-2 "Water seeps through the rock above us, carrying tiny bits of stone."
speak cave-3 "Each drop leaves a little stone behind, and over thousands of years a stalactite grows down from the ceiling."
speak cave-4 "Look! The drips are falling from their tips."
speak cave-5 "When you are ready, look down at the arrow to go back to your book."
# The safari.
speak safari-intro "Welcome to the savanna! Look at an animal to meet it."
speak guide-lion "This is a lion. Lions live together in families called prides."
speak guide-zebra "Zebras have stripes, and no two zebras have the same pattern."
speak guide-elephant "The elephant is the biggest animal on land. It uses its trunk like a hand."
encode lion -f lavfi -i "anoisesrc=d=1.6:c=brown:a=0.9:r=22050" -f lavfi \
    -i "aevalsrc=0.5*sin(2*PI*(90+40*sin(2*PI*2*t))*t):s=22050:d=1.6" \
    -filter_complex "[0]lowpass=f=500[n];[n][1]amix=inputs=2,afade=t=in:d=0.15,afade=t=out:st=0.9:d=0.7,volume=2.2"
synth zebra 1.0 "0.5*sin(2*PI*(700+300*sin(2*PI*9*t))*t)*(0.6+0.4*sin(2*PI*3*t))*exp(-1.5*t)"
synth elephant 1.4 "0.45*sin(2*PI*(420+240*t)*t)*(1-exp(-12*t))*exp(-1.2*t)+0.15*sin(2*PI*(840+480*t)*t)*exp(-2*t)"
# Mars and the Moon.
speak mars-rover "This rover is a robot explorer. It drives over the rocks, looking for clues about water."
speak moon-hello "Hello from the Moon! There is no air here, so the sky is black, even in the day."
# The launch.
speak launch-1 "Welcome to the launch pad! This rocket is going to space."
speak launch-2 "The engines are warming up. Can you hear the rumble?"
speak launch-3 "Ten. Nine. Eight. Seven. Six. Five. Four. Three. Two. One."
speak launch-4 "Lift off! The rocket pushes hot gas down, and that push lifts it up, up, up."
encode launch-wind -f lavfi -i "anoisesrc=d=4:c=pink:a=0.25:r=22050" -af "lowpass=f=700,afade=t=in:d=0.3"
synth rocket-spawn 0.6 "0.4*sin(2*PI*(500+900*t)*t)*exp(-5*t)"
encode rocket-buildup -f lavfi -i "anoisesrc=d=30:c=brown:a=0.7:r=22050" -af "lowpass=f=260,volume='0.2+0.8*t/30':eval=frame"
encode rocket-launch -f lavfi -i "anoisesrc=d=14:c=brown:a=0.95:r=22050" -f lavfi -i "anoisesrc=d=14:c=pink:a=0.4:r=22050" \
    -filter_complex "[0]lowpass=f=400[a];[1]bandpass=f=1200:w=900[b];[a][b]amix=inputs=2,afade=t=out:st=8:d=6,volume=2"
# The descent.
speak descent-1 "We are coming home from space, inside our capsule. Look out of the window!"
speak descent-2 "Far below is the Earth, our home planet."
speak descent-3 "Pop! The parachute is open. It slows us down."
speak descent-4 "Down we float, gently, toward the blue ocean."
encode descent-wind -f lavfi -i "anoisesrc=d=4:c=pink:a=0.3:r=22050" -af "bandpass=f=500:w=400"
# The night sky.
speak sky-intro "Look up at the stars! Look at a group of stars to hear its name."
speak sky-bear "The Great Bear. Its seven bright stars make a giant spoon."
speak sky-orion "Orion, the hunter, with three stars in his belt."
speak sky-cassiopeia "Cassiopeia, the queen. Her stars make a big letter W."
speak sky-swan "The Swan, flying along the Milky Way."
synth chime-1 1.2 "0.35*sin(2*PI*880*t)*exp(-3*t)+0.2*sin(2*PI*1320*t)*exp(-4*t)"
synth chime-2 1.2 "0.35*sin(2*PI*988*t)*exp(-3*t)+0.2*sin(2*PI*1482*t)*exp(-4*t)"
synth chime-3 1.2 "0.35*sin(2*PI*1175*t)*exp(-3*t)+0.2*sin(2*PI*1762*t)*exp(-4*t)"
synth chime-4 1.2 "0.35*sin(2*PI*1319*t)*exp(-3*t)+0.2*sin(2*PI*1978*t)*exp(-4*t)"
# The starburst.
speak burst-1 "This little star is a white dwarf. Watch it glow and pulse."
speak burst-2 "Stars are born in giant clouds of gas and dust, like the colours all around you."
speak burst-3 "Boom! A starburst! New stars light up the cloud."
synth burst 2.5 "0.6*sin(2*PI*(60+30*exp(-2*t))*t)*exp(-1.6*t)+0.25*sin(2*PI*180*t)*exp(-3*t)"
# The gallery.
speak gallery-1 "Welcome to the space gallery! Here come the photos."
speak gallery-2 "Each one was taken by astronauts and space machines."
speak gallery-3 "Which one do you like best?"
encode whoosh -f lavfi -i "anoisesrc=d=0.7:c=pink:a=0.4:r=22050" -af "bandpass=f=1800:w=1500,afade=t=in:d=0.25,afade=t=out:st=0.35:d=0.35"

du -sh "$out"
