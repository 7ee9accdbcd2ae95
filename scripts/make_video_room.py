#!/usr/bin/env python3
"""Writes the demo book's video room: a VR scene with three screens, each showing the poster of one
of the book's short clips; the child chooses a screen by gaze and it plays its clip (any other
screen stops), while a quiet hum loops between plays. The room is reached through a portal on the
lab page, beside the lab portal, and its back button leads to that page again. Also writes the
posters (first frames of the clips, taken with ffmpeg), the portal's picture and the run's inputs.
Run after scripts/make_lab_scenes.py (it adds the portal to the lab page that script writes):
    python3 scripts/make_video_room.py
"""
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_lab_scenes as lab  # noqa: E402  the lab's VR frame, room and page layout
import make_vr_scenes as vr  # noqa: E402
from make_vr_scenes import comp, mesh, obj, write  # noqa: E402
from scene_doc import add_to_build_list  # noqa: E402

ROOM = "assets/videoroom"
SCENE = "VideoRoom"
# The screens, left to right: (name, clip, seconds into the clip for the poster, title).
SCREENS = [("Planets", "assets/video/planets.mp4", 0.3, "The planets"),
           ("Countdown", "assets/video/countdown.mp4", 1.0, "The countdown"),
           ("Experiment", "assets/lab/experiment.mp4", 3.0, "The fizzing beaker")]
SCREEN_YAW = 38  # the outer screens stand this far left and right of ahead
SCREEN_DIST = 3.4
SCREEN_W, SCREEN_H = 1.6, 0.9
SCREEN_Y = 0.2  # the screens' middle, a little above the eyes
PORTAL_AT = [0.07, 0.012, lab.CARD_Z]  # right of the lab portal's printed card


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)


def pictures():
    os.makedirs(os.path.join(vr.ROOT, ROOM), exist_ok=True)
    for name, clip, at, _ in SCREENS:
        ffmpeg("-ss", str(at), "-i", os.path.join(vr.ROOT, clip), "-frames:v", "1", "-vf", "scale=384:216",
               os.path.join(vr.ROOT, f"{ROOM}/poster-{name.lower()}.png"))
    # The portal: three little screens on a dark tile.
    boxes = ",".join(f"drawbox=x={x}:y=70:w=64:h=44:color={c}:t=fill"
                     for x, c in ((18, "0xE07A30"), (96, "0x3A8FE0"), (174, "0x8C4FD0")))
    font = subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans:bold"], capture_output=True, text=True).stdout
    ffmpeg("-f", "lavfi", "-i", "color=c=0x1E2433:s=256x256:d=1", "-vf",
           f"{boxes},drawbox=x=8:y=8:w=240:h=240:color=0xF2C14E:t=8,"
           f"drawtext=fontfile={font}:text=VIDEOS:fontsize=44:fontcolor=white:x=(w-tw)/2:y=150",
           "-frames:v", "1", os.path.join(vr.ROOT, f"{ROOM}/portal.png"))


def mat(name, shader, **props):
    write(f"{ROOM}/materials/{name}.mat.json", {"shader": shader, "properties": props})
    return f"{ROOM}/materials/{name}.mat.json"


def screen(name, clip, title, yaw):
    a = math.radians(yaw)
    at = lambda d, y: [round(d * math.sin(a), 4), y, round(d * math.cos(a), 4)]  # noqa: E731
    key = name.lower()
    poster = mat(f"screen-{key}", "Unlit/Texture", _MainTex=f"{ROOM}/poster-{key}.png")
    # The title turns toward the child wherever the head is; its text faces back along its forward.
    caption = obj(f"{name} title", [comp("videoBillboard")],
                  [lab.label("Text", title, [0, 0, 0], 0.045, (1, 0.95, 0.75, 1), rot=[0, 180, 0])],
                  pos=at(SCREEN_DIST - 0.05, SCREEN_Y - 0.62))
    return [
        obj(f"{name} bezel", mesh("Cube", f"{lab.LAB}/materials/bezel.mat.json"), pos=at(SCREEN_DIST + 0.05, SCREEN_Y),
            rot=[0, yaw, 0], scale=[SCREEN_W + 0.16, SCREEN_H + 0.16, 0.06]),
        obj(f"{name} screen", [comp("MeshFilter", primitive="Quad"), comp("MeshRenderer", sharedMaterials=[poster]),
                               comp("BoxCollider", size=[1, 1, 0.05]), comp("ReticleInteraction"),
                               comp("VideoPlayer", id=f"{key}Video", clip=clip, playOnAwake=False,
                                    renderMode="MaterialOverride"),
                               comp("VRVideo", video=f"#{key}Video")],
            pos=at(SCREEN_DIST, SCREEN_Y), rot=[0, yaw, 0], scale=[SCREEN_W, SCREEN_H, 1], layer=vr.GAZE_LAYER),
        caption,
    ]


