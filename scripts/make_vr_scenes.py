#!/usr/bin/env python3
"""Writes the demo book's VR visit: the Neptune scene (a narrated tour driven by VRManager), its
timeline, materials and sprites, the portal on the rocket page of AR_Main with the AR scene's
headset rig and warning screen, and the inputs of the demo runs (camera path and head path).
AR_Main is patched in place: only the objects and components named here are replaced.
Run it after changing the look, then play the demo's VR run and look at the frames:
    python3 scripts/make_vr_scenes.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_doc import ROOT, comp, obj, write  # noqa: E402

VR = "assets/vr"
GAZE_LAYER = "Gaze"
GAZE_MASK = 1 << 9
SPACE = [0.01, 0.01, 0.035, 1]
FONT = "Andika"


def mesh(primitive, material):
    return [comp("MeshFilter", primitive=primitive), comp("MeshRenderer", sharedMaterials=[material])]


def rect(size, pos=(0, 0), anchor=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=[0.5, 0.5],
                sizeDelta=list(size), anchoredPosition=list(pos))


def stretch():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def world_canvas(name, size, children, scale, pos=None, id=None, active=True, extra=()):
    return obj(name, [rect(size), comp("Canvas", renderMode="WorldSpace"), *extra], children, id=id, active=active,
               pos=pos, scale=scale)


def image(sprite, color=(1, 1, 1, 1), id=None, **more):
    return comp("Image", id=id, sprite=sprite, color=list(color), raycastTarget=False, **more)


def text(value, size, color=(1, 1, 1, 1), align="MiddleCenter"):
    return comp("Text", text=value, fontSize=size, color=list(color), font=FONT, alignment=align,
                raycastTarget=False)


def fade_canvas():
    return obj("FadeCanvas", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=50),
                              comp("ScreenFade", fadeInOnStart=True, fade="#fadeOverlay", fadeTime=0.5,
                                   timeBeforeFadeIn=0.1)],
               [obj("FadeOverlay", [stretch(), comp("Image", color=[0.02, 0.02, 0.06, 1], raycastTarget=False)],
                    id="fadeOverlay")])


def assets():
    for name, tex in (("neptune", "neptune.png"), ("triton", "triton.png")):
        write(f"{VR}/materials/{name}.mat.json", {"shader": "Standard", "properties": {"_MainTex": f"{VR}/{tex}"}})
    write(f"{VR}/materials/stars.mat.json", {"shader": "Unlit/Texture", "properties": {"_MainTex": f"{VR}/stars.png"}})
    write(f"{VR}/materials/portal.mat.json",
          {"shader": "Unlit/Transparent", "properties": {"_MainTex": f"{VR}/portal.png"}})
    write(f"{VR}/materials/text.mat.json", {"shader": "GUI/Text Shader"})
    write(f"{VR}/materials/ar-screen.mat.json",
          {"shader": "Unlit/Texture", "properties": {"_MainTex": f"{VR}/ar-view.rendertexture.json"}})
    write(f"{VR}/ar-view.rendertexture.json", {"width": 960, "height": 540, "depth": 24})
    for name in ("back", "reticle", "reticle-fill", "warning0", "warning1", "warning2", "warning3"):
        write(f"{VR}/{name}.sprite.json", {"texture": f"{VR}/{name}.png"})


# The narration: what is said, when, and the caption that shows meanwhile.
TOUR = [
    (0.0, "Welcome to Neptune, the windy blue planet\nat the far edge of our solar system!"),
    (4.5, "Neptune is so big that almost\nsixty Earths would fit inside it."),
    (9.0, "Its winds blow faster than anywhere else\naround the Sun. Whoosh!"),
    (13.0, "That little moon is Triton.\nIt goes round Neptune backwards!"),
    (17.0, "When you are ready, look down\nat the orange arrow to go back to your book."),
]
TOUR_SECONDS = 21.0
NEPTUNE_AT = [0, 2.5, 18]


def timeline():
    signals = [{"time": t, "method": "Info", "args": [line.replace("\n", " ")]} for t, line in TOUR]
    tracks = [{"type": "signal", "target": "Narrator", "signals": signals}]
    for i, (t, _) in enumerate(TOUR):
        end = TOUR[i + 1][0] if i + 1 < len(TOUR) else TOUR_SECONDS
        tracks.append({"type": "activation", "target": f"Captions/Caption/Line{i}", "clips": [{"start": t, "end": end}],
                       "postPlayback": "inactive"})
    tracks.append({"type": "animation", "target": "TritonOrbit",
                   "curves": [{"path": "", "property": "localEulerAngles.y", "keys": [[0, 20], [TOUR_SECONDS, -70]]}]})
    tracks.append({"type": "animation", "target": "Neptune",
                   "curves": [{"path": "", "property": "localEulerAngles.y", "keys": [[0, 0], [TOUR_SECONDS, 40]]}]})
    write("timelines/NeptuneTour.timeline.json", {"duration": TOUR_SECONDS, "tracks": tracks})


# Clears the whole screen behind the eyes, which draw only their own viewports.
def backdrop():
    return obj("Backdrop", [comp("Camera", depth=-10, cullingMask=0, clearFlags="SolidColor",
                                 backgroundColor=[0, 0, 0, 1])])


def eye(name, id, x):
    return obj(name, [comp("Camera", id=id, fieldOfView=60, nearClipPlane=0.05, farClipPlane=300,
                           clearFlags="SolidColor", backgroundColor=SPACE)], pos=[x, 0, 0])


def star_box(distance=120):
    faces = [([0, 0, distance], [0, 0, 0]), ([0, 0, -distance], [0, 180, 0]), ([distance, 0, 0], [0, 90, 0]),
             ([-distance, 0, 0], [0, -90, 0]), ([0, distance, 0], [-90, 0, 0]), ([0, -distance, 0], [90, 0, 0])]
    return obj("Stars", children=[obj(f"Sky{i}", mesh("Quad", f"{VR}/materials/stars.mat.json"), pos=p, rot=r,
                                      scale=[2 * distance, 2 * distance, 1]) for i, (p, r) in enumerate(faces)])


def neptune_scene():
    captions = obj("Captions", [comp("FollowHead", followTransform="#head", smoothFollow=True, smoothPosition=4,
                                     smoothRotation=2.5)],
                   [obj("Caption", children=[
                       obj(f"Line{i}", [comp("TextMesh", text=line, color=[1, 0.97, 0.85, 1], characterSize=0.05,
                                             fontSize=40, anchor="MiddleCenter", alignment="Center"),
                                        comp("MeshRenderer", sharedMaterials=[f"{VR}/materials/text.mat.json"])],
                           active=False) for i, (_, line) in enumerate(TOUR)], pos=[0, -1.0, 3.2], rot=[15, 0, 0])])
    head = obj("Head", [comp("GyroController"),
                        comp("GazeRaycast", cameraTransform="#head", reticle="#gazeReticle", dist=12.0,
                             layerMasks=GAZE_MASK)],
               [obj("MonoCamera", [comp("Camera", fieldOfView=60, nearClipPlane=0.05, farClipPlane=300,
                                        clearFlags="SolidColor", backgroundColor=SPACE), comp("OrientCamera")],
                    id="mono", tag="MainCamera"),
                obj("StereoCamera", [comp("JoogleCardboardRig", leftEyeCamera="#leftEye", rightEyeCamera="#rightEye")],
                    [backdrop(), eye("LeftEye", "leftEye", -0.032), eye("RightEye", "rightEye", 0.032)], id="stereo",
                    active=False),
                world_canvas("ReticleCanvas", [100, 100], [
                    obj("Reticle", [stretch(), image(f"{VR}/reticle.sprite.json", (1, 1, 1, 0.9))], [
                        obj("SelectionIndicator", [stretch(), image(f"{VR}/reticle-fill.sprite.json", id="indicator",
                                                                    type="Filled", fillMethod="Radial360",
                                                                    fillAmount=0)])], id="reticleVisual")],
                    scale=0.002, pos=[0, 0, 1.5]),
                ], id="head")
    back = obj("BackAnchor", [comp("VrBackButtonAnchor", centerOffset=32, distFromCam=2.2, smoothing=1.2,
                                   followPosition=True, backImage="#backPicture")],
               [obj("BackButton", [comp("BoxCollider", size=[0.72, 0.72, 0.05]), comp("ReticleInteraction")],
                    [world_canvas("BackCanvas", [256, 320], [
                        obj("Picture", [rect([256, 256], (0, 32)), image(f"{VR}/back.sprite.json", id="backPicture")]),
                        obj("Label", [rect([500, 80], (0, -135)), text("Back to the book", 56)])], scale=0.0026)],
                    active=False, layer=GAZE_LAYER)])
    planet = obj("Neptune", mesh("Sphere", f"{VR}/materials/neptune.mat.json"),
                 [obj("Name", [comp("TextMesh", text="NEPTUNE", color=[0.7, 0.85, 1, 1], characterSize=0.012,
                                    fontSize=40, anchor="MiddleCenter", alignment="Center"),
                               comp("MeshRenderer", sharedMaterials=[f"{VR}/materials/text.mat.json"])],
                      pos=[0, 0.62, 0])], pos=NEPTUNE_AT, scale=10)
    orbit = obj("TritonOrbit", children=[obj("Triton", mesh("Sphere", f"{VR}/materials/triton.mat.json"),
                                             pos=[9.5, 1.5, 0], scale=1.4)], pos=NEPTUNE_AT)
    # Shown over the opaque fade on the way back, one half an eye.
    halves = [obj(side, [comp("RectTransform", anchorMin=[x - 0.25, 0], anchorMax=[x + 0.25, 1], sizeDelta=[0, 0])],
                  [obj(f"{side}Picture", [rect([260, 260], (0, 50)), image(f"{VR}/warning0.sprite.json")]),
                   obj(f"{side}Label", [rect([560, 120], (0, -150)),
                                        text("Well done! Now take the phone\nout of the headset.", 34)])])
              for side, x in (("Left", 0.25), ("Right", 0.75))]
    warning = obj("VRWarning", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=60)],
                  halves, id="vrWarning", active=False)
    objects = [
        obj("Audio", [comp("AudioManager")]),
        warning,
        obj("Narrator", [comp("LogWriter", id="voice", prefix="Narrator: ")]),
        fade_canvas(),
        head,
        obj("GazeReticle", [comp("GazeReticle", id="gazeReticle", reticle="#reticleVisual",
                                 selectionIndicator="#indicator", timeToComplete=1.0, isOn=False)]),
        obj("StereoVRHelper", [comp("StereoVRHelper", monoCamera="#mono", stereoCamera="#stereo", vrWarning="#vrWarning",
                                    playInEditor=False)]),
        back,
        star_box(),
        planet,
        orbit,
        captions,
        obj("Timeline", [comp("TimelinePlayer", asset="timelines/NeptuneTour.timeline.json", playOnAwake=False),
                         comp("VRManager", arScene="AR_Main", timeBeforeVO=1.0, timeAfterVO=8.0)]),
    ]
    write("scenes/Neptune.scene.json", {"objects": objects})


# The AR scene's part: the portal on the rocket page, the headset view of the AR camera, and the
# warning screen of mixed mode.
PORTAL_AT = 0.065  # on the page, right of its centre (metres)


def warning_screen():
    halves = []
    for side, x in (("Left", 0.25), ("Right", 0.75)):
        halves.append(obj(side, [comp("RectTransform", anchorMin=[x - 0.25, 0], anchorMax=[x + 0.25, 1],
                                      sizeDelta=[0, 0])],
                          [obj(f"{side}Frame{i}", [rect([300, 300], (0, 40)), image(f"{VR}/warning{i}.sprite.json")],
                               active=False) for i in range(4)] +
                          [obj(f"{side}Label", [rect([560, 80], (0, -170)),
                                                text("Put your phone in the headset", 34)])]))
    return obj("VRWarningScreen", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=40),
                                   comp("VRWarningScreen", id="vrWarningScreen",
                                        LeftImages=[f"#leftFrame{i}" for i in range(4)],
                                        RightImages=[f"#rightFrame{i}" for i in range(4)])],
               [obj("Backdrop", [stretch(), comp("Image", color=[0.08, 0.1, 0.18, 1], raycastTarget=False)])] + halves,
               active=False)


def with_ids(o):
    # The warning frames are referenced by id.
    for half in o.get("children", []):
        for child in half.get("children", []):
            n = child["name"]
            if "Frame" in n:
                child["id"] = ("leftFrame" if n.startswith("Left") else "rightFrame") + n[-1]
    return o


def ar_stereo_rig():
    # Far below the book's world, looking at a screen that shows the AR camera's picture.
    return obj("ARStereoRig", [comp("JoogleCardboardRig", leftEyeCamera="#arLeftEye", rightEyeCamera="#arRightEye")],
               [backdrop(), obj("LeftEye", [comp("Camera", id="arLeftEye", fieldOfView=60, nearClipPlane=0.05, farClipPlane=5,
                                     clearFlags="SolidColor", backgroundColor=[0, 0, 0, 1])], pos=[-0.032, 0, 0]),
                obj("RightEye", [comp("Camera", id="arRightEye", fieldOfView=60, nearClipPlane=0.05, farClipPlane=5,
                                      clearFlags="SolidColor", backgroundColor=[0, 0, 0, 1])], pos=[0.032, 0, 0]),
                obj("ARScreen", mesh("Quad", f"{VR}/materials/ar-screen.mat.json"), pos=[0, 0, 1.1],
                    scale=[2.0, 1.125, 1])],
               id="arStereoRig", pos=[0, -500, 0], active=False)


def patch_ar_main():
    path = os.path.join(ROOT, "scenes/AR_Main.scene.json")
    with open(path) as f:
        scene = json.load(f)
    mine = {"StereoARHelper", "ARStereoRig", "VRWarningScreen"}
    objects = [o for o in scene["objects"] if o.get("name") not in mine]
    for o in objects:
        if o.get("name") != "Rocket page":
            continue
        o["components"] = [c for c in o["components"] if c["type"] != "VRExperience"]
        o["components"].append(comp("VRExperience", enableOnIntroComplete=True, vrScene="Neptune",
                                    vrWarningScreen="#vrWarningScreen"))
        o["children"] = [c for c in o.get("children", []) if c["name"] != "Neptune portal"]
        o["children"].append(obj("Neptune portal", [comp("BoxCollider", size=[0.06, 0.02, 0.06]),
                                                    comp("InteractiveVR", vrScene="Neptune", outline="#portalDisc")],
                                 [obj("Disc", mesh("Quad", f"{VR}/materials/portal.mat.json"), id="portalDisc",
                                      rot=[90, 0, 0], scale=[0.06, 0.06, 1])],
                                 pos=[PORTAL_AT, 0.012, 0.0], layer=GAZE_LAYER))
    if not any(c["type"] == "AudioManager" for o in objects for c in o.get("components", [])):
        objects.insert(0, obj("Audio", [comp("AudioManager")]))
    objects.append(obj("StereoARHelper", [comp("StereoARHelper", arCamera="#arCamera",
                                               arRenderTexture=f"{VR}/ar-view.rendertexture.json",
                                               stereoCameraRig="#arStereoRig")]))
    objects.append(ar_stereo_rig())
    objects.append(with_ids(warning_screen()))
    scene["objects"] = objects
    with open(path, "w") as f:
        json.dump(scene, f, indent=2)
        f.write("\n")


# The demo runs: the synthetic camera looks at the rocket page with the portal in the middle of the
# view, and after the visit at the rocket itself (the camera is read only while the AR scene runs,
# so its frames pause during the visit); the head looks around Neptune, then down.
def run_inputs():
    write("camera/vr_path.json", {
        "camera": {"width": 640, "height": 480, "verticalFov": 48},
        "pages": [{"name": "page3", "image": "../assets/pages/page3.png", "width": 0.2}],
        "noise": 1.0, "seed": 5,
        "keys": [
            {"frame": 0, "page": None},
            {"frame": 15, "page": "page3", "position": [-PORTAL_AT, 0.0, 0.36], "rotation": [-90, 0, 0]},
            {"frame": 196, "page": "page3", "position": [-PORTAL_AT, 0.0, 0.36], "rotation": [-89, 1, 0]},
            {"frame": 204, "page": "page3", "position": [0.0, 0.01, 0.42], "rotation": [-90, 0, 0]},
            {"frame": 3000, "page": "page3", "position": [0.0, 0.01, 0.42], "rotation": [-91, -1, 0]}]})


    # Seconds of the run: the visit begins about 7.8 s in (the page's intro, the gaze's fill and
    # the portal's transition effect); the gaze reaches the back button after the narration's
    # last line. Until the visit the head only needs to look ahead.
    visit = 7.8
    head = [(0, 0, 0)] + [(visit + t, y, p) for t, y, p in (
        (1.7, 0, 0), (4.7, -35, 4), (7.7, 38, -2), (10.7, 0, 12), (14.2, -8, 6), (17.2, 6, 2), (18.2, 0, 0),
        (19.0, 0, -32), (22.2, 0, -32), (23.2, 0, 0))]
    write("input/vr-visit.json", {"head": [{"time": t, "yaw": y, "pitch": p} for t, y, p in head]})


if __name__ == "__main__":
    assets()
    timeline()
    neptune_scene()
    patch_ar_main()
    run_inputs()
