#!/usr/bin/env python3
"""A contact sheet of a recorded run: one labelled frame per scene or page, found in the run's log.

  contact_sheet.py VIDEO LOG OUT.png [--columns N] SHOT...

Each SHOT is "Label|message|offset": the frame where the log's message first starts with
`message` (for "message#2", its second time), plus `offset` frames; a bare number as the message
is that frame itself. The run's frames are 1-based as in the log, the video's are 0-based at the
run's frame rate. Exits 1 naming the shot when the log never says its message, so a journey that
no longer reaches a screen fails its sheet.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

LABEL_HEIGHT = 40
WIDTH, HEIGHT = 480, 270


def font():
    for name in ("Andika:bold", "Quicksand:bold", "DejaVu Sans:bold"):
        path = subprocess.run(["fc-match", "-f", "%{file}", name], capture_output=True, text=True).stdout
        if path and os.path.exists(path):
            return path
    return ""


def frame_rate(video):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=r_frame_rate",
                          "-of", "csv=p=0", video], capture_output=True, text=True, check=True).stdout.strip()
    num, _, den = out.partition("/")
    return float(num) / float(den or 1)


def find_frame(log, message, offset):
    if message.isdigit():
        return int(message) + offset
    text, _, nth = message.partition("#")
    nth = int(nth or 1)
    for e in log:
        if e["message"].startswith(text):
            nth -= 1
            if nth == 0:
                return max(1, e["frame"]) + offset
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("video")
    ap.add_argument("log")
    ap.add_argument("out")
    ap.add_argument("--columns", type=int, default=4)
    ap.add_argument("shots", nargs="+")
    a = ap.parse_args()
    with open(a.log) as f:
        log = [json.loads(line) for line in f if line.strip()]
    rate = frame_rate(a.video)
    fontfile = font()
    work = tempfile.mkdtemp(prefix="contact-sheet-")
    try:
        for i, shot in enumerate(a.shots):
            label, message, offset = shot.split("|")
            frame = find_frame(log, message, int(offset))
            if frame is None:
                print(f"contact sheet: the log {a.log} never says '{message}' (shot '{label}')", file=sys.stderr)
                return 1
            text = f"{i + 1}. {label}".replace("\\", "").replace(":", "\\:").replace("'", "")
            draw = (f"drawtext=text='{text}':x=10:y={HEIGHT + 9}:fontsize=22:fontcolor=0x203050"
                    + (f":fontfile='{fontfile}'" if fontfile else ""))
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-ss", f"{(frame - 1) / rate:.4f}", "-i", a.video,
                            "-frames:v", "1", "-vf",
                            f"scale={WIDTH}:{HEIGHT},pad={WIDTH}:{HEIGHT + LABEL_HEIGHT}:0:0:color=white,{draw}",
                            os.path.join(work, f"shot_{i:02d}.png")], check=True)
        rows = (len(a.shots) + a.columns - 1) // a.columns
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-framerate", "1", "-i", os.path.join(work, "shot_%02d.png"),
                        "-vf", f"tile={a.columns}x{rows}:padding=8:margin=8:color=0xE8EEF4", "-frames:v", "1", a.out],
                       check=True)
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