def room_scene():
    screens = []
    for (name, clip, _, title), yaw in zip(SCREENS, (-SCREEN_YAW, 0, SCREEN_YAW)):
        screens += screen(name, clip, title, yaw)
    objects = lab.vr_frame(lab.ROOM, fade_in_on_start=True) + [o for o in lab.lab_room() if not o["name"].startswith("Bench")] + [
        lab.label("Sign", "VIDEO ROOM", [0, 1.6, 4.6], 0.07, (0.2, 0.25, 0.35, 1)),
        lab.label("Hint", "Look at a screen to play it", [0, 1.25, 4.6], 0.035, (0.3, 0.36, 0.45, 1)),
        obj("Room", [comp("AudioSource", id="hum", clip="audio/clips/lab-hum.ogg", volume=0.4, playOnAwake=False,
                          spatial=False),
                     comp("VRVideoControl", arScene=lab.AR_SCENE, loopDelay=1.0, audioSource="#hum")], screens),
    ]
    write(f"scenes/{SCENE}.scene.json", {"objects": objects})


def add_portal():
    """The lab page gets a second portal, right of the printed card, into the room."""
    mat("portal", "Unlit/Texture", _MainTex=f"{ROOM}/portal.png")
    path = os.path.join(vr.ROOT, f"scenes/{lab.AR_SCENE}.scene.json")
    with open(path) as f:
        scene = json.load(f)
    page = next(o for o in scene["objects"] if o.get("name") == "Lab page")
    page["components"] = [c for c in page["components"] if c["type"] != "VRExperience"]
    page["components"].append(comp("VRExperience", vrScene=SCENE, vrWarningScreen="#vrWarningScreen"))
    page["children"] = [c for c in page["children"] if c["name"] != "Video room portal"]
    page["children"].append(obj("Video room portal", [comp("BoxCollider", size=[0.05, 0.02, 0.05]),
                                                      comp("InteractiveVR", vrScene=SCENE, outline="#roomDisc")],
                                [lab.disc("Disc", "roomDisc", f"{ROOM}/materials/portal.mat.json", 0.05)],
                                pos=PORTAL_AT, layer=vr.GAZE_LAYER))
    write(f"scenes/{lab.AR_SCENE}.scene.json", scene)


# The run: the gaze rests on the room's portal; in the room (open at ROOM_AT seconds) the head turns
# to the left screen, which plays, then to the right one, which takes over, then down at the back
# button; back on the page the gaze rests on the page's title, away from both portals.
ROOM_AT = 6.3


def run_inputs():
    lab.camera_path("videoroom_path", "lab", [
        (15, (PORTAL_AT[0], PORTAL_AT[2], 0.34, 0)), (150, (PORTAL_AT[0], PORTAL_AT[2], 0.34, 0.5)),
        (165, (0.0, 0.09, 0.36, 0)), (2000, (0.0, 0.09, 0.36, 0.5))])
    t = ROOM_AT
    head = [(0, 0, 0), (t + 1.0, 0, 0), (t + 1.6, -SCREEN_YAW, 0), (t + 6.0, -SCREEN_YAW, 0),
            (t + 6.6, SCREEN_YAW, 0), (t + 10.2, SCREEN_YAW, 0), (t + 10.8, SCREEN_YAW, -30), (t + 15, SCREEN_YAW, -30)]
    write("input/videoroom-visit.json", {"head": [{"time": round(a, 2), "yaw": y, "pitch": p} for a, y, p in head]})


if __name__ == "__main__":
    pictures()
    room_scene()
    add_portal()
    add_to_build_list(SCENE)
    run_inputs()
