#!/usr/bin/env python3
"""Writes the demo book's 360 video and lab visit: the AR scene AR_Lab with its two pages (the world
page, with a timeline item that spins a globe and a 360 portal; the lab page, with the lab portal),
the 360 video scene, the lab video scene, the lab hub with its two picture frames, the stage the
lab experiment clip is recorded on, their materials, sprites, timelines and data assets, the
addresses, and the inputs of the demo runs (camera paths and head paths). The VR frame (rig,
reticle, back button, warning) looks as the Neptune visit's does.
Run by scripts/make_lab_demo.sh, which also makes the pictures and clips:
    python3 scripts/make_lab_scenes.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_vr_scenes as vr  # noqa: E402  the VR frame's look and the scene-writing helpers
from scene_doc import add_to_build_list  # noqa: E402
from make_vr_scenes import comp, image, mesh, obj, rect, stretch, text, world_canvas, write  # noqa: E402

LAB = "assets/lab"
V360 = "assets/video360"
AR_SCENE = "AR_Lab"
DATASET = "Vuforia/LabBook.xml"
GAZE_LAYER = vr.GAZE_LAYER
GAZE_MASK = vr.GAZE_MASK
ROOM = [0.06, 0.07, 0.1, 1]

# Page-local places (metres; the page lies in X-Z, +Z towards its top): the printed card is in the
# lower middle; the timeline item left of it, the 360 portal right of it, the lab portal on it.
PAGE_W, PAGE_H = 0.2, 0.2 * 680 / 480
CARD_Z = (0.5 - 510 / 680) * PAGE_H
SPIN_AT = [-0.07, 0.012, CARD_Z]
WINDOW_AT = [0.07, 0.012, CARD_Z]
LAB_PORTAL_AT = [0.0, 0.02, CARD_Z]


def mat(name, shader, **props):
    write(f"{LAB}/materials/{name}.mat.json", {"shader": shader, "properties": props})
    return f"{LAB}/materials/{name}.mat.json"


def assets():
    for name in ("thumb-cube", "thumb-compass", "spin", "window", "frame"):
        write(f"{LAB}/{name}.sprite.json", {"texture": f"{LAB}/{name}.png"})
    mat("sphere", "Unlit/Texture")
    mat("hub-sky", "Unlit/Texture", _MainTex=f"{LAB}/hub360.png")
    mat("screen", "Unlit/Texture")
    mat("floor", "Standard", _Color=[0.42, 0.45, 0.5, 1], _Glossiness=0.3)
    mat("wall", "Standard", _Color=[0.86, 0.88, 0.84, 1], _Glossiness=0.1)
    mat("bench", "Standard", _Color=[0.55, 0.36, 0.2, 1], _Glossiness=0.2)
    mat("bezel", "Standard", _Color=[0.12, 0.12, 0.14, 1], _Glossiness=0.6)
    mat("glass", "Standard", _Color=[0.8, 0.92, 1.0, 0.35], _Mode=3, _Glossiness=0.9)
    mat("liquid", "Standard", _Color=[0.25, 0.45, 0.95, 1], _Glossiness=0.6)
    mat("foam", "Standard", _Color=[0.95, 0.55, 0.9, 1], _Glossiness=0.2)
    mat("globe", "Standard", _Color=[0.2, 0.45, 0.9, 1], _Glossiness=0.5)
    mat("land", "Standard", _Color=[0.25, 0.7, 0.3, 1], _Glossiness=0.3)
    mat("spin", "Unlit/Transparent", _MainTex=f"{LAB}/spin.png")
    mat("window", "Unlit/Transparent", _MainTex=f"{LAB}/window.png")
    write(f"{LAB}/experiment.asset.json",
          {"type": "LabVRData", "fields": {"videoPath": "lab/experiment", "screen": "timelines/LabScreen.timeline.json"}})
    write(f"{LAB}/atlas.asset.json", {"type": "AtlasLabVRData", "fields": {"videos": [
        {"videoClip": f"{V360}/cube360.mp4", "thumbnail": f"{LAB}/thumb-cube.sprite.json", "title": "The colour cube"},
        {"videoClip": f"{V360}/compass360.mp4", "thumbnail": f"{LAB}/thumb-compass.sprite.json",
         "title": "The compass"}]}})
    path = os.path.join(vr.ROOT, "addressables.json")
    addresses = json.load(open(path)) if os.path.exists(path) else {}
    addresses.update({"video360/cube": f"{V360}/cube360.mp4", "lab/experiment": f"{LAB}/experiment.mp4",
                      "lab/hub": "scenes/LabHub.scene.json"})
    with open(path, "w") as f:
        json.dump(dict(sorted(addresses.items())), f, indent=2)
        f.write("\n")


# --- timelines -------------------------------------------------------------------------------

LAB_STEPS = [(0.0, "We pour vinegar on baking soda..."), (2.0, "It fizzes! The bubbles are a gas:"),
             (4.0, "carbon dioxide, the gas we breathe out.")]
LAB_SECONDS = 6.0
SPIN_SECONDS = 3.5


def timelines():
    tracks = [{"type": "signal", "target": "Narrator", "signals": [
        {"time": t, "method": "Info", "args": [line]} for t, line in LAB_STEPS]}]
    for i, (t, _) in enumerate(LAB_STEPS):
        end = LAB_STEPS[i + 1][0] if i + 1 < len(LAB_STEPS) else LAB_SECONDS
        tracks.append({"type": "activation", "target": f"Captions/Line{i}", "clips": [{"start": t, "end": end}],
                       "postPlayback": "inactive"})
    write("timelines/LabScreen.timeline.json", {"duration": LAB_SECONDS, "tracks": tracks})
    write("timelines/GlobeSpin.timeline.json", {"duration": SPIN_SECONDS, "tracks": [
        {"type": "signal", "target": "Narrator", "signals": [{"time": 0, "method": "Info", "args": ["the globe spins"]}]},
        {"type": "signal", "target": "World page/Globe", "signals": [
            {"time": 0.0, "method": "ScaleObjectIn", "args": [0.6]},
            {"time": 0.3, "method": "Spin", "args": [2.6]}]}]})
    write("timelines/LabStage.timeline.json", {"duration": LAB_SECONDS, "tracks": [
        {"type": "signal", "target": "Beaker/Bubbles", "signals": [
            {"time": 1.6, "method": "StartParticleSystem", "args": []},
            {"time": 4.8, "method": "StopParticleSystem", "args": []}]},
        {"type": "signal", "target": "Beaker/Foam", "signals": [{"time": 1.55, "method": "ScaleObjectIn", "args": [1.5]}]},
        {"type": "activation", "target": "Beaker/Foam", "clips": [{"start": 1.5, "end": LAB_SECONDS}],
         "postPlayback": "leave"}]})


# --- the VR frame ----------------------------------------------------------------------------

def fade_canvas(fade_in_on_start):
    """Opaque when the scene opens; the scene's driver fades it in (or it does so itself)."""
    return obj("FadeCanvas", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=50),
                              comp("ScreenFade", fadeInOnStart=fade_in_on_start, fade="#fadeOverlay", fadeTime=0.5,
                                   timeBeforeFadeIn=0.1)],
               [obj("FadeOverlay", [stretch(), comp("Image", color=[0.02, 0.02, 0.06, 1], raycastTarget=False)],
                    id="fadeOverlay")])


