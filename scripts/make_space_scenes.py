#!/usr/bin/env python3
"""Writes the demo book's space pages: the scene SpaceDemo (five pages of the SpaceBook tracker
data: Jupiter with its information panel, the solar system, the globe with its pop-ups, the
mountains, and a star), the star as a template of its own (templates/space/Star.template.json,
which the golden test and the benchmark draw alone), the materials and particle and prominence
templates, the timelines of the globe and the mountains, and the synthetic camera path of the
demo run. project.json gets the scene in its build list.

Run it after changing the look, then play the demo's space run and look at the frames:
    python3 scripts/make_space_scenes.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_doc import add_to_build_list, comp, obj, place, write  # noqa: E402

SPACE = "assets/space"
MAT = "assets/space/materials"
GAZE_LAYER = "Gaze"
GAZE_MASK = 1 << 9
FONT = "Andika"
DATA = "Vuforia/SpaceBook.xml"


def instance(template, name=None, pos=None, rot=None, scale=None, id=None, active=True):
    o = {"template": template}
    if name:
        o["name"] = name
    return place(o, id, active, None, None, pos, rot, scale)


def mesh(material, primitive=None, shared=None):
    f = comp("MeshFilter", primitive=primitive) if primitive else comp("MeshFilter", sharedMesh=shared)
    return [f, comp("MeshRenderer", sharedMaterials=[material])]


def ball(material):
    return mesh(material, shared=f"{SPACE}/sphere.glb#mesh:0")


def rect(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                sizeDelta=list(size), anchoredPosition=list(pos))


def text(value, size, color=(1, 1, 1, 1), align="UpperLeft", id=None, **more):
    return comp("Text", id=id, text=value, fontSize=size, color=list(color), font=FONT, alignment=align,
                raycastTarget=False, **more)


def label(value, size=0.004, color=(1, 1, 1, 1), pos=None, rot=None):
    return obj(value + " label", [comp("TextMesh", text=value, color=list(color), characterSize=size, fontSize=48,
                                       anchor="MiddleCenter", alignment="Center"),
                                  comp("MeshRenderer", sharedMaterials=[f"{MAT}/text.mat.json"])], pos=pos, rot=rot)


def page(name, target, experiences, children, id, uses_reticle=False):
    return obj(name, [comp("ExtendedTrackableEventHandler", targetName=target, dataFileName=DATA),
                      comp("ExperienceControl", usesReticle=uses_reticle), *experiences], children, id=id)


def light(kind, intensity, rot=None, pos=None, rng=None, color=(1, 1, 1, 1)):
    fields = {"type": kind, "intensity": intensity, "color": list(color)}
    if rng is not None:
        fields["range"] = rng
    return obj(kind + " light", [comp("Light", **fields)], pos=pos, rot=rot)


# ---- materials and templates ----

PLANETS = ["mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune", "moon"]


def materials():
    for p in PLANETS:
        write(f"{MAT}/{p}.mat.json", {"shader": "Standard", "properties": {"_MainTex": f"{SPACE}/{p}.jpg",
                                                                          "_Glossiness": 0.15}})
    write(f"{MAT}/io.mat.json", {"shader": "Standard", "properties": {"_MainTex": f"{SPACE}/moon.jpg",
                                                                      "_Color": [1.0, 0.86, 0.35, 1], "_Glossiness": 0.1}})
    write(f"{MAT}/europa.mat.json", {"shader": "Standard", "properties": {"_MainTex": f"{SPACE}/moon.jpg",
                                                                          "_Color": [0.95, 0.88, 0.8, 1],
                                                                          "_Glossiness": 0.4}})
    write(f"{MAT}/ganymede.mat.json", {"shader": "Standard", "properties": {"_MainTex": f"{SPACE}/mercury.jpg",
                                                                            "_Color": [0.85, 0.8, 0.75, 1],
                                                                            "_Glossiness": 0.1}})
    write(f"{MAT}/earth.mat.json", {"shader": "Planet/Day Night",
                                    "properties": {"_MainTex": f"{SPACE}/earth.jpg", "_NightTex": f"{SPACE}/earth-night.jpg",
                                                   "_NightStrength": 1.6, "_AtmosphereColor": [0.4, 0.65, 1, 0.9]}})
    write(f"{MAT}/saturn-rings.mat.json", {"shader": "Planet/Ring",
                                           "properties": {"_MainTex": f"{SPACE}/saturn-rings.png", "_Color": [1, 1, 1, 0.9]}})
    write(f"{MAT}/text.mat.json", {"shader": "GUI/Text Shader"})
    write(f"{MAT}/button.mat.json", {"shader": "Unlit/Transparent Color", "properties": {"_Color": [1, 0.85, 0.3, 0.35]}})
    # The stars: their surfaces, and the corona all their quads share.
    write(f"{MAT}/star.mat.json", {"shader": "Star/Star"})
    write(f"{MAT}/star-corona.mat.json", {"shader": "Star/Corona"})
    write(f"{MAT}/sun.mat.json", {"shader": "Star/Star"})
    write(f"{MAT}/sun-corona.mat.json", {"shader": "Star/Simple Corona"})
    write(f"{MAT}/prominence.mat.json", {"shader": "Star/Prominence"})
    write("templates/space/ParticleCorona.template.json", {"root": obj("ParticleCorona", [comp(
        "ParticleSystem",
        main={"startLifetime": [1.2, 2.4], "startSpeed": 0.05, "startSize": 0.08, "maxParticles": 400,
              "scalingMode": "Hierarchy", "prewarm": True, "startColor": [1, 0.7, 0.35, 0.4]},
        emission={"rateOverTime": 80},
        shape={"shapeType": "Sphere", "radius": 0.5, "radiusThickness": 0},
        colorOverLifetime={"enabled": True, "color": {"gradient": [[0, 1, 1, 1, 0], [0.2, 1, 1, 1, 1], [1, 1, 0.6, 0.3, 0]]}},
        noise={"enabled": True, "strength": 0.1, "frequency": 2, "scrollSpeed": 0.3},
        trails={"lifetime": 0.35, "sizeAffectsWidth": False, "widthOverTrail": 0.03},
        renderer={"texture": f"{SPACE}/glow.png", "blendMode": "Additive"})])})
    write("templates/space/Prominence.template.json", {"root": obj("Prominence stream", children=[
        obj("Arc", mesh(f"{MAT}/prominence.mat.json", primitive="Quad"), pos=[0, 0, 0.5], rot=[90, 0, 0])])})


# ---- the star ----

def star_component(**over):
    f = dict(
        starShader="Star/Star", coronaShader="Star/Corona", simpleCoronaShader="Star/Simple Corona",
        flareShader="Star/Flare", starMaterial=f"{MAT}/star.mat.json", coronaMateral=f"{MAT}/star-corona.mat.json",
        coronaParticlesTemplate="templates/space/ParticleCorona.template.json",
        prominence="templates/space/Prominence.template.json",
        size=1.0, color=[1.0, 0.72, 0.28, 1], singleColor=False, color2=[1.0, 0.32, 0.06, 1], rim=1.2, flowSpeed=0.6,
        spots=0.5,
        coronaSprites=True, simpleCoronaSprites=False, coronaDensity=48, coronaBrightness=1.0, coronaSize=1.0,
        coronaWaves=4, coronaRipple=0.5, coronaSpeed=1.0,
        coronaParticles=True, coronaTrails=True, trailsResolution=0.99, particlesDensity=0.8, particleSpread=4.0,
        particleWavesAmplitude=1.2, particleWavesFreq=0.5, coronaParticlesSize=0.08,
        flare=True, flareContrast=0.5, flareSize=0.9,
        jets=True, jetHeight=7, jetSmear=0.6, jetWidth=1.4, jetSpread=1.2, jetSpeed=1.5, jetDensity=5,
        accretionDisk=True, accretionSegments=24, accretionColor1=[1.0, 0.55, 0.18, 1],
        accretionColor2=[0.7, 0.18, 0.65, 1], accretionSpeed=0.6, accretionSize=0.035, accretionTwist=1.6,
        accretionInnerRadus=0.42,
        prominenceAmount=0.6, prominenceSize=0.6)
    f.update(over)
    return comp("QZ_Star", **f)


def star_template():
    # The star itself: a sphere of radius 0.5; the page scales and tilts it.
    write("templates/space/Star.template.json", {"root": obj("Star", [*ball(f"{MAT}/star.mat.json"), star_component()])})


# ---- the pages ----

def jupiter_page():
    """Jupiter grows in and turns; the panel beside it tells about the planet, and the three moons
    below it, chosen by gaze, tell about themselves."""
    moons = [("Io", "io", -0.082), ("Europa", "europa", -0.03), ("Ganymede", "ganymede", 0.022)]
    buttons = []
    for name, mat, x in moons:
        buttons.append(obj(name, [comp("BoxCollider", size=[0.03, 0.03, 0.03]),
                                  comp("InteractiveEvent", onClicked=[{"target": "#planetInfo", "method": "LoadTextToScrollBar",
                                                                       "args": [name]}])],
                           [obj(name + " moon", [*ball(f"{MAT}/{mat}.mat.json"), comp("PlanetRotation", DegreesPerFrame=40)],
                                scale=0.016),
                            obj(name + " ring", mesh(f"{MAT}/button.mat.json", primitive="Quad"), pos=[0, -0.0005, 0],
                                rot=[90, 0, 0], scale=0.026),
                            label(name, 0.0024, pos=[0, 0.001, -0.017], rot=[90, 0, 0])],
                           pos=[x, 0.012, -0.092], layer=GAZE_LAYER))
    panel = obj("Panel", [comp("RectTransform", sizeDelta=[400, 470]), comp("Canvas", renderMode="WorldSpace"),
                          comp("Image", sprite="assets/ui/panel.sprite.json", type="Sliced", color=[0.08, 0.1, 0.25, 0.86],
                               raycastTarget=False)],
                [obj("Title", [rect([360, 50], (0, -18), anchor=(0.5, 1), pivot=(0.5, 1)),
                               text("Jupiter", 40, (1, 0.85, 0.4, 1), align="UpperCenter", id="planetTitle")]),
                 obj("Body", [rect([360, 400], (0, -72), anchor=(0.5, 1), pivot=(0.5, 1)),
                              text("", 25, (0.95, 0.96, 1, 1), id="planetBody")])],
                pos=[0.165, 0.03, 0.02], rot=[80, -8, 0], scale=0.00031)
    info = obj("Info", children=[obj("Content", children=[panel, *buttons, light("Directional", 1.3, rot=[44.4, 129.3, 0])])])
    planet = obj("Planet", children=[obj("Jupiter", ball(f"{MAT}/jupiter.mat.json"), id="jupiter", pos=[-0.01, 0.06, 0.03],
                                         rot=[90, 0, 3], scale=0.11, active=False)])
    experiences = [comp("ContentExperience", onTurnedOn=[{"target": "#planetInfo", "method": "LoadTextToScrollBar",
                                                          "args": ["Jupiter"]}]),
                   comp("PlanetExperience", planet="#jupiter", dayLength=10, tweenDuration=1.2)]
    return page("Jupiter page", "space1", experiences, [planet, info], "jupiterPage", uses_reticle=True)


# name, material, orbit radius, diameter, seconds an orbit, seconds a day, axial tilt, start angle
SOLAR = [("Mercury", "mercury", 0.03, 0.0055, 3.5, 2.5, 0.0, 30),
         ("Venus", "venus", 0.041, 0.0085, 5.5, -4.0, 177.0, 200),
         ("Earth", "earth", 0.053, 0.009, 8.0, 1.2, 23.4, 120),
         ("Mars", "mars", 0.064, 0.0065, 11.0, 1.3, 25.0, 300),
         ("Jupiter", "jupiter", 0.084, 0.021, 17.0, 0.7, 3.0, 60),
         ("Saturn", "saturn", 0.107, 0.018, 23.0, 0.8, 26.7, 250),
         ("Uranus", "uranus", 0.126, 0.012, 30.0, -1.1, 97.8, 160),
         ("Neptune", "neptune", 0.143, 0.0115, 38.0, 1.0, 28.3, 10)]


def solar_page():
    pivots, data = [], []
    for name, mat, radius, diameter, year, day, tilt, start in SOLAR:
        key = "solar" + name
        diameter *= 1.5
        body = obj(name, ball(f"{MAT}/{mat}.mat.json"), id=key, scale=diameter)
        holder_children = [body]
        entry = {"planetHolder": f"#{key}Holder", "planet": f"#{key}", "tweenDuration": 0.8,
                 "daysPerOrbit": year, "dayLength": abs(day), "axisTilt": tilt}
        if name == "Saturn":
            holder_children.append(obj("Rings", mesh(f"{MAT}/saturn-rings.mat.json", shared=f"{SPACE}/rings.glb#mesh:0"),
                                       id="saturnRings", rot=[-35, 0, 0], scale=diameter * 1.15))
            entry.update(secondaryPlanet="#saturnRings", showSecondaryObject=0.2)
        if name == "Earth":
            holder_children.append(obj("Moon", [*ball(f"{MAT}/moon.mat.json"),
                                                comp("RotateAround", centerMass="#solarEarth", rotationAroundSunDays=0.07,
                                                     planetSpeedRotation=30)],
                                       pos=[0.016, 0, 0], scale=0.0042))
        holder = obj(name + " holder", children=holder_children, id=f"{key}Holder", pos=[radius, 0, 0])
        pivots.append(obj(name + " orbit", children=[holder], rot=[0, start, 0]))
        data.append(entry)
    sun = obj("Sun", [*ball(f"{MAT}/sun.mat.json"),
                      star_component(starMaterial=f"{MAT}/sun.mat.json", coronaMateral=f"{MAT}/sun-corona.mat.json",
                                     simpleCoronaSprites=True, coronaDensity=80, coronaBrightness=1.0, coronaSize=1.1,
                                     coronaRipple=0.3, jets=False, accretionDisk=False, flare=True, flareSize=0.5,
                                     flareContrast=0.7, coronaParticles=False, prominenceAmount=0.25, prominenceSize=0.5,
                                     size=0.7, spots=0.3, color=[1.0, 0.78, 0.3, 1])],
              scale=0.032)
    # Both are content the page shows when found: the solar system is the orbits' "Content" itself,
    # so that the page's content shows it again after a loss hid it.
    centre = [0, 0.035, 0.01]
    sun_content = obj("Content", children=[sun, light("Point", 2.4, pos=[0, 0, 0], rng=0.6, color=(1, 0.95, 0.85, 1))],
                      pos=centre)
    system = obj("Content", children=pivots, id="solarSystem", pos=centre)
    return page("Solar system page", "space2",
                [comp("ContentExperience"),
                 comp("SolarSystemExperience", SolarSystem="#solarSystem", orbitSpeed=1.0, popInSound="Pop", planetData=data)],
                [obj("Sun", children=[sun_content]), obj("Orbits", children=[system])], "solarPage")


# latitude, longitude in degrees
NATURE = [("Pine", "pine", 58, -105), ("Palm", "palm", -8, -62), ("Tree", "tree", 49, 12),
          ("Mountain", "mountain", 31, 84), ("Iceberg", "iceberg", -74, -20)]
ANIMALS = [("Polar bear", "polar-bear", 74, -42), ("Elephant", "elephant", 4, 22), ("Giraffe", "giraffe", -8, 36),
           ("Kangaroo", "kangaroo", -25, 134), ("Penguin", "penguin", -76, 70), ("Whale", "whale", 5, -150)]


def pin(name, model, lat, lon, size):
    """A figure standing on the globe at a latitude and longitude: the pin turns to the longitude
    and the latitude, the figure stands on the sphere's surface along the pin. The globe's texture
    runs east from longitude -180 at the -X axis."""
    phi = lon + 180.0
    return obj(name, [], [obj(name + " latitude", children=[
        instance(f"{SPACE}/figures/{model}.glb", name=name + " figure", pos=[0.49, 0, 0], rot=[0, 0, -90], scale=size)],
        rot=[0, 0, lat])], rot=[0, -phi, 0], active=False)


def globe_page():
    nature = obj("Nature", children=[pin(n, mdl, la, lo, 0.22) for n, mdl, la, lo in NATURE])
    animals = obj("Animals", children=[pin(n, mdl, la, lo, 0.19) for n, mdl, la, lo in ANIMALS])
    # Turning eastward, as the Earth does, seen from above its north pole: anticlockwise.
    globe = obj("Globe", [*ball(f"{MAT}/earth.mat.json"), comp("PlanetRotation", DegreesPerFrame=-22)], [nature, animals],
                id="globe")
    axis = obj("Axis", children=[globe], rot=[90, 0, 0], pos=[0, 0.075, 0.015], scale=0.13)
    sign = label("Our Earth", 0.005, (1, 0.95, 0.7, 1), pos=[0, 0.004, -0.105], rot=[90, 0, 0])
    content = obj("Content", [comp("GlobeEnvironmentPopup", natureParent="#nature", animalParent="#animals",
                                   animalDelayTime=0.55),
                              comp("TimelinePlayer", asset="timelines/GlobePopups.timeline.json", playOnAwake=True)],
                  [axis, sign, light("Directional", 1.35, rot=[54, 121, 0])])
    nature["id"] = "nature"
    animals["id"] = "animals"
    write("timelines/GlobePopups.timeline.json", {"duration": 6.0, "tracks": [
        {"type": "signal", "target": "", "signals": [{"time": 1.4, "method": "ShowNature"},
                                                     {"time": 3.0, "method": "ShowAnimals"}]}]})
    return page("Globe page", "space3", [comp("ContentExperience")], [obj("World", children=[content])], "globePage")


def landscape_page():
    land = instance(f"{SPACE}/terrain.glb", name="Terrain", pos=[0, 0.0015, 0], scale=[1, 0.02, 1])
    clouds = [instance(f"{SPACE}/cloud.glb", name=f"Cloud {i}", pos=[x, 0.05 + 0.01 * i, z], scale=0.04 - 0.008 * i)
              for i, (x, z) in enumerate([(-0.12, 0.04), (0.12, -0.05)])]
    content = obj("Content", children=[land, *clouds, light("Directional", 1.0, rot=[44.4, 129.3, 0])], id="landscapeContent")
    write("timelines/Landscape.timeline.json", {"duration": 9.0, "tracks": [
        {"type": "signal", "target": "", "signals": [
            {"time": 0.0, "method": "PlayAmbiance"},
            {"time": 0.5, "method": "Ding", "args": [0.75]}, {"time": 1.2, "method": "Ding", "args": [1.0]},
            {"time": 1.9, "method": "Ding", "args": [1.26]}, {"time": 2.6, "method": "Ding", "args": [1.5]},
            {"time": 5.0, "method": "ChangeAmbianceVolume", "args": [0.35]}]},
        {"type": "animation", "target": "Landscape/Content/Terrain",
         "curves": [{"path": "", "property": "localScale.y", "keys": [[0, 0.02], [3.0, 1.0]]}]},
        {"type": "animation", "target": "Landscape/Content/Cloud 0",
         "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, -0.12], [9.0, 0.1]]}]},
        {"type": "animation", "target": "Landscape/Content/Cloud 1",
         "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0.12], [9.0, -0.06]]}]}]})
    return page("Mountains page", "space4",
                [comp("TimelinePlayer", id="landscapeTimeline", asset="timelines/Landscape.timeline.json", playOnAwake=False),
                 comp("TopographyExperience", ambiance="TopographyWind", ding="Chime", changeTime=1.5,
                      experience="#landscapeTimeline", models=["#landscapeContent"])],
                [obj("Landscape", children=[content])], "mountainsPage")


def star_page():
    # Over the sun printed on the page, as the camera sees it from above.
    star = instance("templates/space/Star.template.json", name="Star", pos=[0, 0.075, -0.01], rot=[40, 0, -22], scale=0.06)
    return page("Star page", "space5", [comp("ContentExperience")], [obj("Sky", children=[obj("Content", children=[star])])],
                "starPage")


def reticle():
    def r(size):
        return comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], sizeDelta=[size, size])
    return obj("GazeReticle", [comp("RectTransform"), comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=40),
                               comp("GazeReticle", id="gazeReticle", reticle="#reticleVisual", timeToComplete=1.0,
                                    isOn=False, selectionIndicator="#indicator")],
               [obj("Reticle", [r(44)], [
                   obj("SelectionIndicator", [r(40), comp("Image", id="indicator", sprite="assets/ui/reticle-disc.sprite.json",
                                                         type="Filled", fillMethod="Radial360", fillAmount=0,
                                                         color=[1, 0.85, 0.2, 0.8], raycastTarget=False)]),
                   obj("Ring", [r(44), comp("Image", sprite="assets/ui/reticle-ring.sprite.json", color=[1, 1, 1, 0.95],
                                          raycastTarget=False)])], id="reticleVisual")])


def scene():
    pages = [jupiter_page(), solar_page(), globe_page(), landscape_page(), star_page()]
    camera = obj("ARCamera", [
        comp("Camera", fieldOfView=48, nearClipPlane=0.01, farClipPlane=50, backgroundColor=[0.02, 0.02, 0.05, 1]),
        comp("ImageTargetManager", experiences=["#" + p["id"] for p in pages]),
        comp("GazeRaycast", cameraTransform="#arCamera", reticle="#gazeReticle", dist=2.0, layerMasks=GAZE_MASK),
        comp("PlanetInfo", id="planetInfo", contentText="#planetBody", planetNameText="#planetTitle"),
        comp("GlobalValues", globalPlanetRotationAroundSun=1.0)], id="arCamera", tag="MainCamera")
    write("scenes/SpaceDemo.scene.json", {"objects": [
        obj("Audio", [comp("AudioManager")]), camera, obj("Background", [comp("CameraBackground")]), reticle(), *pages]})


# ---- the camera's visit ----

def seen(button):
    """The page position that puts a point of the page (page metres) in the middle of the view,
    at 0.36 m, the page facing the camera upright."""
    x, y, z = button
    return [round(-x, 4), round(-z, 4), round(0.36 + y, 4)]


def camera_path():
    up = [-90, 0, 0]
    keys = [{"frame": 0, "page": None}]
    def hold(name, start, end, at=(0.0, 0.0, 0.42), tilt=(0, 0), moves=()):
        keys.append({"frame": start, "page": name, "position": list(at), "rotation": [up[0] + tilt[0], tilt[1], 0]})
        for frame, position, rotation in moves:
            keys.append({"frame": frame, "page": name, "position": position, "rotation": rotation})
        keys.append({"frame": end, "page": name, "position": keys[-1]["position"], "rotation": keys[-1]["rotation"]})
    # Jupiter grows and the panel fills; the gaze rests on Io, then on Europa.
    io, europa = seen((-0.082, 0.012, -0.092)), seen((-0.03, 0.012, -0.092))
    home = [-0.03, -0.01, 0.44]
    hold("space1", 20, 640, home, moves=[
        (190, home, up), (225, io, [-84, 0, 0]), (320, io, [-84, 0, 0]), (350, home, up), (420, home, up),
        (450, europa, [-84, 0, 0]), (545, europa, [-84, 0, 0]), (575, home, up)])
    keys.append({"frame": 660, "page": None})
    hold("space2", 680, 1060, (0.0, -0.02, 0.43), tilt=(12, 0), moves=[(1040, [0.01, -0.02, 0.43], [-80, 4, 0])])
    keys.append({"frame": 1080, "page": None})
    hold("space3", 1100, 1580, (0.0, -0.025, 0.40), tilt=(6, 0), moves=[(1560, [0.0, -0.025, 0.40], [-86, -4, 0])])
    keys.append({"frame": 1600, "page": None})
    hold("space4", 1620, 2100, (0.0, 0.01, 0.38), tilt=(35, 0), moves=[(2080, [0.005, 0.01, 0.38], [-57, 6, 0])])
    keys.append({"frame": 2120, "page": None})
    hold("space5", 2140, 2640, (0.0, -0.035, 0.42), tilt=(8, 0), moves=[(2620, [0.0, -0.035, 0.42], [-80, 3, 0])])
    write("camera/space_path.json", {
        "camera": {"width": 640, "height": 480, "verticalFov": 48},
        "pages": [{"name": f"space{i}", "image": f"../assets/pages/space{i}.png", "width": 0.2} for i in range(1, 6)],
        "noise": 2.0, "seed": 23, "keys": keys})


def replay():
    """The same visit for the replay tracker, shorter: what the demo test plays on the null device."""
    up = [-90, 0, 0]
    io = seen((-0.082, 0.012, -0.092))
    frames = [{"frames": "0-9", "tracked": []}]
    def page(name, index, span, position, rotation=up):
        frames.append({"frames": span, "tracked": [{"name": name, "id": str(index), "position": position,
                                                      "rotation": rotation}]})
    page("space1", 0, "10-99", [-0.03, -0.01, 0.44])
    page("space1", 0, "100-219", io, [-84, 0, 0])
    page("space1", 0, "220-259", [-0.03, -0.01, 0.44])
    frames.append({"frame": 260, "tracked": []})
    page("space2", 1, "261-480", [0.0, -0.02, 0.43], [-78, 0, 0])
    frames.append({"frame": 481, "tracked": []})
    page("space3", 2, "482-960", [0.0, -0.025, 0.40], [-84, 0, 0])
    frames.append({"frame": 961, "tracked": []})
    page("space4", 3, "962-1180", [0.0, 0.01, 0.38], [-55, 0, 0])
    frames.append({"frame": 1181, "tracked": []})
    page("space5", 4, "1182-1360", [0.0, -0.035, 0.42], [-82, 0, 0])
    write("tracker/Space.replay.json", {"frames": frames})


if __name__ == "__main__":
    materials()
    star_template()
    scene()
    camera_path()
    replay()
    add_to_build_list("SpaceDemo")
