#!/usr/bin/env python3
"""Writes the demo book's field trips: nine VR scenes (the cave, the safari, Mars, the Moon, the
launch, the descent, the night sky, the starburst and the space gallery) with their timelines,
materials, terrains and the gallery's addressable room; their audio catalogue entries; the four
portal pages of AR_Main (patched in place: only the objects named here are replaced); the
scene list of project.json; and the inputs of the demo runs and tests (camera paths and head
paths). Run after make_fieldtrip_images.sh, make_fieldtrip_models.py and make_fieldtrip_audio.sh:
    python3 scripts/make_fieldtrip_scenes.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_doc import place  # noqa: E402
from make_vr_scenes import (FONT, GAZE_LAYER, GAZE_MASK, ROOT, VR, backdrop, comp, eye, image, mesh, obj,  # noqa: E402
                            rect, stretch, text, world_canvas, write)

T = "assets/trips"
M = f"{T}/materials"
TRIPS = ["Cave", "Safari", "Mars", "Moon", "Launch", "Descent", "NightSky", "Starburst", "Gallery"]
GROUND_LAYER = "Water"  # the terrains' layer: the rover's ground ray looks for nothing else
GROUND_MASK = 1 << 4


def read_grey_png(path):
    """The red channel of an 8-bit PNG as rows of 0..1, top row first (as the terrain loader reads it,
    whose v runs from the bottom row)."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            assert depth == 8, "8-bit pictures only"
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[kind]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([line[x * channels] / 255.0 for x in range(width)])
        prev = line
    return rows


class Ground:
    """Heights of a terrain as the engine builds it (grid points bilinear in the map, triangles
    between them), to stand things on it."""

    def __init__(self, heightmap, size, resolution, y):
        self.rows = read_grey_png(os.path.join(ROOT, heightmap))
        self.size, self.n, self.y = size, resolution, y

    def map(self, u, v):
        h, w = len(self.rows), len(self.rows[0])
        x, yy = u * (w - 1), v * (h - 1)
        x0, y0 = int(x), int(yy)
        x1, y1 = min(x0 + 1, w - 1), min(y0 + 1, h - 1)
        fx, fy = x - x0, yy - y0
        row = lambda j: self.rows[h - 1 - j]  # v = 0 is the bottom row of the picture
        return ((row(y0)[x0] * (1 - fx) + row(y0)[x1] * fx) * (1 - fy) + (row(y1)[x0] * (1 - fx) + row(y1)[x1] * fx) * fy)

    def at(self, x, z):
        u, v = x / self.size[0] + 0.5, z / self.size[2] + 0.5
        gx, gz = u * self.n, v * self.n
        i, j = min(int(gx), self.n - 1), min(int(gz), self.n - 1)
        fx, fz = gx - i, gz - j
        h = lambda a, b: self.map(a / self.n, b / self.n) * self.size[1]
        # The two triangles of the square: (a, c, b) below the diagonal, (b, c, d) above it.
        if fx + fz <= 1:
            y = h(i, j) + (h(i + 1, j) - h(i, j)) * fx + (h(i, j + 1) - h(i, j)) * fz
        else:
            y = h(i + 1, j + 1) + (h(i, j + 1) - h(i + 1, j + 1)) * (1 - fx) + (h(i + 1, j) - h(i + 1, j + 1)) * (1 - fz)
        return self.y + y


def mat(name, shader="Standard", queue=None, **props):
    doc = {"shader": shader, "properties": props}
    if queue is not None:
        doc["renderQueue"] = queue
    write(f"{M}/{name}.mat.json", doc)
    return f"{M}/{name}.mat.json"


def materials():
    mat("sky-safari", "Unlit/Texture", _MainTex=f"{T}/safari/sky.jpg")
    mat("sky-mars", "Unlit/Texture", _MainTex=f"{T}/mars/sky.jpg")
    mat("sky-moon", "Unlit/Texture", _MainTex=f"{T}/moon/sky.jpg")
    mat("sky-launch", "Unlit/Texture", _MainTex=f"{T}/launch/sky.jpg")
    mat("sky-space", "Unlit/Texture", _MainTex=f"{T}/descent/space.jpg")
    mat("sky-night", "Unlit/Texture", _MainTex=f"{T}/sky/stars.jpg")
    mat("sky-nebula", "Unlit/Texture", _MainTex=f"{T}/starburst/nebula.jpg")
    mat("horizon", "Unlit/Transparent", _MainTex=f"{T}/sky/horizon.png")
    mat("grass", _MainTex=f"{T}/safari/grass.jpg", _Glossiness=0.05)
    mat("mars-ground", _MainTex=f"{T}/mars/ground.jpg", _Glossiness=0.1)
    mat("moon-ground", _MainTex=f"{T}/moon/ground.jpg", _Glossiness=0.05)
    mat("concrete", _MainTex=f"{T}/launch/concrete.jpg", _Glossiness=0.15)
    mat("sand", _MainTex=f"{T}/launch/sand.jpg", _Glossiness=0.05)
    mat("sea", _Color=[0.08, 0.25, 0.42, 1], _Glossiness=0.85, _Metallic=0.1)
    mat("steel", _Color=[0.55, 0.18, 0.12, 1], _Glossiness=0.4, _Metallic=0.6)
    mat("tower-grey", _Color=[0.7, 0.7, 0.72, 1], _Glossiness=0.3, _Metallic=0.5)
    mat("earth", _MainTex=f"{T}/earth.jpg", _Glossiness=0.35)
    mat("atmosphere", "Unlit/Additive", _Color=[0.25, 0.5, 1.0, 0.6], _MainTex=f"{T}/glow.png")
    mat("cloud", "Unlit/Transparent", _MainTex=f"{T}/descent/cloud.png")
    mat("dwarf", "Unlit/Texture", _MainTex=f"{T}/starburst/dwarf.jpg")
    mat("glow-white", "Particles/Additive", _MainTex=f"{T}/glow.png", _TintColor=[1, 1, 1, 1])
    mat("glow-warm", "Unlit/Additive", _MainTex=f"{T}/glow.png", _Color=[1.0, 0.8, 0.5, 1])
    mat("glow-star", "Unlit/Additive", _MainTex=f"{T}/spark.png", _Color=[1.0, 0.97, 0.85, 1])
    mat("constellation-line", "Unlit/Additive", _Color=[0.35, 0.5, 0.9, 1])
    mat("spark", "Particles/Additive", _MainTex=f"{T}/spark.png")
    mat("drop", "Particles/Alpha Blended", _MainTex=f"{T}/drop.png")
    mat("smoke", "Particles/Alpha Blended", _MainTex=f"{T}/smoke.png")
    mat("flame", "Unlit/Additive", _MainTex=f"{T}/launch/flame.png", _Color=[1, 0.75, 0.4, 1])
    mat("stalactite", _Color=[0.75, 0.66, 0.56, 1], _Glossiness=0.55)
    mat("binoculars", "Unlit/Transparent", _MainTex=f"{T}/safari/binoculars.png")
    mat("wall", _MainTex=f"{T}/gallery/wall.jpg", _Glossiness=0.1)
    mat("floor-wood", _MainTex=f"{T}/gallery/floor.jpg", _Glossiness=0.45)
    mat("frame-gold", _Color=[0.8, 0.6, 0.25, 1], _Glossiness=0.6, _Metallic=0.9)
    mat("ceiling", _Color=[0.92, 0.9, 0.86, 1], _Glossiness=0.1)
    for photo in GALLERY:
        mat(f"photo-{photo[0]}", "Unlit/Texture", _MainTex=f"{T}/gallery/{photo[0]}.jpg")
    for icon in ("cave", "safari", "mars", "moon", "launch", "descent", "sky", "starburst", "gallery"):
        mat(f"portal-{icon}", "Unlit/Transparent", _MainTex=f"{T}/portal-{icon}.png")
    mat("text", "GUI/Text Shader")


def terrain(name, heightmap, size, resolution, uv_scale):
    write(f"{T}/{name}.terrain.json", {"heightmap": heightmap, "size": size, "resolution": resolution,
                                      "uvScale": uv_scale})
    return f"{T}/{name}.terrain.json"


# ---- the frame every trip shares ----

