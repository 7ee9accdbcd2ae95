#!/usr/bin/env bash
# Runs the demo book headless, several times:
#  1. the journey: the book as a child uses it, in one run recorded with its sound (out/demo.mp4)
#     from the splash and the permission gate (the camera refused once) through the menus (a parent signs in on a local
#     store and picks a child, then the headset) to the AR scene, where a synthetic camera looks
#     at the pages in turn and the gaze chooses: the dinosaur page's intro and its AR/VR choice,
#     the garden page's models, the coloring page (the fish in the child's colours), the rocket
#     page and its portal into the visit to Neptune, and back to the page; the progress the run
#     recorded is printed by `arbook family progress`, a contact sheet shows a frame per screen
#     (out/demo-sheet.png) and every frame is checked to show something;
#  2. the AR scene driven by its replay script: found and lost pages, intros, gaze clicks;
#  3. the experiences pages driven by theirs: models grow in and narrate, sounds, a popup;
#  4. the way in: start-up, the permission gate, sign-in and the menus, into the AR scene, and a
#     start where the camera is refused once; the main menu in the headset, chosen from by gaze;
#  5. the coloring page: the synthetic camera looks at the page a child colored, the gaze selects
#     it, and the fish grows out of the page in the child's colours; the child colors more and
#     shows it again; recorded to video, with stills of the moment and the captures themselves;
#  6. the video page: the gaze plays the page's two videos one after the other, with their sound,
#     and then its rocket launch timeline; recorded to video with the sound in it;
#  7. the visit to Neptune through the rocket page's portal, and back, in headset, mono and mixed
#     mode; the headset run recorded to video;
#  8. the AR overlays: a found page shows its particle effect and back button, its intro asks
#     for the AR/VR choice buttons, the gaze on VR plays the portal's transition (it grows and
#     fills the view, then the screen fades and the scene opens again), and the gaze on the back
#     button returns to the menu; recorded to video, with stills;
#  9. the world page: the gaze spins the globe through the page's timeline item, then steps
#     through the 360 window into the 360 video, where a scripted head looks at each face of the
#     colour cube in turn; back on the page when the video ends; recorded, with a still of each
#     face the head looks at, checked against the face's colour;
# 10. the lab page: the lab portal leads to the lab video scene, where the recorded experiment
#     plays with its caption timeline, then on to the lab hub, whose picture frame opens the
#     compass 360 video; the head looks round and down at the back button, back to the page;
#     then the lab page's second portal, into the video room: the gaze plays one screen, then
#     another, which stops the first; down at the back button, back to the page;
# 11. the space pages: Jupiter grows and turns beside its information panel, whose text the gaze
#     changes to Io's and Europa's; the planets of the solar system grow in, orbit and spin; the
#     Earth turns on its globe while nature and animals pop up on it; a landscape rises from its
#     contour map to chimes; a star burns with its corona, flare, jets, disk and prominences;
#     recorded to video with its sound, with a still of the star;
# 12. the parent portal in headless Chromium: sign-up, two children, sign-in again, and the step
#     the app records shown on the open page; screenshots at desktop and phone widths;
# 13. four field trips, each through its page's portal and back: the cave in headset mode (the
#     stalactites grow and drip), the safari (the lion and the zebra perform while the gaze rests
#     on them), Mars (the rover drives round over the rocks) and the night sky (the Great Bear
#     and Orion light up and say their names); recorded to video with their sound, with stills.
# Then prints a short summary of what happened and where the outputs are.
set -euo pipefail
arbook=${1:-build/release/apps/arbook/arbook}
mkdir -p out
# The journey (scripts/make_journey.py wrote its input, its camera path and the AR scene's pages).
journey=out/demo-journey
rm -rf "$journey" && mkdir -p "$journey"
echo 'demo-password-1' | "$arbook" family --store "$journey/store.sqlite3" add-parent parent@example.com >/dev/null
for child in Ann Ben; do "$arbook" family --store "$journey/store.sqlite3" add-child parent@example.com "$child" >/dev/null; done
ARBOOK_DEMO_PASSWORD=demo-password-1 "$arbook" play content/demo --cloud "local:$journey/store.sqlite3" \
  --data "$journey/persist" --input content/demo/input/journey.json --permissions camera=deny+grant \
  --tracker opencv --camera synthetic:content/demo/camera/journey_path.json \
  --frames 5030 --size 1280x720 --log out/demo.jsonl --record out/demo.mp4 "${@:2}"
