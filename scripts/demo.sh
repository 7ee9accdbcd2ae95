#!/usr/bin/env bash
# Runs the demo book headless and prints a short summary of what happened.
set -euo pipefail
arbook=${1:-build/release/apps/arbook/arbook}
mkdir -p out
"$arbook" play content/demo --log out/demo.jsonl "${@:2}"
echo
echo "demo: log written to out/demo.jsonl ($(wc -l < out/demo.jsonl) lines)"
python3 - <<'PY'
import json, collections
levels = collections.Counter()
firsts = []
for line in open("out/demo.jsonl"):
    e = json.loads(line)
    levels[e["level"]] += 1
    if len(firsts) < 25:
        firsts.append(f'  frame {e["frame"]:>5}  {e["level"]:<7} {e["message"]}')
print("demo: " + ", ".join(f"{n} {k}" for k, n in sorted(levels.items())))
print("\n".join(firsts))
PY

# The AR scene: the replay script brings the printed pages into view one after another.
"$arbook" play content/demo --scene scenes/AR_Main.scene.json \
  --tracker replay:content/demo/tracker/ARDemo.replay.json --frames 1120 --log out/demo-ar.jsonl
echo
echo "demo: AR scene log written to out/demo-ar.jsonl ($(wc -l < out/demo-ar.jsonl) lines)"
python3 - <<'PY'
import json
for line in open("out/demo-ar.jsonl"):
    e = json.loads(line)
    print(f'  frame {e["frame"]:>5}  {e["level"]:<7} {e["message"]}')
PY