def frame(background, head_y=1.2, far=900, keep_reticle=False, fade_in=True, back_offset=40, back_dist=2.4, gaze=40.0):
    """The audio library, the warning panel, the narrator's log, the fade, the head with its mono and
    stereo rigs and gaze ray, the reticle, the StereoVRHelper and the floating back button."""
    head = obj("Head", [comp("GyroController"),
                        comp("GazeRaycast", cameraTransform="#head", reticle="#gazeReticle", dist=gaze, layerMasks=GAZE_MASK)],
               [obj("MonoCamera", [comp("Camera", fieldOfView=62, nearClipPlane=0.05, farClipPlane=far,
                                        clearFlags="SolidColor", backgroundColor=background), comp("OrientCamera"),
                                   comp("AudioListener")], id="mono", tag="MainCamera"),
                obj("StereoCamera", [comp("JoogleCardboardRig", leftEyeCamera="#leftEye", rightEyeCamera="#rightEye")],
                    [backdrop(), eye_far("LeftEye", "leftEye", -0.032, background, far),
                     eye_far("RightEye", "rightEye", 0.032, background, far)], id="stereo", active=False),
                world_canvas("ReticleCanvas", [100, 100], [
                    obj("Reticle", [stretch(), image(f"{VR}/reticle.sprite.json", (1, 1, 1, 0.9))], [
                        obj("SelectionIndicator", [stretch(), image(f"{VR}/reticle-fill.sprite.json", id="indicator",
                                                                    type="Filled", fillMethod="Radial360", fillAmount=0)])],
                        id="reticleVisual")], scale=0.002, pos=[0, 0, 1.5])],
               id="head", pos=[0, head_y, 0])
    back = obj("BackAnchor", [comp("VrBackButtonAnchor", centerOffset=back_offset, distFromCam=back_dist, smoothing=1.2,
                                   followPosition=True, backImage="#backPicture")],
               [obj("BackButton", [comp("BoxCollider", size=[0.72, 0.72, 0.05]),
                                   comp("ReticleInteraction", hideOnEndHovering=not keep_reticle)],
                    [world_canvas("BackCanvas", [256, 320], [
                        obj("Picture", [rect([256, 256], (0, 32)), image(f"{VR}/back.sprite.json", id="backPicture")]),
                        obj("Label", [rect([500, 80], (0, -135)), text("Back to the book", 56)])], scale=0.0026)],
                    active=False, layer=GAZE_LAYER)], pos=[0, head_y, 0])
    halves = [obj(side, [comp("RectTransform", anchorMin=[x - 0.25, 0], anchorMax=[x + 0.25, 1], sizeDelta=[0, 0])],
                  [obj(f"{side}Picture", [rect([260, 260], (0, 50)), image(f"{VR}/warning0.sprite.json")]),
                   obj(f"{side}Label", [rect([560, 120], (0, -150)),
                                        text("Well done! Now take the phone\nout of the headset.", 34)])])
              for side, x in (("Left", 0.25), ("Right", 0.75))]
    warning = obj("VRWarning", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=60)],
                  halves, id="vrWarning", active=False)
    fade = obj("FadeCanvas", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=50),
                              comp("ScreenFade", fadeInOnStart=fade_in, fade="#fadeOverlay", fadeTime=0.5,
                                   timeBeforeFadeIn=0.1)],
               [obj("FadeOverlay", [stretch(), comp("Image", color=[0.02, 0.02, 0.06, 1], raycastTarget=False)],
                    id="fadeOverlay")])
    return [obj("Audio", [comp("AudioManager")]), warning, obj("Narrator", [comp("LogWriter", id="voice", prefix="Narrator: ")]),
            fade, head,
            obj("GazeReticle", [comp("GazeReticle", id="gazeReticle", reticle="#reticleVisual", selectionIndicator="#indicator",
                                     timeToComplete=1.0, isOn=False)]),
            obj("StereoVRHelper", [comp("StereoVRHelper", monoCamera="#mono", stereoCamera="#stereo", vrWarning="#vrWarning",
                                        playInEditor=False)]),
            back]


def eye_far(name, id, x, background, far):
    return obj(name, [comp("Camera", id=id, fieldOfView=62, nearClipPlane=0.05, farClipPlane=far, clearFlags="SolidColor",
                           backgroundColor=background)], pos=[x, 0, 0])


def captions(lines, head_y=1.2, drop=-0.75, dist=2.8):
    """Captions that drift after the head, one line shown at a time by the timeline."""
    return obj("Captions", [comp("FollowHead", followTransform="#head", smoothFollow=True, smoothPosition=4,
                                 smoothRotation=2.0)],
               [obj("Caption", children=[
                   obj(f"Line{i}", [comp("TextMesh", text=line, color=[1, 0.97, 0.85, 1], characterSize=0.045, fontSize=40,
                                         anchor="MiddleCenter", alignment="Center", font=FONT),
                                    comp("MeshRenderer", sharedMaterials=[f"{M}/text.mat.json"])], active=False)
                   for i, (_, line, _) in enumerate(lines)], pos=[0, drop, dist], rot=[12, 0, 0])],
               pos=[0, head_y, 0])


def narration(lines, end):
    """Tracks for (time, caption, audio item) lines: the log line, the voice, the caption shown."""
    tracks = [{"type": "signal", "target": "Narrator",
               "signals": [{"time": t, "method": "Info", "args": [line.replace("\n", " ")]} for t, line, _ in lines]},
              {"type": "audio", "cues": [{"time": t, "item": item} for t, _, item in lines if item]}]
    for i, (t, _, _) in enumerate(lines):
        # The last caption goes a moment before the end: a timeline holds its last frame, and a
        # caption that reached it would stay under everything the child looks at afterwards.
        stop = lines[i + 1][0] if i + 1 < len(lines) else end - 0.25
        tracks.append({"type": "activation", "target": f"Captions/Caption/Line{i}", "clips": [{"start": t, "end": stop}],
                       "postPlayback": "inactive"})
    return tracks


def sky_dome(material, radius=420, y=0):
    return obj("Sky", mesh("InsideOutSphere", material), pos=[0, y, 0], scale=radius)


def light(name, kind, colour, intensity, pos=None, rot=None, range_=10, angle=40):
    fields = dict(type=kind, color=colour, intensity=intensity)
    if kind != "Directional":
        fields["range"] = range_
    if kind == "Spot":
        fields["spotAngle"] = angle
    return obj(name, [comp("Light", **fields)], pos=pos, rot=rot)


def model(name, file, pos=None, rot=None, scale=None, components=(), id=None, active=True, overrides=None, layer=None):
    o = place({"template": f"{T}/models/{file}", "name": name}, id, active, layer, None, pos, rot, scale)
    if components:
        o["components"] = list(components)
    if overrides:
        o["overrides"] = overrides
    return o


def particles(**fields):
    return comp("ParticleSystem", **fields)


def timeline_object(name, asset, extra=(), play=True):
    return obj(name, [comp("TimelinePlayer", id=name[0].lower() + name[1:], asset=asset, playOnAwake=play), *extra])


def scene(name, objects):
    write(f"scenes/{name}.scene.json", {"objects": objects})


# ---- the cave ----

CAVE_LINES = [
    (0.5, "Welcome to the cave! Listen...\ndrip, drip, drip.", "Trip_Cave_1"),
    (5.0, "Water seeps through the rock above us,\ncarrying tiny bits of stone.", "Trip_Cave_2"),
    (11.0, "Each drop leaves a little stone behind:\na stalactite grows down from the ceiling.", "Trip_Cave_3"),
    (20.0, "Look! The drips are falling\nfrom their tips.", "Trip_Cave_4"),
    (26.0, "When you are ready, look down\nat the arrow to go back to your book.", "Trip_Cave_5"),
]
CAVE_SECONDS = 36.0
# Where the stalactites hang: (x, z, ceiling height, length).
STALACTITES = [(-2.2, 3.0, 5.6, 1.6), (-0.6, 4.2, 6.2, 2.1), (1.1, 3.6, 5.8, 1.4), (2.6, 4.6, 5.2, 1.8),
               (3.6, 2.2, 4.6, 1.2), (-3.4, 1.6, 4.4, 1.3), (0.3, 5.6, 6.0, 2.4)]


def stalactite(i, x, z, top, length):
    drip = obj("Drip", [particles(main={"duration": 1, "loop": True, "startLifetime": 2.2, "startSpeed": 0.0,
                                       "startSize": [0.05, 0.07], "gravityModifier": 0.55, "simulationSpace": "World",
                                       "playOnAwake": False, "maxParticles": 30, "randomSeed": 100 + i,
                                       "autoRandomSeed": False},
                                 emission={"rateOverTime": [0.6, 1.2]}, shape={"enabled": False},
                                 collision={"enabled": True, "type": "World", "sendCollisionMessages": True,
                                            "lifetimeLoss": 1, "bounce": 0, "collidesWith": 1},
                                 renderer={"material": f"{M}/drop.mat.json"}),
                        comp("CaveVRDrip")], id=f"drip{i}")
    twinkle = obj("Twinkle", [particles(main={"startLifetime": [0.5, 1.0], "startSpeed": [0.05, 0.2], "startSize": [0.08, 0.18],
                                              "startColor": {"min": [1, 0.9, 0.6, 1], "max": [0.7, 0.9, 1, 1]},
                                              "simulationSpace": "World", "maxParticles": 60, "randomSeed": 200 + i,
                                              "autoRandomSeed": False},
                                        emission={"rateOverTime": 18}, shape={"shapeType": "Sphere", "radius": 0.12},
                                        colorOverLifetime={"enabled": True,
                                                           "color": {"gradient": [[0, 1, 1, 1, 0], [0.3, 1, 1, 1, 1],
                                                                                  [1, 1, 1, 1, 0]]}},
                                        renderer={"material": f"{M}/spark.mat.json"})], id=f"twinkle{i}")
    return obj(f"Stalactite{i}", [comp("CaveVRStalactite", scaleAnchor=f"#scale{i}", dripParticleSystem=f"#drip{i}",
                                       twinkleEffect=f"#twinkle{i}", particleSystemAnchor=f"#tip{i}")],
               [obj("Scale", [comp("MeshFilter", sharedMesh=f"{T}/models/stalactite.glb"),
                              comp("MeshRenderer", sharedMaterials=[f"{M}/stalactite.mat.json"])],
                    [obj("Tip", id=f"tip{i}", pos=[0, -1, 0])],
                    id=f"scale{i}", scale=[1.6 + 0.3 * (i % 3), length, 1.6 + 0.3 * (i % 2)]),
                twinkle, drip],
               pos=[x, top, z])