"$arbook" family --store "$journey/store.sqlite3" progress > out/demo-progress.txt
# The book to print and point a webcam at (--camera device:0): every page at its printed size.
"$arbook" book print content/demo -o out/demo-book.pdf > out/demo-book.txt
python3 scripts/check_recording.py out/demo.mp4 --longest-flat 1.5 > out/demo-check.txt
python3 scripts/contact_sheet.py out/demo.mp4 out/demo.jsonl out/demo-sheet.png \
  "The permission gate|Permission popup shown|40" "Sign-in|Scene loaded: MainMenu|50" \
  "Picking a child|Adding child|40" "Into the headset|Scene loaded: MainMenu|300" \
  "The intro page|Narrator: the dinosaur wakes up|70" \
  "AR or VR? The gaze picks VR|Narrator: the dinosaur looks around|35" "The VR transition|Narrator: the dinosaur roars|0" \
  "The garden page|Model Volcano grew in|40" "The coloring page|Fish: the fish swims|40" \
  "The rocket page and its portal|Narrator: the rocket appears|90" "Neptune|Narrator: Welcome to Neptune|240" \
  "Back on the page|Scene loaded: AR_Main#3|90"
"$arbook" play content/demo --scene scenes/AR_Main.scene.json \
  --tracker replay:content/demo/tracker/ARDemo.replay.json \
  --frames 1200 --no-render --log out/demo-ar.jsonl
"$arbook" play content/demo --scene scenes/ExperiencesDemo.scene.json \
  --tracker replay:content/demo/tracker/Experiences.replay.json \
  --frames 2240 --no-render --log out/demo-pages.jsonl
# The way in: splash, permission gate, main menu (a parent signs in on a local store and picks
# a child, then the phone screen), the AR scene; then a second start where the camera is refused
# once and the popup's "I Understand" leads on. Both runs go into out/demo-start.mp4.
start=out/demo-start
rm -rf "$start" && mkdir -p "$start"
echo 'demo-password-1' | "$arbook" family --store "$start/store.sqlite3" add-parent parent@example.com >/dev/null
for child in Ann Ben; do "$arbook" family --store "$start/store.sqlite3" add-child parent@example.com "$child" >/dev/null; done
ARBOOK_DEMO_PASSWORD=demo-password-1 "$arbook" play content/demo --cloud "local:$start/store.sqlite3" \
  --data "$start/persist" --input content/demo/input/start.json \
  --tracker opencv --camera synthetic:content/demo/camera/demo_path.json \
  --frames 620 --size 1280x720 --log out/demo-start.jsonl --record "$start/signin.mp4" \
  --screenshot-at 350:out/demo-menu.png
"$arbook" play content/demo --permissions camera=deny+grant --data "$start/persist-refused" \
  --input content/demo/input/start-refused.json --frames 420 --size 1280x720 \
  --log out/demo-start-refused.jsonl --record "$start/refused.mp4"
"$arbook" play content/demo --data "$start/persist-portrait" --frames 330 --size 720x1280 \
  --screenshot-at 100:out/demo-splash-portrait.png --screenshot-at 320:out/demo-menu-portrait.png >/dev/null
