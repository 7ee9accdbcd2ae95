#!/usr/bin/env python3
"""The demo book as a child uses it, in one run: what `make demo` records as out/demo.mp4.

Writes
  content/demo/input/journey.json   the child's and parent's input: the camera is refused once
                                    (the run's --permissions camera=deny+grant) and the gate's
                                    popup is answered with "I Understand", the parent signs in on
                                    the local store, picks the second child and chooses the
                                    headset; later the head looks round Neptune and down at the
                                    back button;
  content/demo/camera/journey_path.json
                                    what the phone's camera sees once the AR scene is open: the
                                    dinosaur page (its intro), the garden page (the gaze grows
                                    its models one after the other), the coloring page the child
                                    coloured in (the fish in the child's colours), then the rocket
                                    page, whose portal leads to Neptune; the page is still there
                                    when the child comes back;
and gives AR_Main, the book's AR scene, the garden and coloring pages (copies of the experiences
templates the separate runs use, whose chosen items record the child's progress), the light they
stand in and their place in the scene's target list; the book's experiment totals count the
colouring's step.

The camera's frames count from the moment the AR scene starts the camera and stand still while it
is stopped (the VR visit), so the path is written in camera frames; the head path is in engine
seconds from the start of the run, so it is shifted by when the portal opens in this run.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")

# Engine frames of the run (60 a second). The menus' steps are start.json's, later by as long as
# the gate's popup holds the splash up.
UNDERSTAND_AT = 100      # "I Understand" on the gate's popup (start-refused.json's)
GATE_DELAY = 130         # the menu opens about 115 frames later than with the camera granted (measured)
HEADSET_AT = 440 + GATE_DELAY  # "Headset": the AR scene opens in the viewer
AR_CAMERA_STARTS = HEADSET_AT + 731  # the first camera frame (measured: the headset screen's waits, the load)

# Camera frames: each page's stretch of the separate runs' paths, placed one after the other with
# a short look away between them, so each page is found afresh.
GAP = 20
INTRO = 560  # the intro, the choice, the transition and the page again after it


def read(rel):
    with open(os.path.join(ROOT, rel)) as f:
        return json.load(f)


def write(rel, doc, indent=1):
    with open(os.path.join(ROOT, rel), "w") as f:
        json.dump(doc, f, indent=indent)
        f.write("\n")


def segment(path, first, last, at):
    """The keys of `path` from camera frame `first` to `last`, moved to start at `at`."""
    keys = [k for k in path["keys"] if first <= k["frame"] <= last and k["page"]]
    out = []
    for k in keys:
        k = dict(k)
        k["frame"] = k["frame"] - first + at
        out.append(k)
    # Held where it was at `last`, so the page does not jump before it goes.
    if keys and keys[-1]["frame"] < last:
        held = dict(out[-1])
        held["frame"] = last - first + at
        out.append(held)
    return out


def camera_path():
    demo = read("camera/demo_path.json")
    models = read("camera/models_path.json")
    coloring = read("camera/coloring_path.json")
    vr = read("camera/vr_path.json")
    pages = {}
    for p in demo["pages"] + coloring["pages"][:1]:
        pages[p["name"]] = p
    keys = [{"frame": 0, "page": None}]
    at = 20
    # The dinosaur page's intro asks "AR or VR?"; the gaze rests on VR, the portal's transition
    # fills the view and the scene opens again, with the page still in view.
    intro = [{"frame": at, "page": "page1", "position": [0.0, 0.0, 0.45], "rotation": [-90, 0, 0]},
             {"frame": at + INTRO, "page": "page1", "position": [0.006, -0.004, 0.44], "rotation": [-88, 2, 1]}]
    keys += intro
    at += INTRO + 1
    keys.append({"frame": at, "page": None})
    at += GAP
    # The garden page: the dinosaur grows and narrates, then the volcano.
    keys += segment(models, 20, 760, at)
    at += 740 + 1
    keys.append({"frame": at, "page": None})
    at += GAP
    # The coloring page: the gaze selects it and the fish grows in the child's colours.
    keys += segment(coloring, 15, 420, at)
    at += 405 + 1
    keys.append({"frame": at, "page": None})
    at += GAP
    # The rocket page and its portal; the page stays in view for the way back.
    rocket_from = at
    keys += segment(vr, 15, 3000, at)
    doc = {"camera": demo["camera"], "pages": list(pages.values()), "noise": 2.0, "seed": 7, "keys": keys}
    write("camera/journey_path.json", doc)
    return rocket_from - 15  # where the VR run's camera frame 0 falls on this path


def input_script(vr_offset):
    start = read("input/start.json")
    frames = [{"frame": UNDERSTAND_AT, "tap": ["Understand"]}]
    # The splash asks the cloud about the device once the gate is passed: wall time for the answer,
    # so the menu opens on the same frame however fast the frames run.
    frames += [{"frame": UNDERSTAND_AT + i, "wait": 0.1} for i in range(6, 16)]
    for f in start["frames"]:
        if f.get("tap") == ["PhoneButton"]:
            continue
        f = dict(f)
        f["frame"] += GATE_DELAY
        frames.append(f)
    frames.append({"frame": HEADSET_AT, "tap": ["HeadsetButton"]})
    # The VR run starts its camera on its first frame; here the same view comes this much later.
    shift = (AR_CAMERA_STARTS + vr_offset - 1) / 60.0
    head = [{"time": 0, "yaw": 0, "pitch": 0}]
    for k in read("input/vr-visit.json")["head"]:
        k = dict(k)
        k["time"] = round(k["time"] + shift, 3)
        head.append(k)
    write("input/journey.json", {"frames": frames, "head": head})


def ar_scene():
    path = "scenes/AR_Main.scene.json"
    scene = read(path)
    experiences = read("scenes/ExperiencesDemo.scene.json")
    objects = scene["objects"]
    # The pages are AR_Main's own copies of the experiences templates (which the separate runs
    # use), so that they can record the child's progress: the templates load where no family
    # module is linked.
    pages = (("ModelsPage", "modelsPage", None, "garden"), ("ColoringPage", "coloringPage", "Colouring", "fish"))
    objects[:] = [o for o in objects if o.get("id") not in {p[1] for p in pages}]
    added = []
    for template, id, experiment, step in pages:
        root = with_progress(read(f"templates/experiences/{template}.template.json")["root"], experiment, step)
        root["id"] = id
        added.append(root)
    if not any(o.get("name") == "Page light" for o in objects):
        light = next(o for o in experiences["objects"] if o.get("name") == "Page light")
        objects.insert(next(i for i, o in enumerate(objects) if o.get("name") == "GazeReticle") + 1, light)
    before = next(i for i, o in enumerate(objects) if o.get("template", "").endswith("AROverlays.template.json"))
    for page in added:
        objects.insert(before, page)
        before += 1
    for o in objects:
        if o.get("name") == "ARCamera":
            o["tag"] = "MainCamera"  # the coloring page's capture looks for the main camera
        for c in o.get("components", []):
            if c["type"] == "ImageTargetManager":
                for _, id in (("", "modelsPage"), ("", "coloringPage")):
                    if f"#{id}" not in c["fields"]["experiences"]:
                        c["fields"]["experiences"].append(f"#{id}")
    write(path, scene, indent=2)


def with_progress(root, experiment, step):
    """The page with a step of the book recorded for the chosen child when an item is chosen:
    each model the gaze grows on the garden page is a step of that model's experiment, and the
    coloring page the child shows is the colouring's one step."""
    def walk(o):
        kinds = [c["type"] for c in o.get("components", [])]
        if ("InteractiveModel" in kinds or "InteractiveColoringPage" in kinds) and "RecordProgress" not in kinds:
            o["components"].append({"type": "RecordProgress", "fields": {
                "appName": "ARDemoBook", "expName": experiment or o["name"], "stepNum": step}})
        for child in o.get("children", []):
            walk(child)

    walk(root)
    return root


def experiment_totals():
    totals = read("data/ExperimentTotals.json")
    if "Colouring" not in totals["ExperimentTotals"]:
        totals["ExperimentTotals"]["Colouring"] = 1
        totals["TotalExperiments"] = sum(totals["ExperimentTotals"].values())
        with open(os.path.join(ROOT, "data/ExperimentTotals.json"), "w") as f:
            json.dump(totals, f, separators=(",", ":"))


if __name__ == "__main__":
    experiment_totals()
    ar_scene()
    input_script(camera_path())