def cave():
    stalactites = [stalactite(i, *s) for i, s in enumerate(STALACTITES)]
    crystals = [model(f"Crystals{i}", "crystal.glb", pos=p, rot=[0, r, 0], scale=s)
                for i, (p, r, s) in enumerate([([-4.0, -0.3, 5.5], 20, 1.6), ([5.2, -0.3, 3.8], 80, 1.2),
                                                ([1.5, -0.3, 7.8], 140, 2.0), ([-6.5, -0.3, -1.0], 200, 1.4)])]
    # Cave floor's drip stones below the stalactites: little cones of what fell.
    mounds = [obj(f"Mound{i}", [comp("MeshFilter", sharedMesh=f"{T}/models/stalactite.glb"),
                                comp("MeshRenderer", sharedMaterials=[f"{M}/stalactite.mat.json"])],
                  pos=[x, -0.35, z], rot=[180, 0, 0], scale=[0.6, 0.25, 0.6]) for i, (x, z, _, _) in enumerate(STALACTITES[:4])]
    tl = {"duration": CAVE_SECONDS, "tracks": narration(CAVE_LINES, CAVE_SECONDS) + [
        {"type": "signal", "target": "", "signals": [{"time": 4.0, "method": "GrowStalactite"},
                                                     {"time": 17.5, "method": "StartDrip"},
                                                     {"time": CAVE_SECONDS - 0.5, "method": "ExitScene"}]}]}
    write("timelines/trips/Cave.timeline.json", tl)
    objects = frame([0.02, 0.015, 0.012, 1], head_y=1.2) + [
        model("Chamber", "cave.glb"),
        # Where the drops land: the floor, a little under the pool's surface.
        obj("Floor", [comp("BoxCollider", size=[24, 0.2, 24])], pos=[0, -0.3, 0]),
        light("Lantern", "Point", [1.0, 0.72, 0.4, 1], 2.6, pos=[-1.5, 2.2, 2.0], range_=14),
        light("Pool glow", "Point", [0.3, 0.6, 1.0, 1], 1.6, pos=[2.5, 0.4, 4.5], range_=7),
        light("Crystal light", "Point", [0.6, 0.35, 1.0, 1], 1.8, pos=[-4.0, 0.8, 5.5], range_=6),
        light("Far light", "Point", [1.0, 0.8, 0.55, 1], 1.2, pos=[1.0, 3.0, -4.0], range_=12),
        obj("Stalactites", [comp("CaveVRExperience", id="cave", director="#caveTimeline", arScene="AR_Main"),
                            comp("TimelinePlayer", id="caveTimeline", asset="timelines/trips/Cave.timeline.json",
                                 playOnAwake=False)], stalactites),
        *crystals, *mounds,
        captions(CAVE_LINES),
    ]
    scene("Cave", objects)


# ---- the safari ----

ANIMALS = [
    # name, model, position, facing (degrees), scale, calls, clips (idle first), collider size and centre
    ("Lion", "lion.glb", [-4.5, 0, 5.5], 150, 1.0, ["Roar", "Shake"], [1.6, 1.6, 3.4], [0, 0.9, 0]),
    ("Zebra", "zebra.glb", [1.5, 0, 8.0], 200, 1.0, ["Graze", "Kick"], [1.0, 2.0, 2.4], [0, 1.1, 0]),
    ("Elephant", "elephant.glb", [7.5, 0, 3.5], 235, 1.0, ["Trumpet", "Flap"], [2.2, 3.4, 4.0], [0, 1.8, 0.3]),
]


def safari():
    ground = Ground(f"{T}/mars/height.png", [120, 1.5, 120], 48, -0.75)
    animals = []
    for name, file, (x, _, z), facing, scale, clips, size, centre in ANIMALS:
        glb = f"{T}/models/{file}"
        key = name.lower()
        animals.append(model(name, file, id=key, pos=[x, ground.at(x, z), z], rot=[0, facing, 0], scale=scale,
                             layer=GAZE_LAYER, components=[
            comp("BoxCollider", size=size, center=centre), comp("ReticleInteraction"),
            comp("SafariVRAnimal", animalAudio=f"Trip_{name}", guideAudio=f"Trip_Guide{name}", animalAudioDelay=0.3,
                 guideAudioDelay=1.2, animalAnimation=f"#{key}", idleAnimationClip=f"{glb}#Idle",
                 activeAnimationClips=[f"{glb}#{c}" for c in clips])]))
    trees = [model(f"Acacia{i}", "acacia.glb", pos=[x, ground.at(x, z), z], rot=[0, r, 0], scale=sc)
             for i, (x, z, r, sc) in enumerate([(-12, 14, 10, 1.4), (10, 16, 80, 1.1), (18, -4, 150, 1.5),
                                                 (-16, -8, 220, 1.2), (-3, 24, 300, 1.6), (4, -18, 40, 1.3)])]
    rocks = [model(f"Rock{i}", "boulder.glb", pos=[x, ground.at(x, z) - 0.1, z], rot=[0, r, 0], scale=sc)
             for i, (x, z, r, sc) in enumerate([(-2, 3.5, 30, [0.6, 0.4, 0.6]), (4, 5.0, 100, [0.8, 0.5, 0.7])])]
    intro = [(1.0, "Welcome to the savanna!\nLook at an animal to meet it.", "Trip_SafariIntro")]
    write("timelines/trips/Safari.timeline.json", {"duration": 6.0, "tracks": narration(intro, 6.0)})
    binoculars = obj("Binoculars", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=30)],
                     [obj("Frame", [stretch(), comp("RawImage", texture=f"{T}/safari/binoculars.png", raycastTarget=False)])],
                     id="binoculars")
    head_y = ground.at(0, 0) + 1.2
    objects = frame([0.55, 0.7, 0.9, 1], head_y=head_y) + [
        sky_dome(f"{M}/sky-safari.mat.json"),
        obj("Ground", [comp("MeshFilter", sharedMesh=terrain("safari/ground", f"{T}/mars/height.png", [120, 1.5, 120], 48, 12)),
                       comp("MeshRenderer", sharedMaterials=[f"{M}/grass.mat.json"])], pos=[0, -0.75, 0]),
        light("Sun", "Directional", [1.0, 0.95, 0.85, 1], 1.25, rot=[40, 70, 0]),
        obj("Safari", [comp("SafariVRExperience", arScene="AR_Main", binocularsBorder="#binoculars")]),
        binoculars, *animals, *trees, *rocks,
        timeline_object("SafariTimeline", "timelines/trips/Safari.timeline.json"),
        captions(intro, head_y=head_y),
    ]
    scene("Safari", objects)


# ---- Mars ----

# The marker's route over the ground (x, z); heights follow the ground.
MARS_ROUTE = [(-6, 4), (-3, 6.5), (1, 7.5), (4.5, 6), (6, 2.5), (4, -1), (0, -2.5), (-4, -1.5), (-6.5, 1.5), (-6, 4)]