printf "file '%s'\nfile '%s'\n" "$PWD/$start/signin.mp4" "$PWD/$start/refused.mp4" > "$start/list.txt"
ffmpeg -loglevel error -y -f concat -safe 0 -i "$start/list.txt" -c copy out/demo-start.mp4
# The main menu with the phone in the headset: the gaze lights the phone picture for a moment, then
# rests on the book picture until the reticle has filled, and the AR scene opens in the headset.
rm -rf out/demo-headset-menu && mkdir -p out/demo-headset-menu
"$arbook" play content/demo --scene MainMenu --display-mode headset --dpi 190 \
  --cloud local:out/demo-headset-menu/store.sqlite3 --data out/demo-headset-menu/persist \
  --tracker opencv --camera synthetic:content/demo/camera/demo_path.json \
  --input content/demo/input/headset-menu.json --frames 330 --size 1280x720 --log out/demo-headset-menu.jsonl \
  --record out/demo-headset-menu.mp4 --screenshot-at 100:out/demo-headset-menu-phone.png \
  --screenshot-at 190:out/demo-headset-menu-book.png >/dev/null
# The coloring page: the gaze selects the colored page and the fish grows in its colours; the
# page is taken away, colored more, and shown again.
"$arbook" play content/demo --scene scenes/ColoringDemo.scene.json \
  --tracker opencv --camera synthetic:content/demo/camera/coloring_path.json \
  --frames 1080 --size 1280x720 --log out/demo-coloring.jsonl \
  --record out/demo-coloring.mp4 \
  --screenshot-at 450:out/demo-coloring.png --screenshot-at 1000:out/demo-coloring-more.png
# What the fish wore: the camera frames of the two selections, captured the way the app does.
rm -rf out/demo-coloring-frames out/demo-coloring-capture
"$arbook" targets render content/demo/camera/coloring_stills.json -o out/demo-coloring-frames >/dev/null
"$arbook" targets capture content/demo/packaged/Vuforia/ColoringBook.xml --target coloring1 \
  --region 0.083333,0.2,0.916667,0.8 out/demo-coloring-frames/frame_0000.png \
  out/demo-coloring-frames/frame_0001.png -o out/demo-coloring-capture >/dev/null
# The video page: a synthetic camera looks at page 3; the gaze rests on each item in turn.
"$arbook" play content/demo --scene scenes/ExperiencesDemo.scene.json \
  --tracker opencv --camera synthetic:content/demo/camera/video_path.json \
  --frames 1410 --size 1280x720 --log out/demo-video.jsonl \
  --record out/demo-video.mp4
# The visit to Neptune: the camera looks at the rocket page, the gaze rests on its portal, and
# the child steps into the VR scene; the scripted head looks round Neptune and Triton while the
# tour is narrated, then down at the floating back button, and the child is back on the page.
# In headset mode (two eye views through the viewer's lens; recorded), in mono mode, and in
# mixed mode (the headset warning before and after the visit).
vr=(content/demo --scene AR_Main --tracker opencv --camera synthetic:content/demo/camera/vr_path.json
    --input content/demo/input/vr-visit.json --dpi 190)
"$arbook" play "${vr[@]}" --display-mode headset --frames 1800 --size 1280x720 \
  --log out/demo-vr.jsonl --record out/demo-vr.mp4
"$arbook" play "${vr[@]}" --display-mode mono --frames 1800 --no-render --log out/demo-vr-mono.jsonl
"$arbook" play "${vr[@]}" --display-mode mixed --frames 1000 --size 1280x720 --log out/demo-vr-mixed.jsonl \
  --screenshot-at 700:out/demo-vr-mixed-warning.png
# The AR overlays: page effect and back button, the choice buttons, the transition, back to the menu.
rm -rf out/demo-overlays
"$arbook" play content/demo --scene AR_Main --data out/demo-overlays/persist \
  --tracker opencv --camera synthetic:content/demo/camera/overlays_path.json \
  --frames 720 --size 1280x720 --log out/demo-overlays.jsonl --record out/demo-overlays.mp4 \
  --screenshot-at 110:out/demo-overlays-buttons.png --screenshot-at 250:out/demo-overlays-transition.png