def vr_frame(background, sphere=None, fade_in_on_start=False):
    def eye(name, id, x):
        return obj(name, [comp("Camera", id=id, fieldOfView=60, nearClipPlane=0.05, farClipPlane=300,
                               clearFlags="SolidColor", backgroundColor=background)], pos=[x, 0, 0])

    gyro = comp("GyroController", sphere=sphere) if sphere else comp("GyroController")
    head = obj("Head", [gyro, comp("GazeRaycast", cameraTransform="#head", reticle="#gazeReticle", dist=12.0,
                                   layerMasks=GAZE_MASK)],
               [obj("MonoCamera", [comp("Camera", fieldOfView=60, nearClipPlane=0.05, farClipPlane=300,
                                        clearFlags="SolidColor", backgroundColor=background), comp("OrientCamera")],
                    id="mono", tag="MainCamera"),
                obj("StereoCamera", [comp("JoogleCardboardRig", leftEyeCamera="#leftEye", rightEyeCamera="#rightEye")],
                    [vr.backdrop(), eye("LeftEye", "leftEye", -0.032), eye("RightEye", "rightEye", 0.032)],
                    id="stereo", active=False),
                world_canvas("ReticleCanvas", [100, 100], [
                    obj("Reticle", [stretch(), image(f"{vr.VR}/reticle.sprite.json", (1, 1, 1, 0.9))], [
                        obj("SelectionIndicator", [stretch(), image(f"{vr.VR}/reticle-fill.sprite.json", id="indicator",
                                                                    type="Filled", fillMethod="Radial360",
                                                                    fillAmount=0)])], id="reticleVisual")],
                    scale=0.002, pos=[0, 0, 1.5])], id="head")
    back = obj("BackAnchor", [comp("VrBackButtonAnchor", centerOffset=32, distFromCam=2.2, smoothing=1.2,
                                   followPosition=True, backImage="#backPicture")],
               [obj("BackButton", [comp("BoxCollider", size=[0.72, 0.72, 0.05]), comp("ReticleInteraction")],
                    [world_canvas("BackCanvas", [256, 320], [
                        obj("Picture", [rect([256, 256], (0, 32)), image(f"{vr.VR}/back.sprite.json", id="backPicture")]),
                        obj("Label", [rect([500, 80], (0, -135)), text("Back to the book", 56)])], scale=0.0026)],
                    active=False, layer=GAZE_LAYER)])
    halves = [obj(side, [comp("RectTransform", anchorMin=[x - 0.25, 0], anchorMax=[x + 0.25, 1], sizeDelta=[0, 0])],
                  [obj(f"{side}Picture", [rect([260, 260], (0, 50)), image(f"{vr.VR}/warning0.sprite.json")]),
                   obj(f"{side}Label", [rect([560, 120], (0, -150)),
                                        text("Well done! Now take the phone\nout of the headset.", 34)])])
              for side, x in (("Left", 0.25), ("Right", 0.75))]
    warning = obj("VRWarning", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=60)],
                  halves, id="vrWarning", active=False)
    return [
        obj("Audio", [comp("AudioManager")]),
        warning,
        obj("Narrator", [comp("LogWriter", id="voice", prefix="Narrator: ")]),
        fade_canvas(fade_in_on_start),
        head,
        obj("GazeReticle", [comp("GazeReticle", id="gazeReticle", reticle="#reticleVisual",
                                 selectionIndicator="#indicator", timeToComplete=1.0, isOn=False)]),
        obj("StereoVRHelper", [comp("StereoVRHelper", monoCamera="#mono", stereoCamera="#stereo", vrWarning="#vrWarning",
                                    playInEditor=False)]),
        back,
    ]