def mars():
    size, y0 = [90, 6, 90], -2.2
    ground_file = terrain("mars/ground", f"{T}/mars/height.png", size, 96, 8)
    ground = Ground(f"{T}/mars/height.png", size, 96, y0)
    x0, z0 = MARS_ROUTE[0]
    wheels = lambda w: {"wheelPivot": f"#rover/Chassis/Pivot{w}", "wheelMesh": f"#rover/Chassis/Pivot{w}/Wheel{w}"}
    rover = model("Rover", "rover.glb", id="rover", pos=[x0, ground.at(x0, z0), z0], components=[
        comp("MarsRoverVehicle", target="#marker", originOffset=[0, 6, 0], distance=20, groundOffset=0.0,
             layerMask=GROUND_MASK, frontWheels=[wheels("FL"), wheels("FR")],
             rearWheels=[wheels(w) for w in ("ML", "MR", "BL", "BR")])])
    boulders = [model(f"Boulder{i}", "boulder.glb", pos=[x, ground.at(x, z) - 0.15 * sc, z], rot=[0, r, 0], scale=sc)
                for i, (x, z, r, sc) in enumerate([(-9, 9, 20, 1.8), (8, 10, 70, 1.2), (11, -3, 140, 2.4), (-2, 12, 200, 1.0),
                                                   (-10, -5, 260, 1.6), (2.5, 3, 300, 0.6), (-1, 1.5, 10, 0.4),
                                                   (-14, 16, 40, 3.0), (16, 14, 100, 2.6)])]
    lines = [(1.0, "Welcome to Mars, the red planet!", None),
             (4.0, "Mars is the fourth planet from the Sun.\nIt is red because its dust has rust in it.", None),
             (11.0, "This rover is a robot explorer.\nIt drives over the rocks, looking for water.", "Trip_MarsRover"),
             (20.0, "Follow the rover with your eyes.\nLook down at the arrow to go back.", None)]
    head_y = ground.at(0, 0) + 1.3
    write("timelines/trips/Mars.timeline.json", {"duration": 28.0, "tracks": narration(lines, 28.0)})
    objects = frame([0.8, 0.55, 0.4, 1], head_y=head_y) + [
        sky_dome(f"{M}/sky-mars.mat.json"),
        obj("Ground", [comp("MeshFilter", sharedMesh=ground_file), comp("MeshRenderer", sharedMaterials=[f"{M}/mars-ground.mat.json"]),
                       comp("MeshCollider")], pos=[0, y0, 0], layer=GROUND_LAYER),
        light("Sun", "Directional", [1.0, 0.88, 0.75, 1], 1.3, rot=[35, 200, 0]),
        obj("Mars", [comp("MarsRoverControl", arScene="AR_Main", timeBeforeVO=3.5, timeAfterVO=3.0)], id="marsControl"),
        obj("Marker", [comp("TweenPath", points=[[x, 0, z] for x, z in MARS_ROUTE]),
                       comp("MarsPathWaypoint", speed=46, delay=2,
                            OnComplete=[{"target": "#marsControl", "method": "OnComplete"}],
                            OnStart=[{"target": "#voice", "method": "Info", "args": ["the rover sets off"]}])],
            id="marker", pos=[x0, 0, z0]),
        rover, *boulders,
        timeline_object("MarsTimeline", "timelines/trips/Mars.timeline.json"),
        captions(lines, head_y=head_y),
    ]
    scene("Mars", objects)


# ---- the Moon ----

def moon():
    size, y0 = [120, 5, 120], -2.5
    ground_file = terrain("moon/ground", f"{T}/moon/height.png", size, 96, 10)
    ground = Ground(f"{T}/moon/height.png", size, 96, y0)
    on = lambda x, z, lift=0.0: [x, ground.at(x, z) + lift, z]
    head_y = ground.at(0, 0) + 1.3
    lines = [(1.0, "Hello from the Moon!", None),
             (2.5, "The Moon is Earth's only natural satellite.\nAstronauts first walked on it in 1969.", None),
             (10.0, "There is no air here, so the sky is black,\neven in the day. Look, there is the Earth!", "Trip_MoonHello"),
             (19.0, "Look down at the arrow\nto go back to your book.", None)]
    tl = {"duration": 24.0, "tracks": narration(lines, 24.0) + [
        {"type": "activation", "target": "Toss", "clips": [{"start": 4.0, "end": 9.0}, {"start": 12.0, "end": 17.0}],
         "postPlayback": "inactive"},
        {"type": "signal", "target": "Astronaut", "signals": [{"time": 6.0, "method": "CrossFade", "args": ["Wave", 0.5]},
                                                              {"time": 11.0, "method": "CrossFade", "args": ["Idle", 0.5]}]}]}
    write("timelines/trips/Moon.timeline.json", tl)
    objects = frame([0, 0, 0.005, 1], head_y=head_y, keep_reticle=True) + [
        sky_dome(f"{M}/sky-moon.mat.json"),
        obj("Earth", mesh("Sphere", f"{M}/earth.mat.json"), pos=[-90, 120, 260], rot=[20, 40, 0], scale=34),
        obj("Ground", [comp("MeshFilter", sharedMesh=ground_file),
                       comp("MeshRenderer", sharedMaterials=[f"{M}/moon-ground.mat.json"])], pos=[0, y0, 0]),
        light("Sun", "Directional", [1.0, 1.0, 0.97, 1], 1.6, rot=[25, 120, 0]),
        obj("Moon", [comp("MoonWalk", arScene="AR_Main", timeBeforeVO=2.5)]),
        model("Lander", "lander.glb", pos=on(5.5, 9.0, -0.1), rot=[0, 200, 0]),
        model("Flag", "flag.glb", pos=on(2.0, 6.0, -0.05), rot=[0, 160, 0]),
        model("Astronaut", "astronaut.glb", pos=on(-1.8, 5.0), rot=[0, 170, 0]),
        obj("TossStart", id="tossStart", pos=on(-1.5, 4.6, 1.0)),
        obj("TossTarget", id="tossTarget", pos=on(0.8, 3.5, 0.1)),
        obj("Toss", mesh("Sphere", f"{M}/moon-ground.mat.json") + [
            comp("MoveToPoint", target="#tossTarget", start="#tossStart", moveSpeed=0.8)], scale=0.18, active=False),
        timeline_object("MoonTimeline", "timelines/trips/Moon.timeline.json"),
        captions(lines, head_y=head_y),
    ]
    scene("Moon", objects)


# ---- the launch ----

LAUNCH_LINES = [
    (0.5, "Welcome to the launch pad!\nThis rocket is going to space.", "Trip_Launch_1"),
    (8.0, "The engines are warming up.\nCan you hear the rumble?", "Trip_Launch_2"),
    (20.0, "10... 9... 8... 7... 6...\n5... 4... 3... 2... 1...", "Trip_Launch_3"),
    (30.5, "Lift-off! The rocket pushes hot gas down,\nand that push lifts it up, up, up!", "Trip_Launch_4"),
]
LAUNCH_SECONDS = 45.0


def smoke(name, rate, size, speed, life, shape, id, active=True, colour=(0.85, 0.85, 0.85, 0.9), play=False, seed=1):
    return obj(name, [particles(main={"startLifetime": life, "startSpeed": speed, "startSize": size,
                                      "startColor": list(colour), "startRotation": [0, 360], "simulationSpace": "World",
                                      "playOnAwake": play, "maxParticles": 400, "gravityModifier": -0.02,
                                      "randomSeed": seed, "autoRandomSeed": False},
                                emission={"rateOverTime": rate}, shape=shape,
                                colorOverLifetime={"enabled": True, "color": {"gradient": [[0, 1, 1, 1, 0], [0.15, 1, 1, 1, 1],
                                                                                             [1, 1, 1, 1, 0]]}},
                                sizeOverLifetime={"enabled": True, "size": {"curve": [[0, 0.4], [1, 1.6]]}},
                                noise={"enabled": True, "strength": 0.6, "frequency": 0.4, "scrollSpeed": 0.3},
                                renderer={"material": f"{M}/smoke.mat.json"})], id=id, active=active)