# The world and lab pages (scripts/make_lab_demo.sh made their scenes, clips and inputs).
faces=(FRONT:732 RIGHT:834 BACK:936 LEFT:1038 UP:1140 DOWN:1242)
shots=()
for f in "${faces[@]}"; do shots+=(--screenshot-at "${f#*:}:out/demo-360-$(echo "${f%%:*}" | tr A-Z a-z).png"); done
"$arbook" play content/demo --scene AR_Lab --tracker opencv --camera synthetic:content/demo/camera/world_path.json \
  --input content/demo/input/world-visit.json --frames 1560 --size 1280x720 --log out/demo-world.jsonl \
  --record out/demo-world.mp4 --screenshot-at 150:out/demo-world-spin.png "${shots[@]}"
"$arbook" play content/demo --scene AR_Lab --tracker opencv --camera synthetic:content/demo/camera/lab_path.json \
  --input content/demo/input/lab-visit.json --frames 1780 --size 1280x720 --log out/demo-lab.jsonl \
  --record out/demo-lab.mp4 --screenshot-at 650:out/demo-lab-video.png --screenshot-at 1000:out/demo-lab-hub.png
# The video room (scripts/make_video_room.py): from its portal on the lab page, the head turns to
# the left screen, which plays, then to the right one, which takes over; down at the back button.
"$arbook" play content/demo --scene AR_Lab --tracker opencv --camera synthetic:content/demo/camera/videoroom_path.json \
  --input content/demo/input/videoroom-visit.json --frames 1200 --size 1280x720 --log out/demo-videoroom.jsonl \
  --record out/demo-videoroom.mp4 --screenshot-at 72:out/demo-videoroom-portal.png \
  --screenshot-at 732:out/demo-videoroom-planets.png --screenshot-at 980:out/demo-videoroom-beaker.png
# The space pages: a synthetic camera looks at each of the five in turn.
"$arbook" play content/demo --scene scenes/SpaceDemo.scene.json \
  --tracker opencv --camera synthetic:content/demo/camera/space_path.json \
  --frames 2610 --size 1280x720 --log out/demo-space.jsonl \
  --record out/demo-space.mp4 \
  --screenshot-at 2420:out/demo-space-star.png --screenshot-at 1380:out/demo-space-globe.png
# The parent portal in headless Chromium: a parent signs up, adds two children, signs out and in,
# the app records a step and the open page shows it; screenshots at desktop and phone widths.
# Skipped, with the reason, where no browser or driver can be had.
rm -rf out/demo-portal
portal_walk=0
tests/portal/browser/walk.sh "$arbook" content/demo out/demo-portal >out/demo-portal.txt 2>&1 || portal_walk=$?
if [ "$portal_walk" != 0 ] && [ "$portal_walk" != 77 ]; then
  tail -20 out/demo-portal.txt
  echo "demo: the parent portal's browser walk FAILED (out/demo-portal.txt)"
  exit 1
fi
# Field trips (scripts/make_fieldtrip_scenes.py made their scenes, camera paths and head paths):
# the page with the trip's portal in the middle of the view, the trip, down at the back button.
# The cave through the headset's two eyes and lens, the others with the phone's one camera.
trips=("cave 2140 headset 1000:grow 1700:drips" "safari 1840 mono 855:lion 1335:zebra"
       "mars 1840 mono 800:start 1250:drive" "nightsky 1900 mono 1130:bear 1580:orion")
for t in "${trips[@]}"; do
  read -r key frames mode stills <<<"$t"
  shots=()
  for s in $stills; do shots+=(--screenshot-at "${s%%:*}:out/demo-trip-$key-${s#*:}.png"); done
  "$arbook" play content/demo --scene AR_Main --tracker opencv --dpi 190 --display-mode "$mode" \
    --camera "synthetic:content/demo/camera/trip_${key}_path.json" --input "content/demo/input/trip-$key.json" \
    --frames "$frames" --size 1280x720 --log "out/demo-trip-$key.jsonl" --record "out/demo-trip-$key.mp4" "${shots[@]}"