def label(name, value, pos, size=0.03, color=(1, 1, 1, 1), rot=None, active=True):
    return obj(name, [comp("TextMesh", text=value, color=list(color), characterSize=size, fontSize=40,
                           anchor="MiddleCenter", alignment="Center"),
                      comp("MeshRenderer", sharedMaterials=[f"{vr.VR}/materials/text.mat.json"])],
               pos=pos, rot=rot, active=active)


def light(rotation=(35, 25, 0), intensity=1.1):
    return obj("Light", [comp("Light", type="Directional", color=[1.0, 0.97, 0.92, 1], intensity=intensity)],
               rot=list(rotation))


# --- scenes ----------------------------------------------------------------------------------

def video360_scene():
    sphere = obj("Sphere", [comp("MeshFilter", primitive="InsideOutSphere"),
                            comp("MeshRenderer", sharedMaterials=[f"{LAB}/materials/sphere.mat.json"]),
                            comp("EquirectangularSphere"),
                            comp("VideoPlayer", id="player", playOnAwake=False, renderMode="MaterialOverride")],
                 id="sphere", scale=40)
    objects = vr_frame([0, 0, 0, 1], sphere="#sphere") + [
        sphere, obj("Video360SceneManager", [comp("Video360SceneManager", player="#player", mainScene=AR_SCENE)])]
    write("scenes/360Video.scene.json", {"objects": objects})