def launch():
    write(f"{T}/launch/lift.anim.json", {
        "name": "Launch", "length": 7.0, "wrap": "clampForever",
        "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 1.2], [1, 1.5], [3, 5], [5, 15], [7, 31]]}],
        "events": [{"time": 7.0, "method": "KeepRising", "args": []}]})
    base = [0, 0.6, 0]
    nozzles = [[0, 0.2, 0]] + [[math.sin(a * math.pi / 2 + math.pi / 4) * 1.05, 0.2, math.cos(a * math.pi / 2 + math.pi / 4) * 1.05]
                               for a in range(4)]
    thruster_smoke = [smoke(f"ThrusterSmoke{i}", 10, [0.4, 0.8], [0.5, 1.2], [1.2, 2.0],
                            {"shapeType": "Cone", "angle": 20, "radius": 0.2}, f"thrusterSmoke{i}",
                            colour=(0.95, 0.95, 0.95, 0.7), seed=10 + i) for i in range(2)]
    for i, ts in enumerate(thruster_smoke):
        ts["transform"] = {"position": nozzles[1 + i * 2], "rotation": [90, 0, 0]}
    flames = [obj(f"Flame{i}", mesh("Quad", f"{M}/flame.mat.json"), pos=[p[0], p[1] - 1.6, p[2]], rot=[0, 45 * i, 180],
                  scale=[0.9, 3.6, 1], active=False, id=f"flame{i}") for i, p in enumerate(nozzles)]
    flames += [obj(f"FlameCross{i}", mesh("Quad", f"{M}/flame.mat.json"), pos=[p[0], p[1] - 1.6, p[2]],
                   rot=[0, 45 * i + 90, 180], scale=[0.9, 3.6, 1], active=False, id=f"flameCross{i}") for i, p in enumerate(nozzles)]
    rocket = model("Launcher", "launcher.glb", id="launcher", pos=[0, 1.2, 0], components=[
        comp("AudioSource", id="rocketAudio", playOnAwake=False, spatial=False),
        comp("Animator", id="rocketAnimator", triggers=[{"name": "Launch", "clip": f"{T}/launch/lift.anim.json", "fade": 0.1}]),
        comp("FutureRocketLaunch", thrusters=[f"#flame{i}" for i in range(5)] + [f"#flameCross{i}" for i in range(5)],
             MainSmoke="#mainSmoke", MainSmoke2="#mainSmoke2", BottomSmoke="#bottomSmoke", BottomSmoke2="#bottomSmoke2",
             thrusterSmoke=[f"#thrusterSmoke{i}" for i in range(2)], audioSource="#rocketAudio",
             LaunchSFX="audio/clips/trips/rocket-launch.ogg", spawnSFX="audio/clips/trips/rocket-spawn.ogg",
             launchBuildUpSFX="audio/clips/trips/rocket-buildup.ogg", anim="#rocketAnimator")],
        )
    objects = frame([0.9, 0.7, 0.55, 1], head_y=1.4) + [
        sky_dome(f"{M}/sky-launch.mat.json"),
        obj("Sea", mesh("Plane", f"{M}/sea.mat.json"), pos=[0, -0.6, 0], scale=[80, 1, 80]),
        obj("Beach", mesh("Plane", f"{M}/sand.mat.json"), pos=[0, -0.5, 20], scale=[8, 1, 8]),
        obj("Pad", mesh("Cube", f"{M}/concrete.mat.json"), pos=[0, 0, 40], scale=[16, 1.2, 16]),
        obj("Viewing deck", mesh("Cube", f"{M}/concrete.mat.json"), pos=[0, -0.3, 1], scale=[5, 0.6, 4]),
        # The child's own model rocket on the rail, which shakes and flies with the big one.
        obj("Model rocket", [comp("RocketLaunch", Rocket="#toyRocket", shakeMultiplier=3, flySpeed=3)],
            [{"template": "assets/models/rocket.glb", "name": "Toy rocket", "id": "toyRocket", "transform": {"scale": [0.35] * 3}}],
            pos=[0.7, 0.0, 2.2], id="modelRocket"),
        light("Sun", "Directional", [1.0, 0.82, 0.62, 1], 1.35, rot=[18, 250, 0]),
        light("Pad light", "Point", [1.0, 0.85, 0.6, 1], 2.0, pos=[-6, 6, 36], range_=20),
        obj("Tower", [], [obj(f"Tower{k}", mesh("Cube", f"{M}/steel.mat.json"), pos=[x, 7, z], scale=[0.35, 14, 0.35])
                          for k, (x, z) in enumerate([(-3.6, 38.2), (-2.2, 38.2), (-3.6, 39.6), (-2.2, 39.6)])] +
            [obj(f"Deck{k}", mesh("Cube", f"{M}/tower-grey.mat.json"), pos=[-2.9, 2 + k * 3, 38.9], scale=[1.8, 0.2, 1.8])
             for k in range(5)] +
            [obj("Arm", mesh("Cube", f"{M}/tower-grey.mat.json"), pos=[-1.9, 10.5, 40], scale=[2.2, 0.3, 0.4])]),
        {"name": "Stand", "transform": {"position": [0, 0.6, 40]}, "children": [
            rocket,
            smoke("MainSmoke", 40, [2.0, 3.5], [3, 6], [2.5, 4.5], {"shapeType": "Cone", "angle": 60, "radius": 1.0,
                                                                     "rotation": [90, 0, 0]}, "mainSmoke", active=False, seed=1),
            smoke("MainSmoke2", 30, [1.5, 3.0], [2, 4], [3.0, 5.0], {"shapeType": "Circle", "radius": 2.5}, "mainSmoke2",
                  colour=(0.75, 0.72, 0.7, 0.9), seed=2),
            smoke("BottomSmoke", 35, [2.5, 4.0], [4, 8], [2.5, 4.0], {"shapeType": "Circle", "radius": 0.8,
                                                                       "arc": 360, "rotation": [0, 0, 0]}, "bottomSmoke",
                  active=False, seed=3),
            smoke("BottomSmoke2", 25, [2.0, 3.5], [5, 9], [2.0, 3.5], {"shapeType": "Circle", "radius": 1.2}, "bottomSmoke2", seed=4)]},
        obj("Launch", [comp("TimelinePlayer", asset="timelines/trips/Launch.timeline.json", playOnAwake=False),
                       comp("EarthVR", arScene="AR_Main", timeBeforeVO=0.5, ambiance="Trip_LaunchWind", timeAfterVO=2.0)]),
        captions(LAUNCH_LINES),
    ]
    # The flames and the thrusters' smoke ride the rocket.
    rocket["children"] = flames + thruster_smoke
    tl = {"duration": LAUNCH_SECONDS, "tracks": narration(LAUNCH_LINES, LAUNCH_SECONDS) + [
        {"type": "signal", "target": "", "signals": [{"time": 0.0, "method": "PlayAmbiance"},
                                                     {"time": LAUNCH_SECONDS - 0.5, "method": "ExitScene"}]},
        {"type": "signal", "target": "Stand/Launcher", "signals": [{"time": 1.0, "method": "Launch"}]},
        {"type": "signal", "target": "Model rocket", "signals": [{"time": 24.0, "method": "Shake"},
                                                                 {"time": 30.2, "method": "Launch"}]}]}
    write("timelines/trips/Launch.timeline.json", tl)
    scene("Launch", objects)


# ---- the descent ----

DESCENT_LINES = [
    (0.8, "We are coming home from space, inside our\ncapsule. Look out of the window!", "Trip_Descent_1"),
    (7.5, "Far below is the Earth,\nour home planet.", "Trip_Descent_2"),
    (15.5, "Pop! The parachute is open.\nIt slows us down.", "Trip_Descent_3"),
    (23.0, "Down we float, gently,\ntoward the blue ocean.", "Trip_Descent_4"),
]
DESCENT_SECONDS = 33.0


def descent():
    clouds = [obj(f"Cloud{i}", mesh("Quad", f"{M}/cloud.mat.json"), pos=[x, y, z], rot=[90, r, 0], scale=s)
              for i, (x, y, z, r, s) in enumerate([(-20, -30, 25, 10, 30), (25, -38, 10, 70, 36), (-5, -45, -20, 140, 40),
                                                   (30, -50, 40, 200, 44), (-35, -42, -5, 260, 34), (8, -34, 45, 320, 28)])]
    world = obj("World", [], [
        obj("Earth", mesh("Sphere", f"{M}/earth.mat.json"), pos=[0, -620, 160], rot=[-10, 30, 0], scale=1000),
        obj("Atmosphere", mesh("Quad", f"{M}/atmosphere.mat.json"), pos=[0, -300, 700], scale=[1600, 500, 1]),
        *clouds])
    tl = {"duration": DESCENT_SECONDS, "tracks": narration(DESCENT_LINES, DESCENT_SECONDS) + [
        {"type": "signal", "target": "", "signals": [{"time": 13.5, "method": "SwapModels"},
                                                     {"time": DESCENT_SECONDS - 0.5, "method": "ExitScene"}]},
        {"type": "animation", "target": "World", "curves": [
            {"path": "", "property": "localPosition.y", "keys": [[0, -200], [14, -150], [DESCENT_SECONDS, 20]]}]},
        {"type": "audio", "cues": [{"time": 0.0, "item": "Trip_DescentWind"}]}]}
    write("timelines/trips/Descent.timeline.json", tl)
    objects = frame([0.0, 0.01, 0.03, 1], head_y=1.2) + [
        sky_dome(f"{M}/sky-space.mat.json", radius=800),
        light("Sun", "Directional", [1.0, 0.97, 0.9, 1], 1.5, rot=[30, 300, 0]),
        world,
        model("Cabin", "capsule_inside.glb", id="interior"),
        light("Cabin light", "Point", [0.9, 0.95, 1.0, 1], 0.5, pos=[0, 2.2, 0], range_=5),
        model("Capsule", "capsule_outside.glb", id="exterior", active=False, pos=[0, -3.5, 5], rot=[8, 20, 0], scale=0.8),
        obj("Descent", [comp("TimelinePlayer", id="descentTimeline", asset="timelines/trips/Descent.timeline.json",
                             playOnAwake=False),
                        comp("ParachuteManager", arScene="AR_Main", interior="#interior", exterior="#exterior",
                             director="#descentTimeline")]),
        captions(DESCENT_LINES),
    ]
    scene("Descent", objects)


# ---- the night sky ----

# Constellations as (name, label, item, chime, [stars as (azimuth, elevation, brightness)], [lines]).
CONSTELLATIONS = [
    ("GreatBear", "The Great Bear", "Trip_SkyBear", "Trip_Chime1",
     [(-20, 38, 1.0), (-12, 40, 0.9), (-6, 36, 0.9), (0, 34, 0.8), (4, 28, 0.9), (13, 27, 1.0), (10, 34, 0.9)],
     [(0, 1), (1, 2), (2, 3), (3, 4), (4, 5), (5, 6), (6, 3)]),
    ("Orion", "Orion, the hunter", "Trip_SkyOrion", "Trip_Chime2",
     [(48, 38, 1.0), (62, 36, 0.9), (52, 28, 0.8), (55, 27.5, 0.8), (58, 27, 0.8), (47, 17, 0.9), (63, 18, 1.0)],
     [(0, 2), (1, 4), (2, 3), (3, 4), (2, 5), (4, 6)]),
    ("Cassiopeia", "Cassiopeia, the queen", "Trip_SkyCassiopeia", "Trip_Chime3",
     [(-70, 44, 0.9), (-63, 38, 0.9), (-56, 44, 1.0), (-49, 38, 0.8), (-42, 45, 0.9)],
     [(0, 1), (1, 2), (2, 3), (3, 4)]),
    ("Swan", "The Swan", "Trip_SkySwan", "Trip_Chime4",
     [(180, 60, 1.0), (180, 50, 0.9), (180, 42, 0.8), (172, 49, 0.8), (165, 46, 0.7), (188, 51, 0.8), (195, 48, 0.7)],
     [(0, 1), (1, 2), (1, 3), (3, 4), (1, 5), (5, 6)]),
]
SKY_R = 60.0


