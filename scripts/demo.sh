#!/usr/bin/env bash
# Runs the demo book headless: the AR scene driven by its replay script, recorded to video with
# its sound, then prints a short summary of what happened and where the outputs are.
set -euo pipefail
arbook=${1:-build/release/apps/arbook/arbook}
mkdir -p out
"$arbook" play content/demo --scene scenes/AR_Main.scene.json \
  --tracker replay:content/demo/tracker/ARDemo.replay.json \
  --frames 1200 --size 1280x720 --log out/demo.jsonl \
  --record out/demo.mp4 --audio-out out/demo.wav "${@:2}"
echo
echo "demo: log written to out/demo.jsonl ($(wc -l < out/demo.jsonl) lines)"
echo "demo: recording in out/demo.mp4, sound in out/demo.wav"
python3 - <<'PY'
import json, collections
levels = collections.Counter()
lines = []
for line in open("out/demo.jsonl"):
    e = json.loads(line)
    levels[e["level"]] += 1
    lines.append(f'  frame {e["frame"]:>5}  {e["level"]:<7} {e["message"]}')
print("demo: " + ", ".join(f"{n} {k}" for k, n in sorted(levels.items())))
print("\n".join(lines[:40]))
if len(lines) > 40:
    print(f"  ... {len(lines) - 40} more lines in out/demo.jsonl")
PY
