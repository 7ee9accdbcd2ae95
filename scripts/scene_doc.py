"""The demo book's scene documents as the scene generators write them: objects, components and
the file they go to (under content/demo)."""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def place(o, id=None, active=True, layer=None, tag=None, pos=None, rot=None, scale=None):
    """Adds an object's id, switch, layer, tag and transform to `o`, in the order scene files keep."""
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if layer:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    t = {}
    if pos is not None:
        t["position"] = pos
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale if isinstance(scale, list) else [scale, scale, scale]
    if t:
        o["transform"] = t
    return o


def obj(name, components=(), children=(), id=None, active=True, pos=None, rot=None, scale=None, layer=None, tag=None):
    o = place({"name": name}, id, active, layer, tag, pos, rot, scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def add_to_build_list(*scenes):
    """Appends the named scenes to project.json's build list where they are not in it yet."""
    path = os.path.join(ROOT, "project.json")
    with open(path) as f:
        project = json.load(f)
    missing = [e for e in (f"scenes/{s}.scene.json" for s in scenes) if e not in project["scenes"]]
    if not missing:
        return
    project["scenes"] += missing
    with open(path, "w") as f:
        json.dump(project, f, indent=2)
        f.write("\n")


def comp(kind, id=None, **fields):
    c = {"type": kind}
    if id:
        c["id"] = id
    if fields:
        c["fields"] = fields
    return c
