#!/usr/bin/env python3
"""Checks that a recorded run shows something all along and carries its sound.

  check_recording.py VIDEO [--longest-flat SECONDS] [--size WxH]

A frame is flat when its brightness varies by less than a few levels over the whole picture (a
black or one-colour screen). The screen fades between scenes are flat for a moment; a stretch
longer than --longest-flat seconds (default 1) is a screen that shows nothing, and fails the
check, as does a missing H.264 picture or AAC sound track, a track that stays silent, or a size
other than --size. Prints one line saying what it found.
"""
import argparse
import subprocess
import sys

FLAT_LEVELS = 10  # of 255: less between the darkest and the brightest pixel is a flat frame
SILENT_DB = -60   # a track whose loudest sample is quieter than this has nothing in it


def probe(video, stream, entries):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entries, "-of",
                          "csv=p=0", video], capture_output=True, text=True).stdout.strip()
    return out.split(",") if out else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("video")
    ap.add_argument("--longest-flat", type=float, default=1.0)
    ap.add_argument("--size", default="1280x720")
    a = ap.parse_args()
    picture = probe(a.video, "v:0", "stream=codec_name,width,height,r_frame_rate")
    sound = probe(a.video, "a:0", "stream=codec_name")
    problems = []
    if not picture or picture[0] != "h264":
        problems.append(f"the picture is {picture[0] if picture else 'missing'}, not H.264")
    elif f"{picture[1]}x{picture[2]}" != a.size:
        problems.append(f"the picture is {picture[1]}x{picture[2]}, not {a.size}")
    loudest = None
    if not sound or sound[0] != "aac":
        problems.append("there is no AAC sound track")
    else:
        levels = subprocess.run(["ffmpeg", "-v", "info", "-nostats", "-i", a.video, "-map", "0:a", "-af", "volumedetect",
                                 "-f", "null", "-"], capture_output=True, text=True).stderr
        for line in levels.splitlines():
            if "max_volume:" in line:
                loudest = float(line.split("max_volume:")[1].split()[0])
        if loudest is None or loudest < SILENT_DB:
            problems.append("the sound track is silent")
    num, _, den = (picture[3] if len(picture) > 3 else "60/1").partition("/")
    rate = float(num) / float(den or 1)
    stats = subprocess.run(["ffprobe", "-v", "error", "-f", "lavfi", "-i",
                            f"movie={a.video},signalstats", "-show_entries",
                            "frame_tags=lavfi.signalstats.YMIN,lavfi.signalstats.YMAX", "-of", "csv=p=0"],
                           capture_output=True, text=True, check=True).stdout.split()
    frames = flat = run = longest = longest_end = 0
    for i, line in enumerate(stats):
        low, high = (int(float(v)) for v in line.split(",")[:2])
        frames += 1
        if high - low < FLAT_LEVELS:
            flat += 1
            run += 1
            if run > longest:
                longest, longest_end = run, i
        else:
            run = 0
    if frames == 0:
        problems.append("no frames")
    elif longest / rate > a.longest_flat:
        problems.append(f"{longest / rate:.2f} s without a picture, up to {longest_end / rate:.2f} s")
    summary = (f"{a.video}: {frames} frames ({frames / rate:.1f} s), {flat} flat (the longest stretch "
               f"{longest / rate:.2f} s), picture {picture[0] if picture else 'none'}, sound {sound[0] if sound else 'none'}"
               + (f" (loudest {loudest:.1f} dB)" if loudest is not None else ""))
    if problems:
        print(summary + ": " + "; ".join(problems), file=sys.stderr)
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