def lab_room():
    return [
        light(),
        obj("Floor", mesh("Cube", f"{LAB}/materials/floor.mat.json"), pos=[0, -1.65, 1], scale=[12, 0.1, 12]),
        obj("BackWall", mesh("Quad", f"{LAB}/materials/wall.mat.json"), pos=[0, 1.4, 6.5], scale=[12, 6, 1]),
        obj("LeftWall", mesh("Quad", f"{LAB}/materials/wall.mat.json"), pos=[-6, 1.4, 1], rot=[0, -90, 0],
            scale=[12, 6, 1]),
        obj("RightWall", mesh("Quad", f"{LAB}/materials/wall.mat.json"), pos=[6, 1.4, 1], rot=[0, 90, 0],
            scale=[12, 6, 1]),
        obj("BenchLeft", mesh("Cube", f"{LAB}/materials/bench.mat.json"), pos=[-3.2, -1.1, 3], scale=[1.2, 1, 3]),
        obj("BenchRight", mesh("Cube", f"{LAB}/materials/bench.mat.json"), pos=[3.2, -1.1, 3], scale=[1.2, 1, 3]),
    ]


def lab_video_scene():
    screen = obj("Screen", [comp("MeshFilter", primitive="Quad"),
                            comp("MeshRenderer", sharedMaterials=[f"{LAB}/materials/screen.mat.json"]),
                            comp("VideoPlayer", id="labScreen", playOnAwake=False, renderMode="MaterialOverride")],
                 pos=[0, 0.45, 4.2], scale=[3.6, 2.025, 1])
    bezel = obj("Bezel", mesh("Cube", f"{LAB}/materials/bezel.mat.json"), pos=[0, 0.45, 4.26], scale=[3.8, 2.2, 0.08])
    captions = obj("Captions", children=[label(f"Line{i}", line, [0, -0.9, 3.6], 0.06, (1, 0.95, 0.7, 1), active=False)
                                         for i, (_, line) in enumerate(LAB_STEPS)])
    objects = vr_frame(ROOM) + lab_room() + [
        bezel, screen, captions,
        label("Title", "SCIENCE LAB", [0, 1.95, 4.1], 0.06, (0.2, 0.25, 0.35, 1)),
        obj("Lab", [comp("TimelinePlayer", id="labDirector", playOnAwake=False),
                    comp("LabVRExperience", videoPlayer="#labScreen", director="#labDirector", nextScene="lab/hub",
                         debugLabVRData=f"{LAB}/experiment.asset.json")]),
    ]
    write("scenes/LabVideo.scene.json", {"objects": objects})


FRAME_YAW = 24  # the frames stand this far left and right of ahead


def frame(name, id, yaw, title, thumbnail):
    a = math.radians(yaw)
    at = [round(2.6 * math.sin(a), 4), 0.15, round(2.6 * math.cos(a), 4)]
    # The frame's forward faces the child, so the vortex opens between the frame and the child.
    canvas = world_canvas(f"{name} canvas", [520, 470], [
        obj("Outline", [rect([520, 470]), image(f"{LAB}/frame.sprite.json", (0, 0, 0, 0), id=f"{id}Outline")]),
        obj("Card", [rect([480, 430]), comp("Image", color=[0.97, 0.96, 0.92, 1], raycastTarget=False)]),
        obj("Thumbnail", [rect([440, 300], (0, 45)), image(thumbnail, id=f"{id}Thumbnail")]),
        obj("Title", [rect([460, 70], (0, -150)), comp("Text", id=f"{id}Title", text=title, fontSize=44,
                                                       color=[0.15, 0.15, 0.2, 1], font=vr.FONT,
                                                       alignment="MiddleCenter", raycastTarget=False)])],
        scale=0.0028, extra=())
    canvas["transform"] = {"rotation": [0, 180, 0], "scale": [0.0028, 0.0028, 0.0028]}
    return obj(name, [comp("BoxCollider", size=[1.45, 1.3, 0.05]),
                      comp("InteractiveVideoVR360", id=id, title=f"#{id}Title", outline=f"#{id}Outline",
                           uiThumbnail=f"#{id}Thumbnail", CorrectiveRotation=0)],
               [canvas], pos=at, rot=[0, yaw + 180, 0], layer=GAZE_LAYER)