def direction(az, el, r=SKY_R):
    a, e = math.radians(az), math.radians(el)
    return [r * math.cos(e) * math.sin(a), r * math.sin(e), r * math.cos(e) * math.cos(a)]


def look_euler(d):
    """Euler angles (degrees) that turn +Z toward -d (a quad at d facing the origin shows its face)."""
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.atan2(d[1], math.hypot(d[0], d[2])))
    return [pitch, yaw, 0]


def constellation(name, label, item, chime, stars, lines):
    pts = [direction(a, e) for a, e, _ in stars]
    centre = [sum(p[k] for p in pts) / len(pts) for k in range(3)]
    kids = []
    for i, ((a, e, b), p) in enumerate(zip(stars, pts)):
        kids.append(obj(f"Star{i}", mesh("Quad", f"{M}/glow-star.mat.json"), pos=[p[k] - centre[k] for k in range(3)],
                        rot=look_euler(p), scale=1.6 + 1.6 * b))
    for i, (s, t) in enumerate(lines):
        p, q = pts[s], pts[t]
        mid = [(p[k] + q[k]) / 2 - centre[k] for k in range(3)]
        length = math.dist(p, q)
        # A thin quad along the segment, facing the origin.
        d = [q[k] - p[k] for k in range(3)]
        view = [(p[k] + q[k]) / 2 for k in range(3)]
        euler = look_euler(view)
        # The segment's angle in the quad's plane.
        yaw, pitch = math.radians(euler[1]), math.radians(euler[0])
        right = [math.cos(yaw), 0, -math.sin(yaw)]
        up = [math.sin(yaw) * math.sin(pitch), math.cos(pitch), math.cos(yaw) * math.sin(pitch)]
        roll = math.degrees(math.atan2(sum(d[k] * up[k] for k in range(3)), sum(d[k] * right[k] for k in range(3))))
        kids.append(obj(f"Line{i}", mesh("Quad", f"{M}/constellation-line.mat.json"), pos=mid,
                        rot=[euler[0], euler[1], roll], scale=[length, 0.12, 1]))
    # The label under the group, facing the child.
    below = direction(sum(a for a, _, _ in stars) / len(stars), min(e for _, e, _ in stars) - 6)
    label_obj = obj("Label", [comp("TextMesh", text=label, color=[1.0, 0.88, 0.45, 1], characterSize=1.0, fontSize=48,
                                   anchor="MiddleCenter", alignment="Center", font=FONT),
                              comp("MeshRenderer", sharedMaterials=[f"{M}/text.mat.json"])],
                    id=f"label{name}", pos=[below[k] - centre[k] for k in range(3)], rot=look_euler(below))
    kids.append(label_obj)
    sparkle = obj("Sparkle", [particles(main={"startLifetime": [0.8, 1.6], "startSpeed": [0.5, 2.0], "startSize": [0.8, 1.8],
                                              "loop": False, "duration": 1.0, "playOnAwake": False, "maxParticles": 80,
                                              "startColor": {"min": [1, 0.9, 0.5, 1], "max": [0.6, 0.8, 1, 1]},
                                              "randomSeed": 7, "autoRandomSeed": False},
                                        emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 50}]},
                                        shape={"shapeType": "Sphere", "radius": 6},
                                        colorOverLifetime={"enabled": True,
                                                           "color": {"gradient": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]]}},
                                        renderer={"material": f"{M}/spark.mat.json"})], id=f"sparkle{name}")
    kids.append(sparkle)
    # The gaze target: a box round the group, turned to face the child.
    spread = max(math.dist(p, centre) for p in pts)
    return obj(name, [comp("BoxCollider", size=[spread * 2.2] * 3),
                      comp("ReticleInteraction", hideOnEndHovering=False),
                      comp("ConstellationTrigger", labelText=f"#label{name}", targetingAudio=chime,
                           particles=f"#sparkle{name}")],
               kids, pos=centre, rot=[0, 0, 0], layer=GAZE_LAYER)


def night_sky():
    groups = [constellation(*c) for c in CONSTELLATIONS]
    lines = [(1.5, "Look up at the stars! Look at a group\nof stars to hear its name.", "Trip_SkyIntro")]
    write("timelines/trips/NightSky.timeline.json", {"duration": 8.0, "tracks": narration(lines, 8.0)})
    objects = frame([0.01, 0.01, 0.03, 1], head_y=1.4, keep_reticle=True, gaze=90.0) + [
        sky_dome(f"{M}/sky-night.mat.json", radius=200),
        obj("Horizon", mesh("InsideOutSphere", f"{M}/horizon.mat.json"), pos=[0, -8, 0], scale=[150, 20, 150]),
        obj("Sky", [comp("StarGaze", arScene="AR_Main")]),
        *groups,
        timeline_object("SkyTimeline", "timelines/trips/NightSky.timeline.json"),
        captions(lines),
    ]
    scene("NightSky", objects)


# ---- the starburst ----

BURST_LINES = [
    (1.0, "This little star is a white dwarf.\nWatch it glow and pulse.", "Trip_Burst_1"),
    (8.0, "Stars are born in giant clouds of gas and dust,\nlike the colours all around you.", "Trip_Burst_2"),
    (17.0, "Boom! A starburst!\nNew stars light up the cloud.", "Trip_Burst_3"),
]
BURST_SECONDS = 30.0


def starburst():
    burst = obj("Burst", [particles(main={"startLifetime": [2.5, 4.5], "startSpeed": [6, 14], "startSize": [0.6, 1.8],
                                          "loop": False, "duration": 1.0, "playOnAwake": False, "maxParticles": 900,
                                          "startColor": {"min": [1, 0.6, 0.3, 1], "max": [0.6, 0.75, 1, 1]},
                                          "randomSeed": 3, "autoRandomSeed": False},
                                    emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 600}]},
                                    shape={"shapeType": "Sphere", "radius": 1.5},
                                    colorOverLifetime={"enabled": True, "color": {"gradient": [[0, 1, 1, 1, 1], [0.7, 1, 1, 1, 0.8],
                                                                                                 [1, 1, 1, 1, 0]]}},
                                    sizeOverLifetime={"enabled": True, "size": {"curve": [[0, 1], [1, 0.3]]}},
                                    renderer={"material": f"{M}/spark.mat.json"})], id="burst")
    glow = obj("Glow", mesh("Quad", f"{M}/glow-warm.mat.json"), scale=9)
    ring = obj("Dust", [particles(main={"startLifetime": 12, "startSpeed": 0.3, "startSize": [0.3, 0.9],
                                        "startColor": {"min": [0.9, 0.5, 0.8, 0.8], "max": [0.5, 0.7, 1, 0.8]},
                                        "maxParticles": 400, "prewarm": True, "randomSeed": 4, "autoRandomSeed": False},
                                  emission={"rateOverTime": 30}, shape={"shapeType": "Circle", "radius": 9, "radiusThickness": 0.3},
                                  noise={"enabled": True, "strength": 0.4, "frequency": 0.2},
                                  renderer={"material": f"{M}/spark.mat.json"})], rot=[70, 0, 0])
    tl = {"duration": BURST_SECONDS, "tracks": narration(BURST_LINES, BURST_SECONDS) + [
        {"type": "signal", "target": "Nebula/Burst", "signals": [{"time": 17.0, "method": "Play"}, {"time": 21.0, "method": "Play"}]},
        {"type": "audio", "cues": [{"time": 17.0, "item": "Trip_Boom"}, {"time": 21.0, "item": "Trip_Boom"}]},
        {"type": "signal", "target": "", "signals": [{"time": BURST_SECONDS - 0.5, "method": "ExitScene"}]}]}
    write("timelines/trips/Starburst.timeline.json", tl)
    objects = frame([0.02, 0.005, 0.04, 1], head_y=1.4, keep_reticle=True) + [
        sky_dome(f"{M}/sky-nebula.mat.json", radius=300),
        obj("Nebula", [], [obj("Dwarf", mesh("Sphere", f"{M}/dwarf.mat.json"), id="dwarf", scale=2.2), glow, burst, ring],
            pos=[0, 2.5, 24]),
        obj("Starburst", [comp("TimelinePlayer", id="burstTimeline", asset="timelines/trips/Starburst.timeline.json",
                               playOnAwake=False),
                          comp("Starburst", arScene="AR_Main", director="#burstTimeline", dwarf="#dwarf", scaleType="easeInOutSine",
                               scaleTo=3.0, floatTime=1.4),
                          comp("StarburstController")]),
        captions(BURST_LINES),
    ]
    scene("Starburst", objects)


# ---- the gallery ----

