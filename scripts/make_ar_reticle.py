#!/usr/bin/env python3
"""Gives the AR scenes of the demo book a gaze reticle a child can see: a white ring at the
centre of the view whose yellow disc fills while the gaze rests on an item.
Its images are drawn as the view's overlay (assets/ui/reticle.mat.json), so nothing nearer the
camera, such as the item the gaze rests on, can hide them.

It is the coloring page's reticle, given to the scenes whose reticle had nothing to draw, and
drawn by the AR camera a few centimetres in front of it (a screen-space camera canvas) rather than
over the screen: at the centre of the phone's view, and in each eye when the AR view is shown in a
headset. The scenes' GazeReticle objects are replaced in place;
run it again after regenerating AR_Main (scripts/make_vr_scenes.py) or AR_Lab
(scripts/make_lab_scenes.py, which copies AR_Main's reticle).
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")
SCENES = ("AR_Main", "AR_Lab", "ExperiencesDemo")
MATERIAL = "assets/ui/reticle.mat.json"


def write_material():
    with open(os.path.join(ROOT, MATERIAL), "w") as f:
        json.dump({"shader": "UI/Overlay"}, f, indent=1)
        f.write("\n")


def on_top(o):
    for c in o.get("components", []):
        if c["type"] == "Image":
            c["fields"]["material"] = MATERIAL
    for child in o.get("children", []):
        on_top(child)


def reticle_object():
    """The coloring page's reticle: a screen overlay at the view's centre."""
    with open(os.path.join(ROOT, "scenes", "ColoringDemo.scene.json")) as f:
        coloring = json.load(f)
    return next(o for o in coloring["objects"] if o.get("name") == "GazeReticle")


def patch(scene, reticle):
    path = os.path.join(ROOT, "scenes", f"{scene}.scene.json")
    with open(path) as f:
        text = f.read()
    doc = json.loads(text)
    indent = len(text.split("\n")[1]) - len(text.split("\n")[1].lstrip())
    doc["objects"] = [json.loads(json.dumps(reticle)) if o.get("name") == "GazeReticle" else o for o in doc["objects"]]
    for o in doc["objects"]:
        if o.get("name") == "GazeReticle":
            for c in o["components"]:
                if c["type"] == "Canvas":
                    c["fields"] = {"renderMode": "ScreenSpaceCamera", "worldCamera": "#arCamera", "planeDistance": 0.05}
            on_top(o)
    with open(path, "w") as f:
        json.dump(doc, f, indent=indent)
        f.write("\n")


if __name__ == "__main__":
    write_material()
    reticle = reticle_object()
    for s in SCENES:
        patch(s, reticle)