def particle_manager():
    with open(os.path.join(vr.ROOT, "templates/overlays/AROverlays.template.json")) as f:
        overlays = json.load(f)["root"]
    pm = next(c for c in overlays["children"] if c.get("id") == "particleManager")
    transition = next(c for c in pm["children"] if c.get("id") == "transition")
    return obj("ParticleManager", [comp("ParticleManager", transition="#hubTransition")],
               [dict(transition, id="hubTransition", transform={"position": [0, 0, 0]})])


def lab_hub_scene():
    sky = obj("Sky", [comp("MeshFilter", primitive="InsideOutSphere"),
                      comp("MeshRenderer", sharedMaterials=[f"{LAB}/materials/hub-sky.mat.json"]),
                      comp("EquirectangularSphere")], scale=60)
    frames = obj("Frames", [comp("VideoExperienceVR360", Scene360="360Video")],
                 [frame("Frame cube", "frameCube", -FRAME_YAW, "The colour cube", f"{LAB}/thumb-cube.sprite.json"),
                  frame("Frame compass", "frameCompass", FRAME_YAW, "The compass", f"{LAB}/thumb-compass.sprite.json")])
    objects = vr_frame(ROOM, ) + [
        sky, light(), frames, particle_manager(),
        label("Title", "Look at a window to step inside", [0, 1.0, 2.5], 0.03, (0.2, 0.27, 0.36, 1)),
        obj("Hub", [comp("AtlasLabExperience", arScene=AR_SCENE, polaroids=["#frameCube", "#frameCompass"],
                         debugLabVRData=f"{LAB}/atlas.asset.json")]),
    ]
    write("scenes/LabHub.scene.json", {"objects": objects})


def lab_stage_scene():
    """What the lab experiment clip is recorded from: a beaker that fizzes over a bench."""
    bubbles = obj("Bubbles", [comp("ParticleSystem", main={"playOnAwake": False, "startLifetime": [1.0, 1.8],
                                                         "startSpeed": [0.25, 0.5], "startSize": [0.03, 0.07],
                                                         "startColor": [0.95, 0.85, 1, 1], "maxParticles": 400},
                                   emission={"rateOverTime": 90},
                                   shape={"shapeType": "Cone", "angle": 14, "radius": 0.14, "rotation": [-90, 0, 0]},
                                   colorOverLifetime={"enabled": True, "color": {"gradient": [[0, 1, 1, 1, 1],
                                                                                              [1, 1, 1, 1, 0]]}},
                                   renderer={"material": "assets/materials/sparkle.mat.json"}),
                              comp("TimelineEventHelper")], pos=[0, 0.28, 0])
    foam = obj("Foam", mesh("Sphere", f"{LAB}/materials/foam.mat.json") + [comp("TimelineEventHelper")],
               pos=[0, 0.34, 0], scale=[0.42, 0.16, 0.42], active=False)
    beaker = obj("Beaker", children=[
        obj("Liquid", mesh("Cube", f"{LAB}/materials/liquid.mat.json"), pos=[0, 0.13, 0], scale=[0.4, 0.26, 0.4]),
        foam, bubbles,
        obj("Glass", mesh("Cube", f"{LAB}/materials/glass.mat.json"), pos=[0, 0.25, 0], scale=[0.46, 0.5, 0.46])],
        pos=[0, -0.42, 1.9], rot=[0, 20, 0], scale=1.3)
    objects = [
        obj("Camera", [comp("Camera", fieldOfView=40, nearClipPlane=0.05, farClipPlane=50, clearFlags="SolidColor",
                            backgroundColor=[0.8, 0.84, 0.86, 1])], tag="MainCamera"),
        light((40, -30, 0), 1.2),
        obj("Bench", mesh("Cube", f"{LAB}/materials/bench.mat.json"), pos=[0, -0.75, 2.4], scale=[2.2, 0.5, 1.0]),
        obj("Wall", mesh("Quad", f"{LAB}/materials/wall.mat.json"), pos=[0, 0.5, 3.2], scale=[6, 4, 1]),
        beaker,
        label("Title", "The fizzing beaker", [0, 0.55, 2.6], 0.03, (0.15, 0.2, 0.3, 1)),
        obj("Narrator", [comp("LogWriter", id="voice", prefix="Narrator: ")]),
        obj("Stage", [comp("TimelinePlayer", asset="timelines/LabStage.timeline.json", playOnAwake=True)]),
    ]
    write("scenes/LabExperimentStage.scene.json", {"objects": objects})