GALLERY = [("earth", "Our Earth"), ("iss", "Space station"), ("hubble", "Hubble telescope"), ("night", "Earth at night"),
           ("shuttle", "Space shuttle"), ("odyssey", "Mars Odyssey")]
GALLERY_LINES = [
    (1.5, "Welcome to the space gallery!\nHere come the photos.", "Trip_Gallery_1"),
    (10.0, "Each one was taken by astronauts\nand space machines.", "Trip_Gallery_2"),
    (19.0, "Which one do you like best?", "Trip_Gallery_3"),
]
GALLERY_SECONDS = 26.0


def gallery_room():
    """The room the zone builds from addressable content: walls, floor, ceiling and the frames."""
    r, h = 6.0, 4.0
    walls = [obj(f"Wall{i}", mesh("Quad", f"{M}/wall.mat.json"), pos=[r * math.sin(math.radians(a)), h / 2 - 0.3,
                                                                      r * math.cos(math.radians(a))],
                 rot=[0, a, 0], scale=[2 * r * math.tan(math.pi / 6) + 0.05, h, 1]) for i, a in enumerate(range(0, 360, 60))]
    frames = []
    for i, (a, y) in enumerate(GALLERY_PLACES):
        d = [math.sin(math.radians(a)), math.cos(math.radians(a))]
        frames.append(obj(f"Frame{i}", mesh("Cube", f"{M}/frame-gold.mat.json"),
                          pos=[d[0] * (r - 0.06), y, d[1] * (r - 0.06)], rot=[0, a, 0], scale=[1.25, 1.45, 0.05]))
    room = obj("Room", [], walls + frames + [
        obj("Floor", mesh("Plane", f"{M}/floor-wood.mat.json"), pos=[0, -0.3, 0], scale=[1.3, 1, 1.3]),
        obj("Ceiling", mesh("Plane", f"{M}/ceiling.mat.json"), pos=[0, h - 0.3, 0], rot=[180, 0, 0], scale=[1.3, 1, 1.3]),
        light("Room light", "Point", [1.0, 0.93, 0.82, 1], 1.6, pos=[0, h - 0.8, 0], range_=14)])
    write("templates/trips/GalleryRoom.template.json", {"root": room})


# Where each photo hangs: the wall's direction (degrees) and height, the same order as GALLERY.
GALLERY_PLACES = [(-30, 1.6), (30, 1.6), (90, 1.6), (150, 1.6), (210, 1.6), (270, 1.6)]


def gallery():
    gallery_room()
    photos, places, starts = [], [], []
    for i, ((key, caption), (a, y)) in enumerate(zip(GALLERY, GALLERY_PLACES)):
        d = [math.sin(math.radians(a)), math.cos(math.radians(a))]
        places.append(obj(f"Place{i}", id=f"place{i}", pos=[d[0] * 5.85, y, d[1] * 5.85]))
        starts.append(obj(f"Start{i}", id=f"start{i}", pos=[0.5 * (i % 3 - 1), 1.3, 2.4]))
        photos.append(obj(f"Photo{i}", [comp("PolaroidSlide", target=f"#place{i}", start=f"#start{i}", rotateSpeed=200,
                                              targetZRotation=-a, moveSpeed=3.0),
                                         comp("VRPolaroid"),
                                         comp("LogWriter", prefix="Gallery: ")],
                          [obj("Picture", mesh("Quad", f"{M}/photo-{key}.mat.json"), rot=[-90, 0, 0], scale=[1.0, 1.2, 1])],
                          active=False, scale=0.8))
    tracks = narration(GALLERY_LINES, GALLERY_SECONDS)
    for i in range(len(GALLERY)):
        t = 3.0 + i * 2.6
        tracks.append({"type": "activation", "target": f"Photos/Photo{i}", "clips": [{"start": t, "end": GALLERY_SECONDS + 1}],
                       "postPlayback": "active"})
        tracks.append({"type": "signal", "target": f"Photos/Photo{i}", "signals": [
            {"time": t + 1.4, "method": "Throw"}, {"time": t + 1.4, "method": "Info", "args": [f"photo {i + 1} flies"]}]})
        tracks.append({"type": "audio", "cues": [{"time": t + 1.4, "item": "Trip_Whoosh"}]})
    write("timelines/trips/Gallery.timeline.json", {"duration": GALLERY_SECONDS, "tracks": tracks})
    objects = frame([0.1, 0.09, 0.08, 1], head_y=1.4, fade_in=False) + [
        obj("Zone", [comp("SeuratZone", seuratAssetReference="trips/gallery-room", seuratParent="#zone")], id="zone"),
        obj("Gallery", [comp("PolaroidVRExperience", arScene="AR_Main")]),
        light("Window light", "Directional", [1.0, 0.96, 0.9, 1], 1.0, rot=[50, 30, 0]),
        obj("Places", [], places), obj("Starts", [], starts), obj("Photos", [], photos),
        timeline_object("GalleryTimeline", "timelines/trips/Gallery.timeline.json"),
        captions(GALLERY_LINES),
    ]
    scene("Gallery", objects)


# ---- audio catalogue ----

AUDIO = {
    "Trip_Cave_1": "cave-1", "Trip_Cave_2": "cave-2", "Trip_Cave_3": "cave-3", "Trip_Cave_4": "cave-4", "Trip_Cave_5": "cave-5",
    "Trip_SafariIntro": "safari-intro", "Trip_Lion": "lion", "Trip_Zebra": "zebra", "Trip_Elephant": "elephant",
    "Trip_GuideLion": "guide-lion", "Trip_GuideZebra": "guide-zebra", "Trip_GuideElephant": "guide-elephant",
    "Trip_MarsRover": "mars-rover", "Trip_MoonHello": "moon-hello",
    "Trip_Launch_1": "launch-1", "Trip_Launch_2": "launch-2", "Trip_Launch_3": "launch-3", "Trip_Launch_4": "launch-4",
    "Trip_LaunchWind": ("launch-wind", True),
    "Trip_Descent_1": "descent-1", "Trip_Descent_2": "descent-2", "Trip_Descent_3": "descent-3", "Trip_Descent_4": "descent-4",
    "Trip_DescentWind": ("descent-wind", True),
    "Trip_SkyIntro": "sky-intro", "Trip_SkyBear": "sky-bear", "Trip_SkyOrion": "sky-orion",
    "Trip_SkyCassiopeia": "sky-cassiopeia", "Trip_SkySwan": "sky-swan",
    "Trip_Burst_1": "burst-1", "Trip_Burst_2": "burst-2", "Trip_Burst_3": "burst-3", "Trip_Boom": "burst",
    "Trip_Gallery_1": "gallery-1", "Trip_Gallery_2": "gallery-2", "Trip_Gallery_3": "gallery-3", "Trip_Whoosh": "whoosh",
}


def audio():
    path = os.path.join(ROOT, "audio/items.json")
    with open(path) as f:
        catalogue = json.load(f)
    items = [i for i in catalogue["items"] if not i["id"].startswith("Trip_")]
    for id, clip in AUDIO.items():
        loop = False
        if isinstance(clip, tuple):
            clip, loop = clip
        item = {"id": id, "subItems": [{"file": f"clips/trips/{clip}.ogg"}]}
        if loop:
            item["loop"] = True
        items.append(item)
    # A constellation's chime is followed by its name: the two sub-items play together, the name
    # a moment into the chime's ring.
    for k, (key, clip) in enumerate((("Bear", "sky-bear"), ("Orion", "sky-orion"), ("Cassiopeia", "sky-cassiopeia"),
                                     ("Swan", "sky-swan"))):
        items.append({"id": f"Trip_Chime{k + 1}", "pick": "all",
                      "subItems": [{"file": f"clips/trips/chime-{k + 1}.ogg"}, {"file": f"clips/trips/{clip}.ogg"}]})
    catalogue["items"] = items
    with open(path, "w") as f:
        json.dump(catalogue, f, indent=1)
        f.write("\n")


# ---- the book: project, addressables, the portal pages of AR_Main ----

def project():
    path = os.path.join(ROOT, "project.json")
    with open(path) as f:
        doc = json.load(f)
    doc["scenes"] = [s for s in doc["scenes"] if s not in [f"scenes/{t}.scene.json" for t in TRIPS]]
    doc["scenes"] += [f"scenes/{t}.scene.json" for t in TRIPS]
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    path = os.path.join(ROOT, "addressables.json")
    with open(path) as f:
        doc = json.load(f)
    doc["trips/gallery-room"] = "templates/trips/GalleryRoom.template.json"
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


# The pages, their portals (scene, icon, place on the page as fractions across and down) and the
# intro each page speaks when found.
PAGE_W, PAGE_H = 0.2, 0.2 * 680 / 480
PAGES = [
    ("page5", "Caves page", "caves", [("Cave", "cave", 0.28, 0.45), ("Safari", "safari", 0.72, 0.62)],
     "the caves and savanna page opens"),
    ("page6", "Mars page", "mars", [("Mars", "mars", 0.28, 0.45), ("Moon", "moon", 0.72, 0.62)], "the Mars and Moon page opens"),
    ("page7", "Space page", "space", [("Launch", "launch", 0.28, 0.45), ("Descent", "descent", 0.72, 0.62)],
     "the space page opens"),
    ("page8", "Sky page", "sky", [("NightSky", "sky", 0.25, 0.35), ("Starburst", "starburst", 0.75, 0.48),
                                  ("Gallery", "gallery", 0.4, 0.72)], "the night sky page opens"),
]


