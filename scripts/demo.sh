#!/usr/bin/env bash
# Runs the demo book headless, three times:
#  1. what the child sees: a synthetic camera looks at a printed page, the image tracker
#     recognises it in the camera frames, and the gaze grows the page's models one after the
#     other while they narrate; recorded to video with its sound;
#  2. the AR scene driven by its replay script: found and lost pages, intros, gaze clicks;
#  3. the experiences pages driven by theirs: models grow in and narrate, sounds, a popup.
# Then prints a short summary of what happened and where the outputs are.
set -euo pipefail
arbook=${1:-build/release/apps/arbook/arbook}
mkdir -p out
"$arbook" play content/demo --scene scenes/ExperiencesDemo.scene.json \
  --tracker opencv --camera synthetic:content/demo/camera/models_path.json \
  --frames 1140 --size 1280x720 --log out/demo.jsonl \
  --record out/demo.mp4 --audio-out out/demo.wav "${@:2}"
"$arbook" play content/demo --scene scenes/AR_Main.scene.json \
  --tracker replay:content/demo/tracker/ARDemo.replay.json \
  --frames 1200 --no-render --log out/demo-ar.jsonl
"$arbook" play content/demo --scene scenes/ExperiencesDemo.scene.json \
  --tracker replay:content/demo/tracker/Experiences.replay.json \
  --frames 2240 --no-render --log out/demo-pages.jsonl
echo
python3 - <<'PY'
import json, collections
for path, title in (("out/demo.jsonl", "camera run"), ("out/demo-ar.jsonl", "AR replay run"),
                    ("out/demo-pages.jsonl", "pages replay run")):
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
PY
echo "demo: the camera run is recorded in out/demo.mp4 with its sound in out/demo.wav"