def page(name, id, target, components, children):
    return obj(name, [comp("ExtendedTrackableEventHandler", targetName=target, dataFileName=DATASET),
                      comp("ExperienceControl", id=id, usesReticle=True)] + components, children, id=id + "Page")


def disc(name, id, material, size):
    return obj(name, mesh("Quad", material), id=id, rot=[90, 0, 0], scale=[size, size, 1])


def ar_scene():
    with open(os.path.join(vr.ROOT, "scenes/AR_Main.scene.json")) as f:
        main = {o.get("name"): o for o in json.load(f)["objects"]}
    world = page("World page", "world", "world", [
        comp("TimelineExperience"),
        comp("VideoExperience360", Scene360="360Video", vrWarningScreen="#vrWarningScreen"),
    ], [
        obj("Globe", mesh("Sphere", f"{LAB}/materials/globe.mat.json") + [
            comp("TimelineEventHelper"), comp("SpinInTimeline", rotations=2, axis="y", tweenType="ease-in-out-sine")],
            [obj("Land", mesh("Cube", f"{LAB}/materials/land.mat.json"), pos=[0.3, 0.2, 0.25], scale=[0.35, 0.3, 0.3]),
             obj("Land2", mesh("Cube", f"{LAB}/materials/land.mat.json"), pos=[-0.3, -0.1, -0.2],
                 scale=[0.3, 0.4, 0.35])],
            pos=[0, 0.06, CARD_Z], scale=0.07),
        obj("Globe timeline", [comp("TimelinePlayer", id="globeTimeline", asset="timelines/GlobeSpin.timeline.json",
                                    playOnAwake=False)]),
        obj("Spin button", children=[
            obj("Item", [comp("BoxCollider", size=[0.05, 0.02, 0.05]),
                         comp("InteractiveTimeline", director="#globeTimeline"),
                         comp("RecordProgress", appName="ARDemoBook", expName="World", stepNum="Spin the globe")],
                [disc("Picture", "spinDisc", f"{LAB}/materials/spin.mat.json", 0.05)], layer=GAZE_LAYER)],
            pos=SPIN_AT),
        obj("World window", [comp("BoxCollider", size=[0.05, 0.02, 0.05]),
                             comp("InteractiveVideo360", videoPath="video360/cube", correctiveRotation=0,
                                  outline="#windowDisc")],
            [disc("Picture", "windowDisc", f"{LAB}/materials/window.mat.json", 0.05)], pos=WINDOW_AT, layer=GAZE_LAYER),
    ])
    lab = page("Lab page", "lab", "lab", [comp("VRExperienceLab", vrWarningScreen="#vrWarningScreen")], [
        obj("Lab portal", [comp("BoxCollider", size=[0.07, 0.02, 0.07]),
                           comp("InteractiveVRLab", labVRData=f"{LAB}/experiment.asset.json", vrScene="LabVideo",
                                outline="#labDisc")],
            [disc("Disc", "labDisc", f"{vr.VR}/materials/portal.mat.json", 0.07)], pos=LAB_PORTAL_AT, layer=GAZE_LAYER),
    ])
    camera = json.loads(json.dumps(main["ARCamera"]))
    for c in camera["components"]:
        if c["type"] == "ImageTargetManager":
            c["fields"]["experiences"] = ["#world", "#lab"]
    objects = [main["Audio"], main["Narrator"], camera, main["GazeReticle"],
               obj("Page light", [comp("Light", type="Directional", color=[1.0, 0.97, 0.9, 1], intensity=1.1)],
                   rot=[30, 20, 0]),
               {"template": "templates/overlays/AROverlays.template.json", "id": "overlays"},
               obj("ProgressAssist", [comp("RecordProgressAssist"), comp("RecordProgress")]),
               world, lab, main["FadeCanvas"], main["VRWarningScreen"]]
    write(f"scenes/{AR_SCENE}.scene.json", {"objects": objects})