def on_page(u, v):
    """A place on the page (fractions across and down the printed picture) in the page's frame."""
    return [(u - 0.5) * PAGE_W, 0.012, (0.5 - v) * PAGE_H]


def page_object(target, name, key, portals, intro):
    write(f"timelines/trips/{key}-intro.timeline.json", {"duration": 1.0, "tracks": [
        {"type": "signal", "target": "Narrator", "signals": [{"time": 0.0, "method": "Info", "args": [intro]}]}]})
    children = []
    for scene_name, icon, u, v in portals:
        children.append(obj(f"{scene_name} portal", [comp("BoxCollider", size=[0.05, 0.02, 0.05]),
                                                     comp("InteractiveVR", vrScene=scene_name, outline=f"#disc{scene_name}")],
                            [obj("Disc", mesh("Quad", f"{M}/portal-{icon}.mat.json"), id=f"disc{scene_name}", rot=[90, 0, 0],
                                 scale=[0.05, 0.05, 1])],
                            pos=on_page(u, v), layer=GAZE_LAYER))
    return obj(name, [comp("ExtendedTrackableEventHandler", targetName=target, dataFileName="Vuforia/FieldTrips.xml"),
                      comp("ExperienceControl", id=f"{key}Control", linked=False, numberOff=-1, usesReticle=True,
                           playableDirector=f"#{key}Intro"),
                      comp("TimelinePlayer", id=f"{key}Intro", asset=f"timelines/trips/{key}-intro.timeline.json",
                           playOnAwake=False),
                      comp("VRExperience", enableOnIntroComplete=True, vrScene=portals[0][0],
                           vrWarningScreen="#vrWarningScreen")], children, id=f"{key}Page")


def patch_ar_main():
    path = os.path.join(ROOT, "scenes/AR_Main.scene.json")
    with open(path) as f:
        scene_doc = json.load(f)
    mine = {p[1] for p in PAGES}
    objects = [o for o in scene_doc["objects"] if o.get("name") not in mine]
    # After the book's own pages, before the overlays.
    at = max(i for i, o in enumerate(objects) if o.get("name", "").endswith(" page")) + 1
    objects[at:at] = [page_object(*p) for p in PAGES]
    for o in objects:
        for c in o.get("components", []):
            if c["type"] == "ImageTargetManager":
                listed = [e for e in c["fields"]["experiences"] if e not in [f"#{p[2]}Control" for p in PAGES]]
                c["fields"]["experiences"] = listed + [f"#{p[2]}Control" for p in PAGES]
    scene_doc["objects"] = objects
    with open(path, "w") as f:
        json.dump(scene_doc, f, indent=2)
        f.write("\n")


# ---- the demo runs: from a page, through a portal, round the trip and back ----

# The synthetic camera looks at a page with one portal in the middle of the view (where the
# reticle is) until the gaze has chosen it, then at the middle of the page, so that the portal is
# not chosen again on the way back (the camera is read only while the AR scene runs).
def camera_path(page, portal):
    _, _, _, portals, _ = next(p for p in PAGES if p[0] == page)
    _, _, u, v = next(p for p in portals if p[0] == portal)
    x, _, z = on_page(u, v)
    at = [round(-x, 5), round(-z, 5), 0.36]
    return {"camera": {"width": 640, "height": 480, "verticalFov": 48},
            "pages": [{"name": page, "image": f"../assets/pages/{page}.png", "width": PAGE_W}],
            "noise": 1.0, "seed": 5,
            "keys": [{"frame": 0, "page": None},
                     {"frame": 15, "page": page, "position": at, "rotation": [-90, 0, 0]},
                     {"frame": 184, "page": page, "position": at, "rotation": [-90, 0, 0]},
                     {"frame": 192, "page": page, "position": [0.0, 0.0, 0.42], "rotation": [-90, 0, 0]},
                     {"frame": 3000, "page": page, "position": [0.0, 0.0, 0.42], "rotation": [-91, -1, 0]}]}


def aim(frm, to):
    """Head angles (yaw right, pitch up, degrees) that look from `frm` at `to`."""
    d = [to[k] - frm[k] for k in range(3)]
    return round(math.degrees(math.atan2(d[0], d[2])), 1), round(math.degrees(math.atan2(d[1], math.hypot(d[0], d[2]))), 1)


# Seconds from the start of a run to the trip's first frame: the page's intro, the gaze's fill and
# the portal's transition.
VISIT = 7.3
BACK_PITCH = -40  # where the floating back button waits: under the view (the frame's centerOffset)


def head_path(keys):
    """Head keys (seconds into the trip, yaw, pitch) as a run's input: ahead until the trip, then
    the keys, then down at the back button and ahead again once back on the page."""
    last = keys[-1]
    keys = keys + [(last[0] + 1.0, last[1], BACK_PITCH), (last[0] + 4.0, last[1], BACK_PITCH), (last[0] + 5.0, 0, 0)]
    head = [(0, 0, 0)] + [(round(VISIT + t, 2), y, p) for t, y, p in keys]
    return {"head": [{"time": t, "yaw": y, "pitch": p} for t, y, p in head]}


def run_inputs():
    """A camera path from its page and a head path for each trip (camera/trip_<key>_path.json and
    input/trip-<key>.json, key the scene's name in lower case): the demo runs and the scenario
    tests take them."""
    def write_trip(trip, page, keys):
        write(f"camera/trip_{trip.lower()}_path.json", camera_path(page, trip))
        write(f"input/trip-{trip.lower()}.json", head_path(keys))

    # The cave: up at the stalactites while they grow, then at the drops falling from their tips.
    write_trip("Cave", "page5", [(0, 0, 0), (3.0, 0, 0), (5.0, 0, 42), (16.0, 10, 42), (18.0, 0, 8), (25.0, -10, 8)])
    # The safari: the lion, then the zebra, each watched while it performs and the guide speaks.
    ground = Ground(f"{T}/mars/height.png", [120, 1.5, 120], 48, -0.75)
    eye_at = [0, ground.at(0, 0) + 1.2, 0]
    looks = {name: aim(eye_at, [x, ground.at(x, z) + centre[1], z])
             for name, _, (x, _, z), _, _, _, _, centre in ANIMALS}
    lion, zebra = looks["Lion"], looks["Zebra"]
    write_trip("Safari", "page5", [(0, 0, 0), (3.0, 0, 0), (4.0, *lion), (11.5, *lion), (12.5, *zebra), (20.0, *zebra)])
    # Mars: the head follows the rover round its route, from where it starts.
    start = aim([0, 0, 0], [MARS_ROUTE[0][0], 0, MARS_ROUTE[0][1]])[0]
    write_trip("Mars", "page6", [(0, 0, -6), (1.5, start, -8), (3.0, start, -8), (20.0, start + 120, -8)])
    # The Moon: the astronaut waving, the stone it tosses, the Earth in the black sky.
    write_trip("Moon", "page6", [(0, 0, 0), (3.0, -12, -6), (9.0, -8, -6), (11.0, -18, 25), (17.0, -18, 25), (19.5, 0, 0)])
    # The launch: the rocket on its pad until it has lifted off and climbed out of sight.
    write_trip("Launch", "page7", [(0, 0, 0), (29.0, 0, 2), (33.0, 0, 15), (37.0, 0, 35)])
    # The descent: the cabin, then under the parachute, down at the Earth.
    write_trip("Descent", "page7", [(0, 0, 0), (12.0, 0, 0), (15.0, 0, -30), (22.0, 20, -30)])
    # The night sky: the Great Bear, then Orion, each revealed by the gaze.
    def centre(name):
        stars = next(c[4] for c in CONSTELLATIONS if c[0] == name)
        pts = [direction(a, e) for a, e, _ in stars]
        return aim([0, 1.4, 0], [sum(p[k] for p in pts) / len(pts) for k in range(3)])
    bear, orion = centre("GreatBear"), centre("Orion")
    write_trip("NightSky", "page8", [(0, 0, 0), (5.0, 0, 10), (6.5, *bear), (13.0, *bear), (14.5, *orion), (21.0, *orion)])
    # The starburst: the dwarf star ahead until both bursts have gone off.
    write_trip("Starburst", "page8", [(0, 0, 0), (16.0, 0, 0), (23.0, 10, 5)])
    # The gallery: ahead while the photos fly, then round the walls they hang on.
    write_trip("Gallery", "page8", [(0, 0, 0), (19.0, 0, 0), (22.0, -70, 0), (25.0, 70, 0), (26.0, 0, 0)])


if __name__ == "__main__":
    materials()
    cave()
    safari()
    mars()
    moon()
    launch()
    descent()
    night_sky()
    starburst()
    gallery()
    audio()
    project()
    patch_ar_main()
    run_inputs()