done
echo
python3 - <<'PY'
import json, collections
for path, title in (("out/demo.jsonl", "the journey"), ("out/demo-ar.jsonl", "AR replay run"),
                    ("out/demo-pages.jsonl", "pages replay run"),
                    ("out/demo-video.jsonl", "video page run"),
                    ("out/demo-start.jsonl", "start-up and menus run"),
                    ("out/demo-start-refused.jsonl", "camera refused once run"),
                    ("out/demo-coloring.jsonl", "coloring run"),
                    ("out/demo-vr.jsonl", "VR visit in headset mode"), ("out/demo-vr-mono.jsonl", "VR visit in mono mode"),
                    ("out/demo-vr-mixed.jsonl", "VR visit in mixed mode, its headset warning"),
                    ("out/demo-overlays.jsonl", "AR overlays run"),
                    ("out/demo-world.jsonl", "world page and its 360 video"),
                    ("out/demo-lab.jsonl", "lab page, lab video, hub and 360 video"),
                    ("out/demo-videoroom.jsonl", "lab page and the video room"),
                    ("out/demo-space.jsonl", "space pages run"),
                    ("out/demo-trip-cave.jsonl", "field trip to the cave, in headset mode"),
                    ("out/demo-trip-safari.jsonl", "field trip to the safari"),
                    ("out/demo-trip-mars.jsonl", "field trip to Mars"),
                    ("out/demo-trip-nightsky.jsonl", "field trip to the night sky")):
    levels = collections.Counter()
    lines = []
    for line in open(path):
        e = json.loads(line)
        levels[e["level"]] += 1
        lines.append(f'  frame {e["frame"]:>5}  {e["level"]:<7} {e["message"]}')
    print(f"demo, {title}: {path}: " + ", ".join(f"{n} {k}" for k, n in sorted(levels.items())))
    print("\n".join(lines[:30]))
    if len(lines) > 30:
        print(f"  ... {len(lines) - 30} more lines in {path}")
# Inside the 360 video each still must show the face the head looks at (sampled above and left of its label).
faces = {"front": (0xD0, 0x30, 0x30), "right": (0x20, 0xB0, 0x40), "back": (0x30, 0x40, 0xD0),
         "left": (0xE0, 0xC0, 0x20), "up": (0x20, 0xC0, 0xD0), "down": (0xC0, 0x30, 0xC0)}