# --- the demo runs ---------------------------------------------------------------------------

def camera_path(name, target, keys):
    write(f"camera/{name}.json", {
        "camera": {"width": 640, "height": 480, "verticalFov": 48},
        "pages": [{"name": target, "image": f"../assets/pages/{target}.png", "width": PAGE_W}],
        "noise": 1.0, "seed": 9,
        "keys": [{"frame": 0, "page": None}] + [
            {"frame": f, "page": target, "position": [round(-x, 4), round(-z, 4), d], "rotation": [-90 + t, t, 0]}
            for f, (x, z, d, t) in keys]})


# Seconds of the runs at which their VR scenes open. The world run: the timeline item's fill and
# spin, the portal's fill, its transition. The lab run: the portal's fill and transition, the lab
# video's pause, fade-in and six seconds, the move on.
WORLD_360_AT = 11.3
LAB_HUB_AT = 14.5
LOOKS = [("FRONT", 0, 0), ("RIGHT", 90, 0), ("BACK", 180, 0), ("LEFT", 270, 0), ("UP", 270, 80), ("DOWN", 360, -80)]


def run_inputs():
    # The world page: the gaze rests on the spin button, moves to the 360 window while the globe
    # spins, and after the visit rests on the printed globe (AR frames only: they pause in VR).
    camera_path("world_path", "world", [
        (15, (SPIN_AT[0], SPIN_AT[2], 0.34, 0)), (200, (SPIN_AT[0], SPIN_AT[2], 0.34, 0.5)),
        (225, (WINDOW_AT[0], WINDOW_AT[2], 0.34, 0)), (650, (WINDOW_AT[0], WINDOW_AT[2], 0.34, -0.5)),
        (670, (0.0, CARD_Z + 0.045, 0.36, 0)), (2000, (0.0, CARD_Z + 0.045, 0.36, 0.5))])
    head = [(0, 0, 0), (WORLD_360_AT + 1.2, 0, 0)]
    t = WORLD_360_AT + 1.2
    for _, yaw, pitch in LOOKS[1:]:
        head += [(t + 0.7, yaw, pitch), (t + 1.7, yaw, pitch)]
        t += 1.7
    head += [(t + 0.8, 360, 0)]
    write("input/world-visit.json", {"head": [{"time": round(a, 2), "yaw": y, "pitch": p} for a, y, p in head]})
    # The lab page: the gaze rests on the lab portal; in the hub the head turns to the compass
    # frame; in the compass video it looks round, then down at the back button; back on the page
    # the gaze rests on the page's title, away from the portal.
    camera_path("lab_path", "lab", [
        (15, (LAB_PORTAL_AT[0], LAB_PORTAL_AT[2], 0.34, 0)), (330, (LAB_PORTAL_AT[0], LAB_PORTAL_AT[2], 0.34, 0.5)),
        (345, (0.0, 0.09, 0.36, 0)), (2000, (0.0, 0.09, 0.36, 0.5))])
    hub = LAB_HUB_AT
    lab_head = [(0, 0, 0), (hub + 1.6, 0, 0), (hub + 2.4, FRAME_YAW, 0), (hub + 8.5, FRAME_YAW, 0),
                (hub + 10.0, FRAME_YAW + 120, 10), (hub + 11.5, FRAME_YAW + 120, 10), (hub + 12.5, FRAME_YAW + 120, -30),
                (hub + 16, FRAME_YAW + 120, -30)]
    write("input/lab-visit.json", {"head": [{"time": round(a, 2), "yaw": y, "pitch": p} for a, y, p in lab_head]})


if __name__ == "__main__":
    vr.ROOT = vr.ROOT  # the same book
    assets()
    timelines()
    video360_scene()
    lab_video_scene()
    lab_hub_scene()
    lab_stage_scene()
    ar_scene()
    add_to_build_list(AR_SCENE, "360Video", "LabVideo", "LabHub", "LabExperimentStage")
    run_inputs()