import subprocess
seen = []
for face in faces:
    rgb = subprocess.run(["ffmpeg", "-v", "error", "-i", f"out/demo-360-{face}.png", "-vf", "crop=8:8:296:156,scale=1:1",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    nearest = min(faces, key=lambda f: sum(abs(a - b) for a, b in zip(faces[f], rgb)))
    seen.append(f"{face}: {'shown' if nearest == face else 'MISSING, ' + nearest + ' shown'}")
print("demo, 360 video: the face in view, per head pose: " + ", ".join(seen))
# The video room must have been entered from the page, played two screens in turn and left for the page.
loaded = [json.loads(l)["message"] for l in open("out/demo-videoroom.jsonl")]
played = [m.split(" screenis playing")[0] for m in loaded if m.endswith("is playing: True")]
scenes = [m for m in loaded if m.startswith("Scene loaded: ")]
went = scenes == ["Scene loaded: AR_Lab", "Scene loaded: VideoRoom", "Scene loaded: AR_Lab"] and len(played) == 2
print("demo, video room: " + ("from the page, the screens played in turn: " + ", ".join(played) + ", and back"
                              if went else "NOT VISITED: " + ", ".join(scenes + played)))
if not went:
    raise SystemExit(1)
# Each field trip must have been entered from its page and left for the page again.
for key, scene in (("cave", "Cave"), ("safari", "Safari"), ("mars", "Mars"), ("nightsky", "NightSky")):
    loaded = [json.loads(l)["message"] for l in open(f"out/demo-trip-{key}.jsonl")]
    loaded = [m for m in loaded if m.startswith("Scene loaded: ")]
    went = f"Scene loaded: {scene}" in loaded and loaded.index(f"Scene loaded: {scene}") < len(loaded) - 1 \
        and loaded[-1] == "Scene loaded: AR_Main"
    print(f"demo, field trip to {scene}: " + ("from the page and back" if went else "NOT VISITED: " + ", ".join(loaded)))
    if not went:
        raise SystemExit(1)
PY
echo "demo: the journey (splash, gate, sign-in, a child picked, the headset, the dinosaur, garden, coloring and" \
  "rocket pages, Neptune and back) is recorded in out/demo.mp4 with its sound, log out/demo.jsonl;" \
  "one frame per screen: out/demo-sheet.png; $(cat out/demo-check.txt)"
echo "demo: the book to print, every page at its printed size on an A4 sheet: out/demo-book.pdf ($(cat out/demo-book.txt))"
echo "demo: the progress the journey recorded, as arbook family progress prints it (out/demo-progress.txt):"
sed 's/^/  /' out/demo-progress.txt
echo "demo: start-up, the permission gate and the menus are in out/demo-start.mp4 (both runs);" \
  "stills: out/demo-menu.png, out/demo-splash-portrait.png, out/demo-menu-portrait.png"
echo "demo: the main menu in the headset (the gaze lights a picture, the reticle fills, the book opens) is in" \
  "out/demo-headset-menu.mp4; stills: out/demo-headset-menu-phone.png, out/demo-headset-menu-book.png"
echo "demo: the coloring run is recorded in out/demo-coloring.mp4 (stills out/demo-coloring.png and" \
  "out/demo-coloring-more.png; what the fish wore in out/demo-coloring-capture/)"
echo "demo: the video page run is recorded in out/demo-video.mp4 with its sound"
echo "demo: the visit to Neptune in headset mode is recorded in out/demo-vr.mp4 (log out/demo-vr.jsonl);" \
  "the headset warning of mixed mode: out/demo-vr-mixed-warning.png"
echo "demo: the AR overlays (page effect, back button, choice buttons, the portal transition) are in" \
  "out/demo-overlays.mp4; stills: out/demo-overlays-buttons.png, out/demo-overlays-transition.png"
echo "demo: the world page and its 360 video are recorded in out/demo-world.mp4 (the globe: out/demo-world-spin.png;" \
  "each face looked at: out/demo-360-*.png); the lab visit in out/demo-lab.mp4 (out/demo-lab-video.png, out/demo-lab-hub.png)"
echo "demo: the video room, through its portal on the lab page and back, is recorded in out/demo-videoroom.mp4" \
  "(the portal: out/demo-videoroom-portal.png; the screens playing: out/demo-videoroom-planets.png," \
  "out/demo-videoroom-beaker.png)"
echo "demo: the space pages (Jupiter and its panel, the solar system, the globe's pop-ups, the rising" \
  "landscape, the star) are in out/demo-space.mp4 with their sound; stills: out/demo-space-star.png," \
  "out/demo-space-globe.png"
if [ "$portal_walk" = 0 ]; then
  echo "demo: the parent portal, walked in headless Chromium (out/demo-portal.txt): sign-in, children and a" \
    "child's progress at desktop and phone widths in out/demo-portal/*.png"
else
  echo "demo: the parent portal's browser walk was skipped: $(grep -m1 SKIPPED out/demo-portal.txt)"
fi
echo "demo: four field trips from their pages and back, recorded with their sound in out/demo-trip-cave.mp4" \
  "(headset mode), out/demo-trip-safari.mp4, out/demo-trip-mars.mp4 and out/demo-trip-nightsky.mp4;" \
  "stills: out/demo-trip-*.png"
